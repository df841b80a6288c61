// The lock and unlock window's rules without windows.
#include "KrCoverLockCore.h"

#include "KrOrderBoxRules.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace krcover {

namespace {

// Zeroes the whole field, then copies at most N - 1 bytes, so the text ends in a zero and no old
// bytes stay behind it. 20 characters put into a 16-byte field keep the first 15.
template <size_t N>
void Put(char (&dst)[N], const std::string& src) {
  std::memset(dst, 0, N);
  std::memcpy(dst, src.data(), src.size() < N - 1 ? src.size() : N - 1);
}

// Reads the source through Text, so a field filled to its last byte, without a zero, is read no
// further than srcSize.
template <size_t N>
void PutField(char (&dst)[N], const char* src, size_t srcSize) {
  Put(dst, Text(src, srcSize));
}

// Copies the bytes because the rows lie back to back at odd sizes: the market of the second
// shareholder row is at 119 + 40 = 159, no aligned offset for an int.
int32_t IntAt(const char* p, size_t at) {
  int32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}

// The -1 of ChooseHolderRows becomes null here, so callers test the pointer and not the index.
const char* HolderRow(const Accounts& acc, int index) {
  return index >= 0 && index < acc.holderCount ? acc.holders + static_cast<size_t>(index) * kHolderRowSize : nullptr;
}

// The fields both requests share, at their own offsets.
struct Target {
  char* common;
  // Read before it is written: the caller's market decides which shareholder rows are used.
  int32_t* market;
  // Pointers to whole arrays keep the field size in the type, from which PutField takes its limit.
  char (*holder)[16];
  char (*seat)[32];
  char (*peerFund)[16];
  char (*peerHolder)[16];
  char (*peerSeat)[32];
};

// Writes only the fields it finds a source for. The counterpart fields stay as the caller left
// them when there is no source, so the record must be zeroed beforehand.
bool Fill(const Target& t, const Accounts& acc) {
  if (acc.login && acc.loginCount > 0)
    std::memcpy(t.common, acc.login, kCommonSize);
  else
    std::memset(t.common, 0, kCommonSize);
  int32_t market;
  std::memcpy(&market, t.market, 4);
  const HolderChoice c = ChooseHolderRows(acc.holders, acc.holderCount, market);
  const char* own = HolderRow(acc, c.own);
  const char* peer = HolderRow(acc, c.counterpart);
  // Market 12 goes on without a counterpart row, market 11 does not. The common block is already
  // written here, so a refused record still carries it.
  if (!own || (market == 11 && !peer)) return false;
  // Must follow the copy of the login block, whose first 40 bytes it replaces. The text at 24 is
  // then the shareholder row's, and SentLine prints that one.
  std::memcpy(t.common, own, 40);  // the three texts of 8, 16 and 16 bytes
  std::memcpy(t.market, own + 40, 4);
  PutField(*t.holder, own + 44, 16);
  PutField(*t.seat, own + 84, 32);
  // The first match wins. For the second login row the int is at 244 + 216 = 460 and the fund
  // account at 244 + 24 = 268.
  for (int i = 0; acc.login && i < acc.loginCount; ++i) {
    const char* row = acc.login + static_cast<size_t>(i) * kLoginRowSize;
    if (IntAt(row, 216) == 2) {
      PutField(*t.peerFund, row + 24, 16);
      break;
    }
  }
  if (peer) {
    PutField(*t.peerHolder, peer + 44, 16);
    PutField(*t.peerSeat, peer + 84, 32);
  }
  return true;
}

}  // namespace

const char kNotWholeText[] = "委托数量必须为整数,请重新输入！";

// strnlen bounds the read for fields without a closing zero; a null field gives an empty text.
std::string Text(const char* field, size_t size) { return field ? std::string(field, strnlen(field, size)) : ""; }

