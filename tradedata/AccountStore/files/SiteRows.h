// Rows of the trade site tools as plain bytes: the balancer's server rows and the speed probe's answer
// row. Portable (no Windows header), so that they are tested with the sanitizers and fuzzed.
#pragma once

#include <vector>

#include "KrSpeedResult.h"

// Size of a balance answer row (function 999999) and of a probe answer row (999998).
enum { KR_BALANCE_ROW_SIZE = 145, KR_PROBE_ROW_SIZE = 144 };

// The sites of a balance answer that offer a server of the class: rows with 1 at 0 and the class at 4,
// the 20 characters at 9 as the address and the int at 137 as the port (every other field zero). Rows
// of fewer than 145 bytes offer nothing.
std::vector<KR_struSpeedSite> KR_BalanceSites(const char* rows, int count, int rowSize, int serverClass);

// The grade of a half round trip: 1 below 200 ms, 2 from 200 to 500 ms, 3 above.
int KR_SpeedGrade(int halfMs);
// The row text of a grade (-1 to 3), empty for anything else.
const char* KR_SpeedGradeText(int grade);

// Grades a result row from a probe answer. With a row (at least 144 bytes): the first int minus 1 (at
// least 0), the ten ints at 4..40 and the row's 96-character text are copied and the half round trip
// counts; without one the half round trip is 0. The grade text then goes over the start of the text.
void KR_GradeSpeedResult(KR_struSpeedResult& result, const char* row, int rowSize, int halfMs);
