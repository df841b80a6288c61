// QuickFind: the code filter and the list rows. See KrQuickFind.h.
#include <string.h>

#include "KrQuickFind.h"

namespace {

// Whether a text field of width bytes begins with text (len bytes); a text longer than the field never does.
inline bool BeginsWith(const char* field, size_t width, const char* text, size_t len) {
  // The length test must come first: it keeps memcmp inside a field that may be full and have no
  // terminator.
  return len <= width && memcmp(field, text, len) == 0;
}

// Ensures room for need rows and never shrinks. The first keep rows survive and the rest of a new
// array is zero. rows must come from new[], and pointers into the old array die here.
void Grow(CKRDCM_struOptionMarketCode*& rows, int& capacity, int need, int keep) {
  if (need <= capacity) return;
  CKRDCM_struOptionMarketCode* fresh = new CKRDCM_struOptionMarketCode[(size_t)need]();
  if (keep > 0 && rows) memcpy(fresh, rows, (size_t)keep * sizeof *rows);
  delete[] rows;
  rows = fresh;
  capacity = need;
}

}  // namespace

void KR_StockToListRow(const CKRDCM_struStockMarketCode& stock, CKRDCM_struOptionMarketCode& row) {
  memset(&row, 0, sizeof row);
  memcpy(row.szOptionCode, stock.szCode, sizeof row.szOptionCode);
  // Copies only as many bytes as szOptionCode holds; the memset above leaves the rest of
  // szTradeCode zero.
  memcpy(row.szTradeCode, stock.szCode, sizeof row.szOptionCode);
  // The name's first 16 bytes, never ending on the first byte of a double-byte character.
  size_t n = 0;
  while (n < 16 && stock.szName[n]) {
    unsigned char c = (unsigned char)stock.szName[n];
    size_t w = c >= 0x81 && c <= 0xFE ? 2 : 1;
    // With one single-byte character and then double-byte ones, n reaches 15; the next character
    // would make 17, so the name ends at 15 bytes.
    if (n + w > 16 || (w == 2 && !stock.szName[n + 1])) break;
    n += w;
  }
  memcpy(row.szName, stock.szName, n);
  row.nMarket = stock.nMarket;
}

int KR_FilterCodes(const char* text, int kind, const CKRDCM_struOptionMarketCode* options, int optionCount,
                   const CKRDCM_struStockMarketCode* stocks, int stockCount, CKRDCM_struOptionMarketCode*& rows,
                   int& count, int& capacity) {
  if (!text || !text[0]) {
    count = 0;
    return 0;
  }
  size_t len = strlen(text);
  count = 0;
  if ((kind & KR_SEARCH_OPTION) && options && optionCount > 0) {
    // Counting first lets Grow allocate once, at the exact size.
    int matches = 0;
    for (int i = 0; i < optionCount; ++i) matches += BeginsWith(options[i].szOptionCode, sizeof options[i].szOptionCode, text, len);
    if (matches > 0) {
      Grow(rows, capacity, matches, 0);
      // Clears the whole capacity, so no row of an earlier, longer search remains behind the new
      // ones.
      memset(rows, 0, (size_t)capacity * sizeof *rows);
      for (int i = 0; i < optionCount; ++i)
        if (BeginsWith(options[i].szOptionCode, sizeof options[i].szOptionCode, text, len)) rows[count++] = options[i];
    }
  }
  if ((kind & KR_SEARCH_STOCK) && stocks && stockCount > 0) {
    int matches = 0;
    for (int i = 0; i < stockCount; ++i) matches += BeginsWith(stocks[i].szCode, sizeof stocks[i].szCode, text, len);
    if (matches > 0) {
      // keep is count, so option rows already written survive a growth: three options and one
      // stock call Grow with need 4 and keep 3.
      Grow(rows, capacity, count + matches, count);
      for (int i = 0; i < stockCount; ++i)
        if (BeginsWith(stocks[i].szCode, sizeof stocks[i].szCode, text, len))
          KR_StockToListRow(stocks[i], rows[count++]);
    }
  }
  return count;
}

// Returns null for a market outside the four cases, so callers must test the result before copying
// it.
const char* KR_MarketName(int market) {
  switch (market) {
    case 0:
      return "深A";
    case 1:
      return "沪A";
    case 6:
      return "沪市";
    case 7:
      return "深市";
    default:
      return nullptr;
  }
}
