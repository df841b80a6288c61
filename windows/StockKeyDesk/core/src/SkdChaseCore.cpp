// The stock hot-key query area's cancel and chase rules. See KrSkdChaseCore.h.
#include "KrSkdChaseCore.h"

#include <string.h>

#include <algorithm>
#include <unordered_map>

namespace krskd {

namespace {
// Turns a chase list of cancelled contract numbers into orders to place again and builds the
// request rows for that. FindReorders takes numbers off the list as fills or orders settle them
// and returns work items. A work item, with a price such as ChasePrice picks from a snapshot, is
// what ReorderRow packs into a request. The functions keep no state between calls; the chase list
// belongs to the caller and is edited in place. Fixed-width record texts may fill their field
// without a terminator, so every read here is bounded by the field width.
template <size_t N>
std::string Text(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}
// Zeroes the whole field and copies at most N - 1 bytes, so the result is terminated even when the
// source fills its n bytes. The n limit keeps strnlen inside a source field that has no
// terminator.
template <size_t N>
void Put(char (&f)[N], const char* src, size_t n) {
  memset(f, 0, N);
  memcpy(f, src, std::min(N - 1, strnlen(src, n)));
}
// Replaces the first 40 bytes of the login block with texts of 8, 16 and 16 bytes. It must run
// after the login block is copied in, or that copy would overwrite them. A text of full width runs
// straight into the next one without a terminator.
void HolderTexts(char* block, const char* holder) {
  memset(block, 0, 40);
  memcpy(block, holder, strnlen(holder, 8));
  memcpy(block + 8, holder + 8, strnlen(holder + 8, 16));
  memcpy(block + 24, holder + 24, strnlen(holder + 24, 16));
}
ReorderWork FromFill(const CKRStockAnsFun0306& f) {
  ReorderWork w;
  w.number = Text(f.szOrderNo);
  w.code = Text(f.szSecCode);
  w.market = f.nMarket;
  w.kind = f.nKind;
  w.priceMode = f.nInteger;
  w.quantity = f.llCancelledQty;
  return w;
}
ReorderWork FromOrder(const CKRStockAnsFun0303& o) {
  ReorderWork w;
  w.number = Text(o.szOrderNo);
  w.code = Text(o.szSecCode);
  w.market = o.nMarket;
  w.kind = o.nKind;
  w.priceMode = o.nInteger;
  w.quantity = o.llCancelledQty;
  return w;
}
}  // namespace

uint32_t ChasePrice(int choice, const CKRDCM_struStockMarketData& s) {
  const uint32_t latest = s.nLastPrice != 0 ? (uint32_t)s.nLastPrice : (uint32_t)s.nPreClose;
  uint32_t p = 0;
  // Walks from the chosen level towards index 0, the best price. With sell choice 2 and ask prices
  // 100000, 100100, 0 it skips the empty third level and returns 100100.
  auto level = [&](const uint32_t* prices, int n) {
    for (int i = n; i >= 0; --i)
      if (prices[i] != 0) return prices[i];
    return latest;
  };
  if (choice >= 0 && choice <= 9) p = level(s.arrnAskPrice, choice);
  else if (choice >= 10 && choice <= 19) p = level(s.arrnBidPrice, choice - 10);
  else if (choice == kChoiceLimitUp) p = s.nUpperLimit ? (uint32_t)s.nUpperLimit : latest;
  else if (choice == kChoiceLimitDown) p = s.nLowerLimit ? (uint32_t)s.nLowerLimit : latest;
  else if (choice == kChoiceLatest) p = latest;
  else return 0;
  // A limit of 0 is no limit data (a snapshot before the day's limits are known): that bound holds nothing.
  const uint32_t up = (uint32_t)s.nUpperLimit, down = (uint32_t)s.nLowerLimit;
  // The limits apply to whichever price was chosen, the latest price included. With an upper limit
  // of 110000, a price of 110500 comes back as 110000.
  if (up != 0 && up < p) return up;
  if (down != 0 && p < down) return down;
  return p;
}

void AddToChase(std::vector<std::string>* chase, const std::string& number) {
  // The binary search relies on the list being sorted already, so numbers should enter through
  // this function. A number already present is left alone.
  auto at = std::lower_bound(chase->begin(), chase->end(), number);
  if (at == chase->end() || *at != number) chase->insert(at, number);
}

std::vector<ReorderWork> FindReorders(std::vector<std::string>* chase, const CKRStockAnsFun0306* fills, int fillCount,
                                      const CKRStockAnsFun0303* orders, int orderCount) {
  std::vector<ReorderWork> work;
  if (fills && fillCount > 0) {
    // The last cancel or refusal fill of each number.
    std::unordered_map<std::string, int> last;
    last.reserve((size_t)fillCount);
    // Later rows overwrite earlier ones, so the map ends with the highest matching index, the same
    // row a backward scan would meet first.
    for (int i = 0; i < fillCount; ++i)
      if (fills[i].cFillStatus == '1' || fills[i].cFillStatus == '2') last[Text(fills[i].szOrderNo)] = i;
    std::vector<std::string> left;
    for (const std::string& n : *chase) {
      auto it = last.find(n);
      if (it == last.end()) left.push_back(n);
      else work.push_back(FromFill(fills[it->second]));
    }
    // The swap comes before the orders pass, so a number settled by a fill is not looked up again
    // and cannot produce two work rows. Numbers left over keep their order, which keeps the list
    // sorted.
    chase->swap(left);
  }
  if (orders && orderCount > 0) {
    // The last row of each number whose status decides: '5', '6' or '8'.
    std::unordered_map<std::string, int> last;
    last.reserve((size_t)orderCount);
    for (int i = 0; i < orderCount; ++i) {
      const char st = orders[i].cOrderStatus;
      // Rows with another status stay out of the map, so they cannot hide an earlier deciding row.
      // For statuses '5', '2' in that order, the '5' row still decides.
      if (st == '5' || st == '6' || st == '8') last[Text(orders[i].szOrderNo)] = i;
    }
    std::vector<std::string> left;
    for (const std::string& n : *chase) {
      auto it = last.find(n);
      if (it == last.end()) {
        // No deciding row yet: the number stays on the list for a later call.
        left.push_back(n);
      } else if (orders[it->second].cOrderStatus != '8') {
        work.push_back(FromOrder(orders[it->second]));
      }
    }
    chase->swap(left);
  }
  return work;
}

// Must give the same work rows and the same remaining list as FindReorders, so a change to the
// statuses there belongs here too. It rescans the rows for each number, which costs numbers times
// rows.
std::vector<ReorderWork> FindReordersByScan(std::vector<std::string>* chase, const CKRStockAnsFun0306* fills,
                                            int fillCount, const CKRStockAnsFun0303* orders, int orderCount) {
  std::vector<ReorderWork> work;
  if (fills && fillCount > 0) {
    std::vector<std::string> left;
    for (const std::string& n : *chase) {
      bool found = false;
      for (int i = fillCount - 1; i >= 0 && !found; --i)
        if (Text(fills[i].szOrderNo) == n && (fills[i].cFillStatus == '1' || fills[i].cFillStatus == '2')) {
          work.push_back(FromFill(fills[i]));
          found = true;
        }
      if (!found) left.push_back(n);
    }
    chase->swap(left);
  }
  if (orders && orderCount > 0) {
    std::vector<std::string> left;
    for (const std::string& n : *chase) {
      bool done = false;
      for (int i = orderCount - 1; i >= 0 && !done; --i) {
        if (Text(orders[i].szOrderNo) != n) continue;
        const char st = orders[i].cOrderStatus;
        if (st == '5' || st == '6') {
          work.push_back(FromOrder(orders[i]));
          done = true;
        } else if (st == '8') {
          done = true;
        }
      }
      if (!done) left.push_back(n);
    }
    chase->swap(left);
  }
  return work;
}

std::vector<const char*> OwnRows(const char* rows, int count, int rowSize, int numberOffset,
                                 const std::unordered_set<std::string>& local) {
  std::vector<const char*> out;
  // The contract number must lie wholly inside a row, otherwise reading the last row would pass
  // the end of the buffer. An empty local set returns no rows, not all of them.
  if (!rows || count <= 0 || rowSize < numberOffset + 24 || numberOffset < 0 || local.empty()) return out;
  for (int i = 0; i < count; ++i) {
    const char* r = rows + (size_t)i * (size_t)rowSize;
    // The result points into the caller's buffer, so it holds only while that buffer lives
    // unchanged.
    if (local.count(std::string(r + numberOffset, strnlen(r + numberOffset, 24)))) out.push_back(r);
  }
  return out;
}

std::unordered_set<std::string> LocalNumbers(const CKRStockAnsFun0200* rows, int count) {
  std::unordered_set<std::string> out;
  for (int i = 0; rows && i < count; ++i) {
    const std::string n = Text(rows[i].szOrderNo);
    // Rows without a contract number are skipped; an empty entry would make OwnRows match every
    // row whose number is blank.
    if (!n.empty()) out.insert(n);
  }
  return out;
}

std::vector<CKRDCM_struStockMarketCode> SnapshotCodes(const CKRStockAnsFun0303* rows, int count) {
  std::vector<CKRDCM_struStockMarketCode> out;
  std::unordered_map<std::string, size_t> at;
  for (int i = 0; rows && i < count; ++i) {
    const std::string code = Text(rows[i].szSecCode);
    auto it = at.find(code);
    // For a new code the index is the size before the push, which is where the new record lands.
    size_t k = it == at.end() ? out.size() : it->second;
    if (it == at.end()) {
      at[code] = k;
      out.push_back(CKRDCM_struStockMarketCode());
    }
    CKRDCM_struStockMarketCode& r = out[k];  // the last row of the code decides
    // Clearing on each occurrence lets a later row replace the record entirely while it keeps its
    // first position. Codes A, B, A give two records, with A first and filled from the third row.
    memset(&r, 0, sizeof r);
    Put(r.szCode, rows[i].szSecCode, sizeof rows[i].szSecCode);
    Put(r.szName, rows[i].szSecName, sizeof rows[i].szSecName);
    r.nMarket = rows[i].nMarket == -1 ? 0 : rows[i].nMarket;
  }
  return out;
}

CKRStockReqFun0201 CancelRow(const char* login220, const char* holder, const CKRStockAnsFun0303& o) {
  CKRStockReqFun0201 r;
  memset(&r, 0, sizeof r);
  // Reads sizeof r.Common bytes, so the login block must be at least that long.
  if (login220) memcpy(r.Common, login220, sizeof r.Common);
  if (holder) HolderTexts(r.Common, holder);
  r.nMarket = o.nMarket;
  // The shareholder code comes from the order itself here, whereas ReorderRow takes it from the
  // shareholder row.
  Put(r.szHolderAccount, o.szHolderAccount, sizeof o.szHolderAccount);
  if (holder) Put(r.szSeat, holder + 84, 32);
  Put(r.szSecCode, o.szSecCode, sizeof o.szSecCode);
  Put(r.szOrderNo, o.szOrderNo, sizeof o.szOrderNo);
  Put(r.szDeclareNo, o.szText2, sizeof o.szText2);
  Put(r.szBatchNo, o.szText3, sizeof o.szText3);
  r.nTradeType = o.nKind;
  r.nPriceType = o.nInteger;
  r.nOrderDate = o.nDate;
  r.nOrderTime = o.nTime;
  r.llQuantity = o.llOrderQty;
  r.llPrice = o.llOrderPrice;
  r.llFilledQuantity = o.llFilledQty;
  return r;
}

CKRStockReqFun0200 ReorderRow(const char* login220, const char* holder, const ReorderWork& w, const char* ref24,
                              int priceMode, int64_t price) {
  CKRStockReqFun0200 r;
  memset(&r, 0, sizeof r);
  if (login220) memcpy(r.Common, login220, sizeof r.Common);
  if (holder) HolderTexts(r.Common, holder);
  r.nMarket = w.market;
  if (holder) {
    Put(r.szHolderAccount, holder + 44, 16);
    Put(r.szSeat, holder + 84, 32);
  }
  Put(r.szSecCode, w.code.c_str(), w.code.size());
  // The row was zeroed above and one byte is held back, so the reference stays terminated.
  if (ref24) memcpy(r.szBatchNo, ref24, std::min<size_t>(sizeof r.szBatchNo - 1, strnlen(ref24, 24)));
  r.nTradeType = w.kind;
  // The price mode is the caller's argument; the cancelled order's own mode in the work item is
  // not applied here.
  r.nPriceType = priceMode;
  r.llQuantity = w.quantity;
  r.llPrice = price;
  return r;
}

}  // namespace krskd
