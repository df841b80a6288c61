// The result row of a site speed test, the same for trade sites and market sites: the login and site
// dialogs fetch one per tested entry (252 bytes, packed). Portable: no Windows header.
#pragma once

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)

// A tested site as the caller listed it: the 72-byte server entry of either data layer.
struct KR_struSpeedSite {
  char szAddress[20];
  int32_t nPort;
  char szName1[20];
  char szName2[20];
  int32_t nRole;
  int32_t nSiteType;
};

struct KR_struSpeedResult {
  KR_struSpeedSite site;  //   0  the tested entry as listed
  int32_t nHalfTime;      //  72  half the probe's round trip, ms
  int32_t nConnNumber;    //  76  the first int of the probe answer minus 1, at least 0
  int32_t arrnValues[10]; //  80  the ten ints at 4..40 of the probe answer row
  int32_t nGrade;         // 120  -1 connection failed, 0 timed out, 1 good, 2 average, 3 poor
  char szText[96];        // 124  the grade text over the start of the answer row's text
  char reserved[32];      // 220  zero
};

#pragma pack(pop)

// Grades of a speed result.
enum {
  KR_SPEED_FAILED = -1,
  KR_SPEED_TIMEOUT = 0,
  KR_SPEED_GOOD = 1,
  KR_SPEED_AVERAGE = 2,
  KR_SPEED_POOR = 3,
};

static_assert(sizeof(KR_struSpeedSite) == 72, "speed site is 72 bytes");
static_assert(offsetof(KR_struSpeedSite, nPort) == 20, "");
static_assert(offsetof(KR_struSpeedSite, nRole) == 64, "");
static_assert(sizeof(KR_struSpeedResult) == 252, "speed result is 252 bytes");
static_assert(offsetof(KR_struSpeedResult, nHalfTime) == 72, "");
static_assert(offsetof(KR_struSpeedResult, nConnNumber) == 76, "");
static_assert(offsetof(KR_struSpeedResult, arrnValues) == 80, "");
static_assert(offsetof(KR_struSpeedResult, nGrade) == 120, "");
static_assert(offsetof(KR_struSpeedResult, szText) == 124, "");
static_assert(offsetof(KR_struSpeedResult, reserved) == 220, "");
