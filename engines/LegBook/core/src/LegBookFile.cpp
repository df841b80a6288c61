// The bytes of a position file: the 264-byte head of counts and sizes, then the body blocks in their
// fixed order. The reader checks every count and size against the buffer before it copies anything.
#include <cstdio>
#include <cstring>

#include "KrLegBookData.h"

namespace {

// Written into the head with its closing zero, 22 bytes in all. KR_ArbFileRead goes by the head
// size and the block sizes and does not compare this text.
const char kFormatText[] = "KROptDataFile20140418";

template <class T>
void Put(std::vector<char>& out, const T* rows, size_t n) {
  // An empty vector may hand over a null data pointer, so it leaves before any pointer arithmetic.
  if (n == 0) return;
  const char* p = reinterpret_cast<const char*>(rows);
  out.insert(out.end(), p, p + n * sizeof(T));
}

template <class T>
void PutVec(std::vector<char>& out, const std::vector<T>& v) {
  Put(out, v.data(), v.size());
}

int N(size_t n) {
  return static_cast<int>(n);
}

// A cursor over the file bytes. Each successful block moves pos to the start of the next one, so
// blocks must be requested in the order in which they were written; the first failure is described
// in why.
class Reader {
 public:
  Reader(const char* data, size_t size) : data_(data), size_(size) {}
  size_t pos = 0;
  std::string why;

  // count rows stored with storedSize bytes each, read as min(storedSize, known) into zeroed rows of
  // known bytes. False (with why) when the block does not fit.
  bool Block(std::vector<char>& out, int count, int storedSize, size_t known, const char* what) {
    out.clear();
    if (count < 0 || storedSize < 0) return Fail(what, "negative count or size");
    // Tested before the size, so an empty block is valid even with a row size of 0.
    if (count == 0) return true;
    if (storedSize == 0) return Fail(what, "rows of size 0");
    // Multiplied in 64 bits: two non-negative ints give less than 2 to the power 62, so the
    // product can't wrap and slip past the check below.
    const unsigned long long need =
        static_cast<unsigned long long>(count) * static_cast<unsigned long long>(storedSize);
    // Testing pos first keeps the unsigned subtraction from wrapping. Comparing with the remaining
    // bytes also avoids a sum that could overflow.
    if (pos > size_ || need > size_ - pos) return Fail(what, "block runs past the end of the file");
    out.assign(static_cast<size_t>(count) * known, 0);
    const size_t take = static_cast<size_t>(storedSize) < known ? static_cast<size_t>(storedSize) : known;
    for (int i = 0; i < count; ++i)
      std::memcpy(out.data() + static_cast<size_t>(i) * known, data_ + pos + static_cast<size_t>(i) * storedSize, take);
    // Moves by the stored size, not the known one; otherwise the next block would start in the
    // wrong place whenever the two differ.
    pos += static_cast<size_t>(need);
    return true;
  }

  template <class T>
  bool Rows(std::vector<T>& out, int count, int storedSize, const char* what) {
    std::vector<char> bytes;
    if (!Block(bytes, count, storedSize, sizeof(T), what)) return false;
    out.resize(static_cast<size_t>(count));
    if (count > 0) std::memcpy(static_cast<void*>(out.data()), bytes.data(), bytes.size());
    return true;
  }

  // Returns false in every case, so a check can record its reason and leave in one statement.
  bool Fail(const char* what, const char* reason) {
    char text[160];
    std::snprintf(text, sizeof text, "%s: %s", what, reason);
    why = text;
    return false;
  }

 private:
  const char* data_;
  size_t size_;
};

}  // namespace

// The name is built from the id, creation date and creation time in the head, printed without
// padding. It stays the same across saves as long as those three fields do.
std::string KR_ArbFileName(const __KR_ArbPositionHead& head) {
  char name[96];
  std::snprintf(name, sizeof name, "%lld_%d_%d.data", static_cast<long long>(head.nId), head.nCreateDate,
                head.nCreateTime);
  return name;
}