// compare takes what is there when the code is shorter than the prefix, so "15" or an empty code
// matches nothing and gives 12.
int MarketOfCode(const std::string& code) {
  return code.compare(0, 3, "159") == 0 || code.compare(0, 2, "00") == 0 || code.compare(0, 2, "30") == 0 ? 11 : 12;
}

const char* CheckLock(const std::string& code, const std::string& quantityText, bool hasServer, int64_t* quantity) {
  // Cleared first, so the early refusals leave 0 and not the caller's old value.
  if (quantity) *quantity = 0;
  if (code.empty()) return "委托品种不能为空！";
  // Counts characters, not value: "000000001" is refused although it reads as 1. The bound also
  // keeps the number within eight digits before it is parsed.
  if (quantityText.size() > 8) return "委托数量不能超过99999999";
  // Whole shares as typed: "1.5", "1,000" or "-1" is refused, never read as another number.
  const long long q = KrOrderQuantity(quantityText.c_str());
  if (q < 0) return kNotWholeText;
  // Stored before the last two checks, so "1000" without a server returns its message and still
  // hands back 1000.
  if (quantity) *quantity = q;
  if (q == 0) return "委托数量不能为0！";
  if (!hasServer) return "无法获取到对应的期权账号信息！";
  return nullptr;
}

HolderChoice ChooseHolderRows(const char* holders, int count, int market) {
  HolderChoice c;
  // Other markets have no counterpart; the -1 is tested in the loop so that a row whose market
  // field holds -1 is not taken for one.
  const int counterpart = market == 12 ? 2 : market == 11 ? 1 : -1;
  for (int i = 0; holders && i < count; ++i) {
    const int m = IntAt(holders + static_cast<size_t>(i) * kHolderRowSize, 40);
    // Only the first row of a market counts; later rows of the same market are passed over.
    if (c.own < 0 && m == market) c.own = i;
    if (c.counterpart < 0 && counterpart >= 0 && m == counterpart) c.counterpart = i;
  }
  return c;
}

bool FillAccountFields(CKROptionReqFun0204& row, const Accounts& acc) {
  // The order must follow Target's members. The own and counterpart accounts have the same type,
  // as do the two seats, so a swap would compile and fill the wrong field.
  Target t{row.Common, &row.nMarket, &row.szHolderAccount, &row.szSeat, &row.szPeerFundAccount,
           &row.szPeerHolderAccount, &row.szPeerSeat};
  return Fill(t, acc);
}

bool FillAccountFields(CKROptionReqFun0203& row, const Accounts& acc, const std::string& batchNo) {
  Target t{row.Common, &row.nMarket, &row.szHolderAccount, &row.szSeat, &row.szPeerFundAccount,
           &row.szPeerHolderAccount, &row.szPeerSeat};
  const bool ok = Fill(t, acc);
  // A refused record gets no batch number; after LockRequest's zeroing the field is then empty.
  if (ok) Put(row.szBatchNo, batchNo);
  return ok;
}

bool TransferableRequest(CKROptionReqFun0204& row, const Accounts& acc, const std::string& code, int mode,
                         const std::string& contract) {
  std::memset(&row, 0, sizeof row);
  // Has to precede FillAccountFields, which picks the shareholder rows by this market.
  row.nMarket = MarketOfCode(code);
  const bool ok = FillAccountFields(row, acc);
  // Type, code and contract are set even when the account fields failed, so a record that looks
  // filled proves nothing: the return value decides.
  row.nTradeType = TradeTypeOf(mode);
  Put(row.szSecCode, code.substr(0, 16));
  Put(row.szContractCode, contract);
  return ok;
}

bool LockRequest(CKROptionReqFun0203& row, const Accounts& acc, const std::string& code, int mode, int64_t quantity,
                 const std::string& contract, const std::string& batchNo) {
  std::memset(&row, 0, sizeof row);
  row.llQuantity = quantity;
  row.nMarket = MarketOfCode(code);
  const bool ok = FillAccountFields(row, acc, batchNo);
  row.nTradeType = TradeTypeOf(mode);
  // At most 8 characters of the code go into a lock or unlock, against 16 in the transferable
  // query.
  Put(row.szSecCode, code.substr(0, 8));
  Put(row.szContractCode, contract);
  return ok;
}

