// The market request head the windows fill for the market data layer: service type market, the kind, one
// to five item counts and sizes, answer message (1925 for window answers), the window as its 32-bit value,
// the date and time of one local clock reading (the caller reads them together, KR_GetTimeInfo), request
// class 2000000. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <cstring>

#include "KrHeads.h"

enum { KR_MARKET_ANSWER_MSG = 1925 };

inline __KR_ReqHead_Normal KrMarketHead(int kind, const int* counts, int countsN, const int* sizes, int sizesN,
                                        int groups, char tag, int answerMsg, int32_t wnd, int date, int time) {
  __KR_ReqHead_Normal h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = (int32_t)sizeof h;
  h.nServiceType = KR_SERVICE_MARKET;
  h.nFunNo = kind;
  h.cTag = tag;
  h.nItemGroups = groups;
  int32_t c[5] = {}, s[5] = {};
  for (int i = 0; i < countsN && i < 5; ++i) c[i] = counts[i];
  for (int i = 0; i < sizesN && i < 5; ++i) s[i] = sizes[i];
  std::memcpy(h.nItemCount, c, sizeof c);
  std::memcpy(h.nItemSize, s, sizeof s);
  h.nAnsMsg = answerMsg;
  h.nWnd = wnd;
  h.nPackId = 0;
  h.nDate = date;
  h.nTime = time;
  h.nReqClass = 2000000;
  return h;
}

// The head of one group of count records of size bytes, answered with 1925, as the query windows send it.
inline __KR_ReqHead_Normal KrMarketHeadOne(int kind, int count, int size, int32_t wnd, int date, int time) {
  return KrMarketHead(kind, &count, 1, &size, 1, 1, 0, KR_MARKET_ANSWER_MSG, wnd, date, time);
}