// Writes the head first, then the body in the order that KR_ArbFileRead expects. Cancellable
// lists, pending traces and stock cancel answers are not part of the file, so they don't survive a
// save and load.
std::vector<char> KR_ArbFileBytes(const KR_ArbPositionData& p) {
  const KR_ArbSide& s0 = p.side[0];
  const KR_ArbSide& s1 = p.side[1];
  // The filtered copies supply both the counts in the head and the rows in the body. Counting
  // side.logs instead would include hidden rows and shift every block behind the logs.
  const std::vector<__KR_TradeInfo_Log> log0 = p.VisibleLogs(0), log1 = p.VisibleLogs(1);

  __KR_ArbFileHead h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = KR_ARBFILE_HEAD_SIZE;
  h.nPosHeadSize = sizeof(__KR_ArbPositionHead);
  h.nTradeTypeSize = sizeof(__KR_TradeType);
  // The body gets the whole login buffer while the head gets only this row count, so the buffer
  // must be exactly count times KR_ARB_LOGIN_ROW bytes long. The same holds for the holders.
  h.nLogin0 = s0.account.LoginCount();
  h.nLoginSize0 = KR_ARB_LOGIN_ROW;
  h.nHolder0 = s0.account.HolderCount();
  h.nHolderSize0 = KR_ARB_HOLDER_ROW;
  h.nItems0 = N(s0.account.items.size());
  h.nItemSize0 = 4;
  h.nLogin1 = s1.account.LoginCount();
  h.nLoginSize1 = KR_ARB_LOGIN_ROW;
  h.nHolder1 = s1.account.HolderCount();
  h.nHolderSize1 = KR_ARB_HOLDER_ROW;
  h.nItems1 = N(s1.account.items.size());
  h.nItemSize1 = 4;
  h.nLegs0 = N(s0.legs.size());
  h.nLegs1 = N(s1.legs.size());
  h.nLegSize = sizeof(__KR_BasketStock);
  h.nLogs0 = N(log0.size());
  h.nLogs1 = N(log1.size());
  h.nLogSize = sizeof(__KR_TradeInfo_Log);
  h.nStockOrders0 = N(s0.stockOrders.size());
  h.nStockOrderSize0 = sizeof(CKRStockAnsFun0303);
  h.nStockFills0 = N(s0.stockFills.size());
  h.nStockFillSize0 = sizeof(CKRStockAnsFun0306);
  h.nStockOrders1 = N(s1.stockOrders.size());
  h.nStockOrderSize1 = sizeof(CKRStockAnsFun0303);
  h.nStockFills1 = N(s1.stockFills.size());
  h.nStockFillSize1 = sizeof(CKRStockAnsFun0306);
  h.nOptOrders0 = N(s0.optOrders.size());
  h.nOptFills0 = N(s0.optFills.size());
  h.nOptOrderSize0 = sizeof(CKROptionAnsFun0303);
  h.nOptFillSize0 = sizeof(CKROptionAnsFun0306);
  h.nOptOrders1 = N(s1.optOrders.size());
  h.nOptFills1 = N(s1.optFills.size());
  h.nOptOrderSize1 = sizeof(CKROptionAnsFun0303);
  h.nOptFillSize1 = sizeof(CKROptionAnsFun0306);
  h.nStockKeeps0 = N(s0.stockAnsKeeps.size());
  h.nStockKeepSize0 = sizeof(__KR_StockAnsKeep);
  h.nStockKeeps1 = N(s1.stockAnsKeeps.size());
  h.nStockKeepSize1 = sizeof(__KR_StockAnsKeep);
  h.nOptKeeps0 = N(s0.optAnsKeeps.size());
  h.nOptKeepSize0 = sizeof(__KR_OptionAnsKeep);
  h.nOptKeeps1 = N(s1.optAnsKeeps.size());
  h.nOptKeepSize1 = sizeof(__KR_OptionAnsKeep);
  std::memcpy(h.szFormat, kFormatText, sizeof kFormatText);

  std::vector<char> out;
  Put(out, &h, 1);
  Put(out, &p.head, 1);
  for (const KR_ArbSide* s : {&s0, &s1}) {
    // Written as a 4-byte integer with no size entry in the head; the reader has the same 4 fixed
    // in its code.
    const int32_t type = s->account.type;
    Put(out, &type, 1);
    PutVec(out, s->account.login);
    PutVec(out, s->account.holders);
    PutVec(out, s->account.items);
  }
  Put(out, &s0.open, 1);
  Put(out, &s0.close, 1);
  Put(out, &s1.open, 1);
  Put(out, &s1.close, 1);
  PutVec(out, log0);
  PutVec(out, log1);
  PutVec(out, s0.legs);
  PutVec(out, s1.legs);
  // Stock and option rows go side by side, orders then fills for side 0 before side 1. Changing
  // this order here means changing it in KR_ArbFileRead too, since the file carries no block
  // markers.
  PutVec(out, s0.stockOrders);
  PutVec(out, s0.stockFills);
  PutVec(out, s1.stockOrders);
  PutVec(out, s1.stockFills);
  PutVec(out, s0.optOrders);
  PutVec(out, s0.optFills);
  PutVec(out, s1.optOrders);
  PutVec(out, s1.optFills);
  PutVec(out, s0.stockAnsKeeps);
  PutVec(out, s1.stockAnsKeeps);
  PutVec(out, s0.optAnsKeeps);
  PutVec(out, s1.optAnsKeeps);
  return out;
}

