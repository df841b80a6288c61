// The trend window's rules without windows: the children's rectangles of the multi-chart dialog, the
// request bodies it sends (option code row, tick keys, stock keys), the market request head, the
// indicator block built from indicator rows and the snapshot, the days to expiry and the saved record.
// Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "FeedRows.h"
#include "KrHeads.h"
#include "KrMarketHead.h"
#include "KrLayoutRecords.h"
#include "KrMarketCodes.h"
#include "KrQuoteRows.h"
#include "KrTrendCore.h"

// The block of indicator values the trend window hands the indicator panel whole.
struct KR_IndicatorBlock {
  char szCode[24];
  int nMoneyness;  // 1 in the money, -1 out of the money, 0 at the money, 2 not known (no underlying price)
  int64_t iVolume;
  double dTheoretical;
  double dIntrinsic;
  double dTimeValue;
  double dHigh;
  double dLow;
  double dDelta;
  double dTheta;
  double dGamma;
  double dVega;
  double dImpliedVol;
};

namespace krtrend {

// Tick selections of the tick requests.
enum { kTickEvery = 0, kTickPerMinute = 5 };

// The multi-chart dialog's child rectangles for count 1, 2, 4 or 9 over the client rectangle; the band
// of 25 px at the top is left for the radio buttons. Other counts leave out untouched. Returns the count
// of rectangles set.
int ChildWndRects(const Rect& client, int count, Rect out[9]);

// The market flag of the stock keys: 1 for the exchange key 6, else 0.
inline int StockMarketFlag(int key) { return key == 6 ? 1 : 0; }

// The 88-byte tick key of an option: the code row's texts and key, the time after which ticks are wanted,
// the selection.
KR_struOptionTickQuery OptionTickKey(const CKRDCM_struOptionMarketCode& row, int fromTime, int selection);
// The 60-byte stock key: code cut to 23 characters, text to 31, market flag.
CKRDCM_struStockMarketCode StockKey(const char* code, const char* text, int marketFlag);
// The 72-byte underlying key: the stock key, then 0, 0 and the selection.
KR_struStockTickQuery UnderlyingKey(const char* code, const char* text, int marketFlag, int selection);

// Moneyness of an option against its underlying's last price: 'C' in the money when the strike is below
// it, 'P' when above; 0 when they are equal; 2 (not known) while the underlying has no price.
// Decision: the strike is compared with the underlying's price, never with the option's own last price
// (a premium such as 0.0862, which would show every call "虚值" and every put "实值").
int Moneyness(char callOrPut, uint32_t strike, uint32_t underlyingLast);

// The indicator block from the indicator rows (ids 601-604, 608, 609, 617, 618; value / 10000), the
// option's snapshot (high, low, volume), the basic information (strike, call or put) and the underlying's
// last price in 1/10000 yuan (0 when not known yet) for the moneyness.
KR_IndicatorBlock IndicatorBlock(const KRMD_struOptionIndicator* rows, int n, const KRMD_struOptionBasicInfo& basic,
                                 const KRMD_struOptionSnapshot& snapshot, uint32_t underlyingLast);

// Price decimals of an option: 4 for the type text "EBS", else 3; a held snapshot's precision wins.
int OptionPrecision(const KRMD_struOptionBasicInfo& basic, const KRMD_struOptionSnapshot* snapshot);

// Whole days from today to date (both YYYYMMDD); -1 when date is below 1 or not a calendar date.
int DaysTo(int date, int today);
// Whether a YYYYMMDD value is a calendar date (year 1900 on).
bool IsCalendarDate(int date);

// A saved record: in stock view the underlying's name and code, else the contract's; each text cut to
// 23 characters; the active page.
KR_MarketTrendSaveData TrendSaveRecord(const std::string& name, const std::string& code, int page);
// A saved code of exactly six characters is a stock or ETF.
bool IsStockCode(const char* code, size_t maxLen = 24);

}  // namespace krtrend
