// The stock cancellable-order window's portable rules.
#include "KrCancelBoardCore.h"
#include "KrStockKitCore.h"
#include "KrStockTradeLines.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace krcancel {

namespace {

// Fields in these rows may fill their whole width without a terminating zero, so the search stops
// at size, and a field with no zero counts as size characters long.
size_t TextLen(const char* p, size_t size) {
  const void* z = std::memchr(p, 0, size);
  return z ? static_cast<size_t>(static_cast<const char*>(z) - p) : size;
}

// Copies the text at src (at most srcSize bytes) into a field of dstSize bytes, terminated.
void PutText(char* dst, size_t dstSize, const char* src, size_t srcSize) {
  // One byte is kept back for the terminator, so dstSize must be at least 1: 32 characters going
  // into a 32-byte field arrive as 31.
  const size_t n = std::min(TextLen(src, srcSize), dstSize - 1);
  std::memset(dst, 0, dstSize);
  std::memcpy(dst, src, n);
}

template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, TextLen(field, N));
}

}  // namespace

CKRStockReqFun0303 QueryRow(const char* login220) {
  CKRStockReqFun0303 row;
  std::memset(&row, 0, sizeof row);
  // Without a login block the first 220 bytes stay zero; the row is still returned, so callers
  // check the login first.
  if (login220) std::memcpy(row.Common, login220, kLoginBlockSize);
  row.nQueryMode = 0;
  row.cDirection = '0';
  return row;
}

bool CancelRows(const char* orders, int n, const char* login220, const char* holders, int holderCount,
                std::vector<CKRStockReqFun0201>* rows, std::vector<int>* missing) {
  // Cleared before the checks, so a false return never leaves rows of an earlier call to be sent.
  rows->clear();
  if (missing) missing->clear();
  if (!login220 || !holders || holderCount <= 0) return false;
  for (int i = 0; orders && i < n; ++i) {
    CKRStockAnsFun0304 o;
    // Copied out, because a row in the byte buffer may not be aligned for its type; the index is
    // widened before multiplying, so a large list does not overflow int.
    std::memcpy(&o, orders + static_cast<size_t>(i) * kOrderRowSize, sizeof o);
    const char* holder = krstock::HolderRowOf(holders, holderCount, o.nMarket);
    if (!holder) {
      // One entry per order left out, so a market can appear more than once.
      if (missing) missing->push_back(o.nMarket);
      continue;
    }
    CKRStockAnsFun0300 h;
    std::memcpy(&h, holder, sizeof h);
    CKRStockReqFun0201 r;
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.Common, login220, kLoginBlockSize);
    PutText(r.szBatchNo, sizeof r.szBatchNo, login220 + 24, 16);
    PutText(r.szSeat, sizeof r.szSeat, h.szSeat, sizeof h.szSeat);
    // Must follow the copy of the login block, which would otherwise overwrite these two texts;
    // the block's bytes from 24 on stay as copied.
    PutText(r.Common, 8, h.szAccText1, sizeof h.szAccText1);
    PutText(r.Common + 8, 16, h.szAccText2, sizeof h.szAccText2);
    PutText(r.szHolderAccount, sizeof r.szHolderAccount, o.szHolderAccount, sizeof o.szHolderAccount);
    PutText(r.szSecCode, sizeof r.szSecCode, o.szSecCode, sizeof o.szSecCode);
    PutText(r.szOrderNo, sizeof r.szOrderNo, o.szOrderNo, sizeof o.szOrderNo);
    PutText(r.szDeclareNo, sizeof r.szDeclareNo, o.szText2, sizeof o.szText2);
    r.nTradeType = o.nKind;
    r.nPriceType = o.nInteger;
    r.nOrderDate = o.nDate;
    r.nOrderTime = o.nTime;
    r.llQuantity = o.llOrderQty;
    r.llPrice = o.llOrderPrice;  // 1/10000 yuan, as every price of the rows
    r.llFilledQuantity = o.llFilledQty;
    r.nMarket = o.nMarket;
    rows->push_back(r);
  }
  // True even when no order found its shareholder row, so the caller also has to check that rows
  // is not empty.
  return true;
}

int FindOrderRow(const char* orders, int n, const char* order) {
  if (!orders || !order || n <= 0) return -1;
  CKRStockAnsFun0304 want;
  std::memcpy(&want, order, sizeof want);
  const size_t len = TextLen(want.szOrderNo, sizeof want.szOrderNo);
  // An empty number would match any unnumbered order of the same market.
  if (len == 0) return -1;
  for (int i = 0; i < n; ++i) {
    CKRStockAnsFun0304 o;
    std::memcpy(&o, orders + static_cast<size_t>(i) * kOrderRowSize, sizeof o);
    // Equal lengths are required before the bytes are compared, so "100007" does not match
    // "1000071".
    if (o.nMarket == want.nMarket && TextLen(o.szOrderNo, sizeof o.szOrderNo) == len &&
        std::memcmp(o.szOrderNo, want.szOrderNo, len) == 0)
      return i;
  }
  return -1;
}

std::string CancelSentLine(const CKRStockReqFun0201& row) { return krstock::CancelRequestLine(row); }

std::vector<std::string> CancelAnswerLines(const CKRStockAnsFun0201* rows, int count) {
  std::vector<std::string> out;
  for (int i = 0; rows && i < count; ++i) out.push_back(krstock::CancelAnswerLine(rows[i]));
  return out;
}

std::string ErrorLine(const char* function, int line, const std::string& text) {
  return krstock::ErrorLine(function, line, text);
}

}  // namespace krcancel