// Returns 0 when every block fits, otherwise -1 with the reason in why if that is given. The image
// is reset first but filled step by step, so after a failure it may hold part of the file and
// should not be applied.
int KR_ArbFileRead(const char* data, size_t size, KR_ArbFileImage& image, std::string* why) {
  image = KR_ArbFileImage();
  Reader r(data, size);
  // Keeps the reader's own message if there is one. That is why the calls after a failed block can
  // pass empty strings.
  auto fail = [&](const char* what, const char* reason) {
    if (!r.why.size()) r.Fail(what, reason);
    if (why) *why = r.why;
    return -1;
  };
  if (!data || size < KR_ARBFILE_HEAD_SIZE) return fail("head", "shorter than 264 bytes");
  __KR_ArbFileHead h;
  std::memcpy(&h, data, sizeof h);
  if (h.nHeadSize != KR_ARBFILE_HEAD_SIZE) return fail("head", "head size is not 264");
  r.pos = KR_ARBFILE_HEAD_SIZE;

  std::vector<__KR_ArbPositionHead> heads;
  if (!r.Rows(heads, 1, h.nPosHeadSize, "position head")) return fail("", "");
  image.head = heads[0];

  // Puts the paired head fields into arrays so that one loop can read both sides in file order:
  // type, logins, holders, items of side 0, then the same for side 1.
  const int login[2] = {h.nLogin0, h.nLogin1}, loginSize[2] = {h.nLoginSize0, h.nLoginSize1};
  const int holder[2] = {h.nHolder0, h.nHolder1}, holderSize[2] = {h.nHolderSize0, h.nHolderSize1};
  const int items[2] = {h.nItems0, h.nItems1}, itemSize[2] = {h.nItemSize0, h.nItemSize1};
  for (int s = 0; s < 2; ++s) {
    std::vector<int32_t> type;
    if (!r.Rows(type, 1, 4, "account type")) return fail("", "");
    KR_ArbAccount& a = image.account[s];
    a.type = type[0];
    if (!r.Block(a.login, login[s], loginSize[s], KR_ARB_LOGIN_ROW, "login rows")) return fail("", "");
    if (!r.Block(a.holders, holder[s], holderSize[s], KR_ARB_HOLDER_ROW, "shareholder rows")) return fail("", "");
    if (!r.Rows(a.items, items[s], itemSize[s], "account items")) return fail("", "");
  }
  std::vector<__KR_TradeType> types;
  // The four types are open and close of side 0, then open and close of side 1; KR_ArbApplyImage
  // uses the same indices.
  if (!r.Rows(types, 4, h.nTradeTypeSize, "trade types")) return fail("", "");
  for (int i = 0; i < 4; ++i) image.types[i] = types[static_cast<size_t>(i)];
  if (!r.Rows(image.logs[0], h.nLogs0, h.nLogSize, "side-0 log rows")) return fail("", "");
  if (!r.Rows(image.logs[1], h.nLogs1, h.nLogSize, "side-1 log rows")) return fail("", "");
  if (!r.Rows(image.legs[0], h.nLegs0, h.nLegSize, "side-0 legs")) return fail("", "");
  if (!r.Rows(image.legs[1], h.nLegs1, h.nLegSize, "side-1 legs")) return fail("", "");
  if (!r.Rows(image.stockOrders[0], h.nStockOrders0, h.nStockOrderSize0, "side-0 stock orders")) return fail("", "");
  if (!r.Rows(image.stockFills[0], h.nStockFills0, h.nStockFillSize0, "side-0 stock fills")) return fail("", "");
  if (!r.Rows(image.stockOrders[1], h.nStockOrders1, h.nStockOrderSize1, "side-1 stock orders")) return fail("", "");
  if (!r.Rows(image.stockFills[1], h.nStockFills1, h.nStockFillSize1, "side-1 stock fills")) return fail("", "");
  if (!r.Rows(image.optOrders[0], h.nOptOrders0, h.nOptOrderSize0, "side-0 option orders")) return fail("", "");
  if (!r.Rows(image.optFills[0], h.nOptFills0, h.nOptFillSize0, "side-0 option fills")) return fail("", "");
  if (!r.Rows(image.optOrders[1], h.nOptOrders1, h.nOptOrderSize1, "side-1 option orders")) return fail("", "");
  if (!r.Rows(image.optFills[1], h.nOptFills1, h.nOptFillSize1, "side-1 option fills")) return fail("", "");
  if (!r.Rows(image.stockKeeps[0], h.nStockKeeps0, h.nStockKeepSize0, "side-0 stock answers")) return fail("", "");
  if (!r.Rows(image.stockKeeps[1], h.nStockKeeps1, h.nStockKeepSize1, "side-1 stock answers")) return fail("", "");
  if (!r.Rows(image.optKeeps[0], h.nOptKeeps0, h.nOptKeepSize0, "side-0 option answers")) return fail("", "");
  if (!r.Rows(image.optKeeps[1], h.nOptKeeps1, h.nOptKeepSize1, "side-1 option answers")) return fail("", "");
  // Bytes left behind the last block are not treated as an error.
  return 0;
}

