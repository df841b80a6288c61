// The risk alert window's rules.
#include "KrRiskNoticeCore.h"

#include <algorithm>
#include <cstring>

#include "KrCivilDate.h"

namespace krrisk {

// Turns option basic records, account positions and exercise assignments into alert rows, then
// picks the rows to show by kind. Rows from the basic records and from the account share one
// vector, and only the position mark tells them apart, so a position pass can replace its own rows
// and leave the rest. Account rows find their contract through an index of array positions, so the
// index and the record array must come from the same load. Separate helpers choose the underlyings
// to subscribe, whose snapshots feed the moneyness test, and lay out the assignment request.
const char* const kTextSuspended = "停牌";
const char* const kTextNearExpiry = "距离到期日小于等于10";
const char* const kTextAdjusted = "最近10天内调整（除权、除息）过的合约";
const char* const kTextDelisted = "当日摘牌的期权合约";
const char* const kTextListed = "当日加挂合约";
const char* const kTextShortExpiry = "义务仓合约到期";
const char* const kTextLongExpiry = "权利仓合约到期";
const char* const kTextLongInMoney = "实值权利仓合约到期";
const char* const kTextAssigned = "义务仓合约权指派通知";

namespace {

const int kStatusAt = 212;  // the status characters: 213 suspended, 214 near expiry, 215 adjusted, 216 listing

// Takes the byte offset within the whole record, not an array index: 214 reads arrcStatus[2]. The
// range is not checked.
char Status(const KRMD_struOptionBasicInfo& info, int byte) { return info.arrcStatus[byte - kStatusAt]; }

// The source may fill its field without a terminator. The result always ends in zero, so 16 filled
// bytes copied to a 16-byte field give 15 characters. dstSize must be at least 1.
void CopyText(char* dst, size_t dstSize, const char* src, size_t srcSize) {
  std::memset(dst, 0, dstSize);
  const size_t n = strnlen(src, srcSize);
  std::memcpy(dst, src, std::min(n, dstSize - 1));
}

void SetText(KrRiskAlertRow& row, const char* text) { CopyText(row.szText, sizeof row.szText, text, 64); }

// Stops at the first zero or at 16 characters, so padded and full-width fields give equal keys.
// Building and searching the index must both use it.
std::string Key(const char* contract) { return std::string(contract, strnlen(contract, 16)); }

KrRiskAlertRow WithText(const KRMD_struOptionBasicInfo& info, int today, const char* text) {
  KrRiskAlertRow row = AlertFrom(info, today);
  SetText(row, text);
  return row;
}

// The alert of one position against one record within 10 days of expiry; false when the kind gives none.
bool PositionAlert(const CKROptionAnsFun0302& p, const KRMD_struOptionBasicInfo& info, const MoneyFn& money,
                   int today, KrRiskAlertRow* out) {
  // The record's own status character decides nearness to expiry; the computed nRemainDays plays
  // no part.
  if (Status(info, 214) != '1') return false;
  const char* text = nullptr;
  // money is asked only for long positions. An empty function, or an answer of 0 or -1, gives the
  // plain long text.
  if (p.cPositionSide == '1')
    text = kTextShortExpiry;
  else if (p.cPositionSide == '0')
    text = money && money(info) == 1 ? kTextLongInMoney : kTextLongExpiry;
  else
    return false;
  *out = WithText(info, today, text);
  out->nPosition = 1;
  return true;
}

}  // namespace

// From 20240228 to 20240301 is 2 days, the leap day included. A result of 0 can mean today or an
// unusable date, so callers cannot tell these apart.
int RemainDays(int date, int today) {
  if (date <= 0) return 0;
  int64_t d = 0, t = 0;
  if (!KrCivilDate(date, d) || !KrCivilDate(today, t)) return 0;
  return static_cast<int>(d - t);
}

KrRiskAlertRow AlertFrom(const KRMD_struOptionBasicInfo& info, int today) {
  KrRiskAlertRow row;
  // Clears the reserved bytes and the marks as well; callers then set just the mark that belongs
  // to their alert.
  std::memset(&row, 0, sizeof row);
  CopyText(row.szTradeCode, sizeof row.szTradeCode, info.szTradeCode, sizeof info.szTradeCode);
  CopyText(row.szContractNo, sizeof row.szContractNo, info.szOptionCode, sizeof info.szOptionCode);
  // The short name: its first 24 characters (the record's field is 24 bytes wide).
  std::memcpy(row.szName, info.szContractName, strnlen(info.szContractName, sizeof info.szContractName));
  // Stores the characters '0' and '1', not numbers, so a record that is neither call nor put stays
  // distinct with a zero value.
  row.nCallPut = info.cCallOrPut == 'C' ? '0' : info.cCallOrPut == 'P' ? '1' : 0;
  row.nDeliveryDate = info.nDate4;
  row.nExpireDate = info.nExpireDate;
  // Counts to the exercise date, which the row itself does not hold; the delivery and expiry dates
  // beside it may differ from it.
  row.nRemainDays = RemainDays(info.nExerciseDate, today);
  row.nStrike = info.nExercisePrice;
  return row;
}

// Each condition adds its own row with a single mark, so a suspended, near-expiry record listed
// today gives three rows. Delisted and listed share one status character, which limits a record to
// four rows. A null array gives an empty result.
std::vector<KrRiskAlertRow> BuildBasicAlerts(const KRMD_struOptionBasicInfo* infos, int count, int today) {
  std::vector<KrRiskAlertRow> out;
  for (int i = 0; infos && i < count; ++i) {
    const KRMD_struOptionBasicInfo& info = infos[i];
    if (Status(info, 213) == '1') {
      out.push_back(WithText(info, today, kTextSuspended));
      out.back().nSuspended = 1;
    }
    if (Status(info, 214) == '1') {
      out.push_back(WithText(info, today, kTextNearExpiry));
      out.back().nNearExpiry = 1;
    }
    if (Status(info, 215) == '1') {
      out.push_back(WithText(info, today, kTextAdjusted));
      out.back().nAdjusted = 1;
    }
    if (Status(info, 216) == 'D') {
      out.push_back(WithText(info, today, kTextDelisted));
      out.back().cListing = 'D';
    }
    if (Status(info, 216) == 'A') {
      out.push_back(WithText(info, today, kTextListed));
      out.back().cListing = 'A';
    }
  }
  return out;
}

// Positions are pushed in ascending order, which makes the indexed lookup yield rows in the same
// order as the full scan.
BasicIndex IndexBasics(const KRMD_struOptionBasicInfo* infos, int count) {
  BasicIndex index;
  for (int i = 0; infos && i < count; ++i) index[Key(infos[i].szOptionCode)].push_back(i);
  return index;
}

int IsInTheMoney(const KRMD_struOptionBasicInfo& info, const CKRDCM_struStockMarketData* snapshot) {
  if (!snapshot) return -1;
  // With a last price of 0 and a previous close of 24800, the comparison uses 24800.
  const int32_t last = snapshot->nLastPrice > 0 ? snapshot->nLastPrice : snapshot->nPreClose;
  if (last <= 0) return -1;  // a snapshot without any price says nothing either
  // The cast comes after the check for a positive price, since a negative value would turn into a
  // huge unsigned one. With a strike of 25000 and a price of 26000 a call gives 1 and a put 0;
  // equal values give 0 for both.
  const uint32_t price = static_cast<uint32_t>(last);
  if (info.cCallOrPut == 'C') return info.nExercisePrice < price ? 1 : 0;
  if (info.cCallOrPut == 'P') return info.nExercisePrice > price ? 1 : 0;
  return 0;
}

void RemovePositionAlerts(std::vector<KrRiskAlertRow>& alerts) {
  alerts.erase(std::remove_if(alerts.begin(), alerts.end(), [](const KrRiskAlertRow& r) { return r.nPosition == 1; }),
               alerts.end());
}

// Only appends, so calling it again without first removing the position rows would duplicate them.
// A position whose contract has no basic record gives no row.
void AddPositionAlerts(std::vector<KrRiskAlertRow>& alerts, const CKROptionAnsFun0302* positions, int count,
                       const KRMD_struOptionBasicInfo* infos, const BasicIndex& index, const MoneyFn& money,
                       int today) {
  for (int i = 0; positions && infos && i < count; ++i) {
    const auto it = index.find(Key(positions[i].szContractCode));
    if (it == index.end()) continue;
    KrRiskAlertRow row;
    for (int r : it->second)
      if (PositionAlert(positions[i], infos[r], money, today, &row)) alerts.push_back(row);
  }
}

void AddPositionAlertsScan(std::vector<KrRiskAlertRow>& alerts, const CKROptionAnsFun0302* positions, int count,
                           const KRMD_struOptionBasicInfo* infos, int infoCount, const MoneyFn& money, int today) {
  KrRiskAlertRow row;
  for (int i = 0; positions && infos && i < count; ++i)
    for (int r = 0; r < infoCount; ++r)
      if (std::strncmp(positions[i].szContractCode, infos[r].szOptionCode, 16) == 0 &&
          PositionAlert(positions[i], infos[r], money, today, &row))
        alerts.push_back(row);
}

void AddAssignmentAlerts(std::vector<KrRiskAlertRow>& alerts, const CKROptionAnsFun0308* rows, int count,
                         const KRMD_struOptionBasicInfo* infos, const BasicIndex& index, int today) {
  for (int i = 0; rows && infos && i < count; ++i) {
    // Unlike the position alerts, an assignment is reported whatever the contract's near-expiry
    // status.
    if (rows[i].cPositionSide != '1') continue;
    const auto it = index.find(Key(rows[i].szContractCode));
    if (it == index.end()) continue;
    for (int r : it->second) {
      alerts.push_back(WithText(infos[r], today, kTextAssigned));
      alerts.back().nPosition = 1;
    }
  }
}

void RebuildPositionAlerts(std::vector<KrRiskAlertRow>& alerts, const CKROptionAnsFun0302* positions, int count,
                           const std::vector<CKROptionAnsFun0308>& assignments, const KRMD_struOptionBasicInfo* infos,
                           const BasicIndex& index, const MoneyFn& money, int today) {
  // Removal must come first: both following steps set the same mark, so removing later would
  // delete the new rows too.
  RemovePositionAlerts(alerts);
  AddPositionAlerts(alerts, positions, count, infos, index, money, today);
  AddAssignmentAlerts(alerts, assignments.data(), static_cast<int>(assignments.size()), infos, index, today);
}

std::vector<KrRiskAlertRow> SelectKind(const std::vector<KrRiskAlertRow>& alerts, int kind) {
  std::vector<KrRiskAlertRow> out;
  for (const KrRiskAlertRow& r : alerts) {
    const char* text = nullptr;
    bool take = false;
    switch (kind) {
      // Takes basic and position rows alike, as long as they carry a text.
      case kAll: take = r.szText[0] != 0; break;
      case kNearExpiry: take = r.nNearExpiry != 0, text = kTextNearExpiry; break;
      case kAdjusted: take = r.nAdjusted != 0, text = kTextAdjusted; break;
      case kSuspended: take = r.nSuspended != 0, text = kTextSuspended; break;
      case kListed: take = r.cListing == 'A', text = kTextListed; break;
      case kDelisted: take = r.cListing == 'D', text = kTextDelisted; break;
      // Leaves text null because several different texts share this mark, and each row must keep
      // its own.
      case kPositions: take = r.nPosition == 1; break;
      default: break;
    }
    if (!take) continue;
    out.push_back(r);
    // Writes to the copy in the result; the stored alerts stay unchanged.
    if (text) SetText(out.back(), text);
  }
  return out;
}

std::vector<CKRDCM_struStockMarketCode> UnderlyingCodes(const CKROptionAnsFun0302* positions, int count,
                                                        const CKRDCM_struOptionMarketCode* codes, int codeCount) {
  std::vector<CKRDCM_struStockMarketCode> out;
  std::vector<std::string> seen;
  for (int i = 0; positions && i < count; ++i) {
    const std::string u(positions[i].szSecCode, strnlen(positions[i].szSecCode, sizeof positions[i].szSecCode));
    if (std::find(seen.begin(), seen.end(), u) != seen.end()) continue;
    seen.push_back(u);
    const CKROptionAnsFun0302& p = positions[i];  // the first position of that underlying
    if (p.szTradeCode[0] == 0) continue;
    CKRDCM_struStockMarketCode rec;
    std::memset(&rec, 0, sizeof rec);
    // The record was zeroed first, so a code shorter than 8 characters stays padded with zeros.
    std::memcpy(rec.szCode, u.data(), std::min<size_t>(u.size(), 8));
    // The first code record with the same trade code decides the market: 6 becomes 1, any other
    // becomes 0. Without a match the market stays 0. The comparison is limited to the shorter of
    // the two fields.
    for (int c = 0; codes && c < codeCount; ++c)
      if (std::strncmp(codes[c].szTradeCode, p.szTradeCode, std::min(sizeof p.szTradeCode, sizeof codes[c].szTradeCode)) ==
          0) {
        rec.nMarket = codes[c].nMarket == 6 ? 1 : 0;
        break;
      }
    out.push_back(rec);
  }
  return out;
}

// The first match in subscription order wins, and characters after the sixth are ignored. On
// false, out is left untouched, so the caller must check the result before reading it.
bool FindUnderlying(const std::vector<CKRDCM_struStockMarketCode>& subscribed, const KRMD_struOptionBasicInfo& info,
                    CKRDCM_struStockMarketCode* out) {
  for (const CKRDCM_struStockMarketCode& s : subscribed)
    if (std::strncmp(s.szCode, info.szUnderlyingCode, 6) == 0) {
      std::memset(out, 0, sizeof *out);
      std::memcpy(out->szCode, s.szCode, 16);
      out->nMarket = s.nMarket;
      return true;
    }
  return false;
}

std::vector<char> AssignmentRequest(const char* login220, const char* holderRow) {
  // Starts zeroed, so a null login block or shareholder row simply leaves its part zero. The
  // request is filled in place through r, which stays valid only while row is not resized.
  std::vector<char> row(sizeof(CKROptionReqFun0302), 0);
  CKROptionReqFun0302* r = reinterpret_cast<CKROptionReqFun0302*>(row.data());
  if (login220) std::memcpy(r->Common, login220, sizeof r->Common);
  // The shareholder row must be readable from byte 44 for the full width of the account field,
  // since the copy does not stop at a zero.
  if (holderRow) std::memcpy(r->szHolderAccount, holderRow + 44, sizeof r->szHolderAccount);
  r->nQueryMode = 0;
  return row;
}

}  // namespace krrisk
