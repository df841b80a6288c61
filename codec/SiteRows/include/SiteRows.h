// Rows of the site tools of both data layers as plain bytes: the balancer's server rows and the speed probe's answer
// row. Portable (no Windows header), so that they are tested with the sanitizers and fuzzed.
#pragma once

#include <vector>

#include "KrHeads.h"
#include "KrSpeedResult.h"

// Size of a balance answer row (function 999999) and of a probe answer row (999998).
enum { KR_BALANCE_ROW_SIZE = 145, KR_PROBE_ROW_SIZE = 144 };

// The sites of a balance answer that offer a server of the class: rows with 1 at 0 and the class at 4,
// the 20 characters at 9 as the address and the int at 137 as the port (every other field zero). Rows
// of fewer than 145 bytes offer nothing.
std::vector<KR_struSpeedSite> KR_BalanceSites(const char* rows, int count, int rowSize, int serverClass);

// The market data servers of a balance answer for a market kind: rows with 2 (market) at 0 and the
// kind's subtype at 4, in their order. A row is used only when its address is 1..19 characters of a
// dotted address or host name (letters, digits, '.', '-', '_') ended by a zero within its 20 bytes and
// its port is 1..65535; any other row is skipped, as if it named another kind.
std::vector<KR_struSpeedSite> KR_MarketBalanceSites(const char* rows, int count, int rowSize, int subtype);

// The question to a balancer (service 5000000, function 999999): the head, with the tag and the answer
// message given, one item of 12 bytes, a standing request; and the body {13, server type, subtype}.
struct KR_BalanceRequest {
  __KR_ReqHead_Normal head;
  int32_t body[3];
};
KR_BalanceRequest KR_MakeBalanceRequest(char tag, int ansMsg, int serverType, int subtype);

// The grade of a half round trip: 1 below 200 ms, 2 from 200 to 500 ms, 3 above.
int KR_SpeedGrade(int halfMs);
// The row text of a grade (-1 to 3), empty for anything else.
const char* KR_SpeedGradeText(int grade);

// Grades a result row from a probe answer. With a row (at least 144 bytes): the first int minus 1 (at
// least 0), the ten ints at 4..40 and the row's 96-character text are copied and the half round trip
// counts; without one the half round trip is 0. The grade text then goes over the start of the text.
void KR_GradeSpeedResult(KR_struSpeedResult& result, const char* row, int rowSize, int halfMs);
// Grades a result row from a market probe answer (9002). With a row of at least one int: the first int
// minus 1 (at least 0) and as many of the ten ints at 4..40 as the row holds are copied and the half round
// trip counts; without one the half round trip is 0. The row carries no text: the grade text is written.
void KR_GradeSpeedFields(KR_struSpeedResult& result, const char* row, int rowSize, int halfMs);