CKRStockReqFun0302 CoveredQuery(const Accounts& acc) {
  CKRStockReqFun0302 r;
  std::memset(&r, 0, sizeof r);
  // The login block is taken as it is, without the shareholder row's texts laid over it as Fill
  // does.
  if (acc.login && acc.loginCount > 0) std::memcpy(r.Common, acc.login, kCommonSize);
  r.nQueryMode = 0;
  r.nMarket = 12;
  const int own = ChooseHolderRows(acc.holders, acc.holderCount, 12).own;
  // Without a market-12 row the account stays empty and the query is still returned; the caller
  // gets no failure sign.
  if (const char* h = HolderRow(acc, own)) PutField(r.szHolderAccount, h + 44, 16);
  return r;
}

CKROptionReqFun0504 UnlockableQuery(const Accounts& acc) {
  CKROptionReqFun0504 r;
  std::memset(&r, 0, sizeof r);
  if (acc.login && acc.loginCount > 0) std::memcpy(r.Common, acc.login, kCommonSize);
  r.nMarket = 12;
  r.nQueryMode = 0;
  r.nQueryType = kTradeUnlock;
  const int own = ChooseHolderRows(acc.holders, acc.holderCount, 12).own;
  if (const char* h = HolderRow(acc, own)) PutField(r.szShareholderAccount, h + 44, 16);
  return r;
}

namespace {
std::string CodeOf(const CKROptionAnsFun0307& r) { return Text(r.szSecurityCode, sizeof r.szSecurityCode); }

// The pointer goes into the vector, so it must not be used after an Append, which may move the
// rows.
CKROptionAnsFun0307* Find(PaneRows& pane, const std::string& code) {
  for (CKROptionAnsFun0307& r : pane.rows)
    if (CodeOf(r) == code) return &r;
  return nullptr;
}

// The 11th row lifts the capacity from 10 to 20. It does not shrink when MergeRows drops rows. The
// row passed in must not be an element of pane.rows, since reserve may move those.
void Append(PaneRows& pane, const CKROptionAnsFun0307& row) {
  if (static_cast<int>(pane.rows.size()) >= pane.capacity) {
    pane.capacity += kGrowRows;
    pane.rows.reserve(static_cast<size_t>(pane.capacity));
  }
  pane.rows.push_back(row);
}
}  // namespace