// Loads an image through the ordinary setters and merge methods, so their checks and derived
// values apply. The order matters: the head supplies the id for logging, and the accounts must be
// in place before any rows are merged.
void KR_ArbApplyImage(KR_ArbPositionData& p, const KR_ArbFileImage& image) {
  p.head = image.head;
  // GuardAccount compares rows with this login and account class. If the accounts came later, the
  // merges below would be judged against the old ones.
  for (int s = 0; s < 2; ++s) p.SetAccount(s, image.account[s]);
  p.SetTradeType(0, 0, image.types[0]);
  // The closing kind in the file does not survive this call: SetTradeType derives it again from
  // the opening type set just before.
  p.SetTradeType(1, 0, image.types[1]);
  p.SetTradeType(0, 1, image.types[2]);
  p.SetTradeType(1, 1, image.types[3]);
  // Done after SetAccount, so saved rows replace the hidden row it has just logged. If the file
  // has no logs for a side, that row stays.
  for (int s = 0; s < 2; ++s)
    if (!image.logs[s].empty()) p.side[s].logs = image.logs[s];
  for (int s = 0; s < 2; ++s) {
    if (image.legs[s].empty()) continue;
    // One byte longer than the 64-byte field and zeroed, so a name that fills the field still ends
    // with a zero.
    char name[65] = {};
    std::memcpy(name, s == 0 ? image.head.szName0 : image.head.szName1, 64);
    // Passes 0 for writeLog, so loading adds no leg entry to the restored log.
    p.SetLegs(s, s == 0 ? image.head.dMultiple0 : image.head.dMultiple1, static_cast<int>(image.legs[s].size()), 0,
              name, image.legs[s].data());
  }
  for (int s = 0; s < 2; ++s) {
    // Loading is 0 because the kept answers are not installed yet; with 1, MatchesKeep could
    // reject the saved rows. An empty list returns -1, which is harmless and ignored. Rows of the
    // class that does not fit the side's account are refused.
    p.MergeStockOrders(s, image.stockOrders[s].data(), static_cast<int>(image.stockOrders[s].size()), 0);
    p.MergeStockFills(s, image.stockFills[s].data(), static_cast<int>(image.stockFills[s].size()), 0);
  }
  for (int s = 0; s < 2; ++s) {
    p.MergeOptionOrders(s, image.optOrders[s].data(), static_cast<int>(image.optOrders[s].size()), 0);
    p.MergeOptionFills(s, image.optFills[s].data(), static_cast<int>(image.optFills[s].size()), 0);
  }
  for (int s = 0; s < 2; ++s) {
    // The saved answers let later merges with loading 1, and the cancellable lists, recognise
    // orders sent before the save. An empty saved list leaves what the position already holds.
    if (!image.stockKeeps[s].empty()) p.side[s].stockAnsKeeps = image.stockKeeps[s];
    if (!image.optKeeps[s].empty()) p.side[s].optAnsKeeps = image.optKeeps[s];
  }
}