void MergeRows(PaneRows& pane, int funNo, const void* rows, int count) {
  if (funNo != kFunCovered && funNo != kFunUnlockable) return;
  // A missing or negative answer counts as an empty one and still runs the steps below, so stale
  // quantities are cleared.
  if (!rows || count < 0) count = 0;
  const bool covered = funNo == kFunCovered;
  // Only the rows that still hold a quantity of the other query stay; this query's quantity starts at 0.
  std::vector<CKROptionAnsFun0307> kept;
  for (CKROptionAnsFun0307 r : pane.rows) {
    // In the pane llLockableQty belongs to 140307 and llCoveredLockedQty holds the unlockable
    // quantity of 140504.
    const int64_t other = covered ? r.llCoveredLockedQty : r.llLockableQty;
    if (other <= 0) continue;
    if (covered)
      r.llLockableQty = 0;
    else
      r.llCoveredLockedQty = 0;
    kept.push_back(r);
  }
  pane.rows.swap(kept);
  for (int i = 0; i < count; ++i) {
    if (covered) {
      CKROptionAnsFun0307 n;
      std::memcpy(&n, static_cast<const char*>(rows) + static_cast<size_t>(i) * sizeof n, sizeof n);
      // Held rows take only the new quantity and keep their other fields. A code that comes twice
      // in one answer finds its first row here, so the last quantity wins.
      if (CKROptionAnsFun0307* held = Find(pane, CodeOf(n))) {
        held->llLockableQty = n.llLockableQty;
      } else {
        // The 140307 row brings its own figure in this field; it is cleared because the pane's
        // value comes from 140504 alone.
        n.llCoveredLockedQty = 0;
        Append(pane, n);
      }
    } else {
      CKROptionAnsFun0504 n;
      std::memcpy(&n, static_cast<const char*>(rows) + static_cast<size_t>(i) * sizeof n, sizeof n);
      const std::string code = Text(n.szSecurityCode, sizeof n.szSecurityCode);
      if (CKROptionAnsFun0307* held = Find(pane, code)) {
        held->llCoveredLockedQty = n.llTransferableQty;
      } else {
        CKROptionAnsFun0307 r;
        // The 112-byte row has another layout, so its fields are carried over one by one and those
        // without a source stay zero.
        std::memset(&r, 0, sizeof r);
        PutField(r.szAccountText2, n.szAccountText2, sizeof n.szAccountText2);
        PutField(r.szFundAccount, n.szFundAccount, sizeof n.szFundAccount);
        r.nMarket = n.nMarket;
        PutField(r.szShareholderAccount, n.szShareholderAccount, sizeof n.szShareholderAccount);
        std::memcpy(r.szSecurityCode, n.szSecurityCode, sizeof r.szSecurityCode);
        PutField(r.szSecurityName, n.szSecurityName, sizeof n.szSecurityName);
        r.llCoveredLockedQty = n.llTransferableQty;
        r.llLockableQty = 0;
        Append(pane, r);
      }
    }
  }
  // Needed after the merge because an answer row with quantity 0 may have been appended or may
  // have set a held row to 0.
  std::vector<CKROptionAnsFun0307> left;
  for (const CKROptionAnsFun0307& r : pane.rows)
    if (r.llLockableQty != 0 || r.llCoveredLockedQty != 0) left.push_back(r);
  pane.rows.swap(left);
}

std::string SentLine(int mode, bool sent, const CKROptionReqFun0203& row) {
  const char* head = mode == kModeUnlock ? (sent ? "解锁数据已发送" : "解锁请求失败") : (sent ? "锁定数据已发送" : "锁定请求发送失败");
  char text[512];
  // snprintf cuts the line at 511 bytes. The fund account is read from offset 24 of the common
  // block.
  std::snprintf(text, sizeof text, "%s,%s_%s,品种:%s,现货账号:%s,%" PRId64 ",", head,
                Text(row.Common + 24, 16).c_str(), Text(row.szHolderAccount, sizeof row.szHolderAccount).c_str(),
                Text(row.szSecCode, sizeof row.szSecCode).c_str(),
                Text(row.szPeerFundAccount, sizeof row.szPeerFundAccount).c_str(), row.llQuantity);
  return text;
}

std::string AnswerText(const CKROptionAnsFun0203& row) {
  char text[512];
  const std::string code = Text(row.szSecCode, sizeof row.szSecCode), order = Text(row.szOrderNo, sizeof row.szOrderNo);
  // Any trade type other than 33 gets the unlock text. The two formats differ by a space before
  // the quantity, and the tests compare it exactly.
  if (row.nTradeType == kTradeLock)
    std::snprintf(text, sizeof text, "锁定品种:%s,%" PRId64 ", 委托已发送,合同号:%s", code.c_str(), row.llQuantity,
                  order.c_str());
  else
    std::snprintf(text, sizeof text, "解锁品种:%s, %" PRId64 ", 委托已发送,合同号:%s", code.c_str(), row.llQuantity,
                  order.c_str());
  return text;
}

std::string FailLine(const std::string& contract, const std::string& message) {
  return "委托失败,合约编码:" + contract + "," + message + " ";
}

}  // namespace krcover
