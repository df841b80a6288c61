// The market-data center's request-served sets from the market model: the ETF list version (1030) and
// the ETF list with its creation baskets (1031), the option basic information (1032) and the option
// statistics (1310).
//
// The ETFs are the underlyings of the option chains; each one's basket is made of the model's plain stocks
// (the first ETF the first two, the next one stock more, and so on). A published list moves the version
// by one and changes every ETF's cash figures and basket quantities. A basket file replaces that list: its
// records and rows are served as written (trading days of 0 are the peer's), and publishing moves only the
// version.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "KrHeads.h"
#include "KrPeerMarket.h"
#include "PeerCore.h"
#include "PeerInternal.h"
#include "ToolBox.h"

namespace {

// What the ETF answers depend on besides the market. PeerEtfOfCreationCode takes mx inside the
// broker's lock, and ServeEtf lets mx go before taking that lock; the broker's lock must therefore
// never be taken while mx is held.
struct EtfState {
  std::mutex mx;
  int revision = 0;  // lists published since the last reset; the version is revision + 1
  int shape = KR_PEER_ETF_WHOLE;
};

EtfState& Etf() {
  static EtfState* s = new EtfState();
  return *s;
}

void InfoText(char* dst, size_t size, const std::string& src) {
  std::memset(dst, 0, size);
  std::memcpy(dst, src.data(), std::min(size - 1, src.size()));
}

// The int rows of request group g (groups follow one another in the frame), within the frame.
std::vector<int32_t> IntRows(const KR_struMarketFrameHead& req, const char* frame, int len, int g) {
  std::vector<int32_t> out;
  if (g >= req.nItemGroups || g >= 5) return out;
  int64_t at = sizeof req;
  for (int i = 0; i < g; ++i) at += int64_t(std::max(req.nItemCount[i], 0)) * std::max(req.nItemSize[i], 0);
  const int64_t size = req.nItemSize[g];
  // Only the first int of each row is used, so wider rows work too. Unlike GroupRows, this keeps
  // the rows that fit when the count claims more; a row size under 4 or a negative count gives
  // none.
  for (int64_t r = 0; size >= 4 && r < req.nItemCount[g] && at + (r + 1) * size <= len; ++r)
    out.push_back(KR_ReadInt32At(frame, size_t(at + r * size)));
  return out;
}

// ---- ETF list -------------------------------------------------------------------------------------
struct EtfList {
  // Parallel to ints: ints[k] is how many basket rows record k owns. The baskets themselves are
  // one run in record order, so an ETF's rows start after the sum of the counts before it.
  std::vector<KRMD_struETFInfo> records;
  std::vector<int32_t> ints;
  std::vector<KRMD_struETFBasket> baskets;
};

// Funds by their codes: Shanghai's 5xxxxx, Shenzhen's 15xxxx and 16xxxx.
bool IsFundCode(const std::string& code) {
  // 510050 matches by its first digit and 159915 by its first two; 000001 is no fund.
  return code[0] == '5' || code.compare(0, 2, "15") == 0 || code.compare(0, 2, "16") == 0;
}

// The peer's trading day (the configured one, else today) and the weekday before it, yyyymmdd.
int PeerTradingDay(const KR_PeerCore& c) {
  int date = c.cfg.tradingDate;
  if (date <= 0) KRComBaseTool_GetDateMillTime(&date, nullptr);
  return date;
}
// A Monday gives the Friday before. Only weekends are skipped, not holidays.
int WeekdayBefore(int day) {
  SYSTEMTIME t = {};
  t.wYear = WORD(day / 10000);
  t.wMonth = WORD(day / 100 % 100);
  t.wDay = WORD(day % 100);
  FILETIME f;
  // A day that is no calendar date falls back to the number before it.
  if (!SystemTimeToFileTime(&t, &f)) return day - 1;
  ULARGE_INTEGER u;
  u.LowPart = f.dwLowDateTime;
  u.HighPart = f.dwHighDateTime;
  // FILETIME counts steps of 100 ns: 86400 seconds times 10,000,000. Stepping back in this unit
  // takes care of month and year ends.
  const unsigned long long dayTicks = 864000000000ull;
  // At least one day is taken off before the weekday is tested, so a weekday never returns itself.
  // 0 is Sunday and 6 Saturday.
  do {
    u.QuadPart -= dayTicks;
    f.dwLowDateTime = u.LowPart;
    f.dwHighDateTime = u.HighPart;
    if (!FileTimeToSystemTime(&f, &t)) return day - 1;
  } while (t.wDayOfWeek == 0 || t.wDayOfWeek == 6);
  return t.wYear * 10000 + t.wMonth * 100 + t.wDay;
}

// The list of a basket file; days of 0 are the peer's trading day and the weekday before it.
EtfList FileEtfList(KR_PeerCore& c, const krpeer::KrPeerBasketList& file, int shape) {
  EtfList list;
  const int today = PeerTradingDay(c);
  for (size_t k = 0; k < file.etfs.size(); ++k) {
    KRMD_struETFInfo r = file.etfs[k].record;
    if (!r.nTradingDay) r.nTradingDay = today;
    // Must follow the line above, as it counts back from the trading day just filled in.
    if (!r.nPreTradingDay) r.nPreTradingDay = WeekdayBefore(r.nTradingDay);
    const size_t parts = file.etfs[k].rows.size();
    r.nBasketCount = int32_t(parts);
    // In this shape the last record alone claims two rows more than follow; ints and the rows
    // themselves keep the true number.
    if (shape == KR_PEER_ETF_COUNT_PAST_ROWS && k + 1 == file.etfs.size()) r.nBasketCount += 2;
    list.records.push_back(r);
    list.ints.push_back(int32_t(parts));
    // The rows are left out, but both counts above still announce them.
    if (shape == KR_PEER_ETF_NO_BASKETS) continue;
    for (const krpeer::KrPeerBasketStock& s : file.etfs[k].rows) list.baskets.push_back(s.row);
  }
  return list;
}

// The list from the books, the broker's lock held.
EtfList BuildEtfListHeld(KR_PeerCore& c, int revision, int shape) {
  // A basket file takes precedence over the market, and revision then has no effect on the
  // content. The caller must hold the broker's lock, because the lists below keep pointers to the
  // market's instruments.
  if (c.broker.etfFile) return FileEtfList(c, *c.broker.etfFile, shape);
  EtfList list;
  const CKR_PeerMarket& m = c.broker.market;
  std::vector<std::string> etfs;
  std::vector<const PeerInstrument*> stocks;
  for (const PeerInstrument& s : m.Instruments()) {
    if (s.kind == KR_INSTR_OPTION && std::find(etfs.begin(), etfs.end(), s.underlying) == etfs.end())
      etfs.push_back(s.underlying);
    if (s.kind == KR_INSTR_STOCK && !IsFundCode(s.code)) stocks.push_back(&s);
  }
  for (size_t k = 0; k < etfs.size(); ++k) {
    const PeerInstrument* fund = m.Find(etfs[k]);
    // The first ETF takes 2 stocks and the second 3, limited by what the market has: with 3
    // stocks, the third ETF gets 3 instead of 4.
    const size_t parts = std::min(stocks.size(), k + 2);
    KRMD_struETFInfo r;
    std::memset(&r, 0, sizeof r);
    r.cFirst = '1';
    InfoText(r.szETFCode, sizeof r.szETFCode, etfs[k]);
    // The fund's market number (0 Shenzhen, 1 Shanghai) and its creation/redemption code: Shanghai's funds
    // create under the next code (510050 under 510051), Shenzhen's under their own.
    const bool shanghai = etfs[k].compare(0, 1, "5") == 0;
    r.nValue = shanghai ? 1 : 0;
    std::string creation = etfs[k];
    // Only the last digit is raised, without a carry, so a code ending in 9 is kept.
    if (shanghai && !creation.empty() && creation.back() >= '0' && creation.back() < '9') creation.back()++;
    InfoText(r.szText2, sizeof r.szText2, creation);
    r.cPublishIOPV = '1';
    r.cCreationOpen = '1';
    r.cChar = '1';
    r.nTradingDay = PeerTradingDay(c);
    r.nPreTradingDay = WeekdayBefore(r.nTradingDay);
    r.nCreationUnit = 900000;
    r.dMaxCashRatio = 0.5;
    // Both figures move by 10 per published list and by 1 per ETF: at revision 2 the second ETF
    // has 1021 and 2021.
    r.dEstimatedCash = 1000.0 + 10.0 * revision + double(k);
    r.dCashComponent = 2000.0 + 10.0 * revision + double(k);
    // Market prices are in 1/10000: a previous close of 25000 gives a NAV of 2.5 and 2,250,000 for
    // a creation unit of 900000. A fund not in the market counts as 1.0.
    const double price = fund ? double(fund->prevClose) / 10000.0 : 1.0;
    r.dNAV = price;
    r.dUnitNAV = price * r.nCreationUnit;
    r.nBasketCount = int32_t(parts);
    if (shape == KR_PEER_ETF_COUNT_PAST_ROWS && k + 1 == etfs.size()) r.nBasketCount += 2;
    list.records.push_back(r);
    list.ints.push_back(int32_t(parts));
    for (size_t j = 0; j < parts && shape != KR_PEER_ETF_NO_BASKETS; ++j) {
      KRMD_struETFBasket b;
      std::memset(&b, 0, sizeof b);
      InfoText(b.szStockCode, sizeof b.szStockCode, stocks[j]->code);
      InfoText(b.szStockName, sizeof b.szStockName, stocks[j]->name);
      // At revision 0 the quantities are 1000, 2000 and so on; at revision 2 the second stock has
      // 2200.
      b.nQuantity = int32_t(1000 * (j + 1) + 100 * revision);
      b.cSubstituteFlag = '1';
      b.dSubstituteRate = 0.1;
      b.dSubstituteCash = 0;
      list.baskets.push_back(b);
    }
  }
  return list;
}

// For callers that do not hold the broker's lock. PeerEtfOfCreationCode uses BuildEtfListHeld
// directly, since std::mutex cannot be locked twice by one thread.
EtfList BuildEtfList(KR_PeerCore& c, int revision, int shape) {
  std::lock_guard<std::mutex> lock(c.broker.mx);
  return BuildEtfListHeld(c, revision, shape);
}

void ServeEtf(KR_PeerCore& c, __int64 connId, __int64 packId, int funNo) {
  int revision, shape;
  {
    // Both values are copied under one lock, so they come from the same publish, and the lock is
    // gone before the broker's is taken.
    EtfState& e = Etf();
    std::lock_guard<std::mutex> lock(e.mx);
    revision = e.revision;
    shape = e.shape;
  }
  if (funNo == 1030) {
    // An unpublished list has version 1, the same count that the publishing functions return.
    const int32_t version = revision + 1;
    KR_PeerSendMarketRows(connId, packId, funNo, &version, 1, sizeof version);
    return;
  }
  const EtfList list = BuildEtfList(c, revision, shape);
  const size_t b0 = list.records.size() * sizeof(KRMD_struETFInfo), b1 = list.ints.size() * 4,
               b2 = list.baskets.size() * sizeof(KRMD_struETFBasket);
  // The spare byte keeps the body from being empty when there are no ETFs. The head does not count
  // it.
  std::vector<char> body(b0 + b1 + b2 + 1);
  // The sizes are tested because an empty vector may hand out a null pointer, which memcpy does
  // not accept.
  if (b0) std::memcpy(body.data(), list.records.data(), b0);
  if (b1) std::memcpy(body.data() + b0, list.ints.data(), b1);
  if (b2) std::memcpy(body.data() + b0 + b1, list.baskets.data(), b2);
  KR_struMarketAnsFrameHead head;
  std::memset(&head, 0, sizeof head);
  head.nFunNo = funNo;
  head.nItemGroups = 3;
  head.nItemCount[0] = int(list.records.size());
  head.nItemSize[0] = sizeof(KRMD_struETFInfo);
  head.nItemCount[1] = int(list.ints.size());
  head.nItemSize[1] = 4;
  head.nItemCount[2] = int(list.baskets.size());
  head.nItemSize[2] = sizeof(KRMD_struETFBasket);
  KR_PeerSendMarket(connId, packId, head, body.data());
}

// ---- option basic information ---------------------------------------------------------------------
// What a test set on the contract: its status characters and exercise and delivery dates.
static void OptionStatusSet(const PeerInstrument& s, KRMD_struOptionBasicInfo& r) {
  // The test's characters start at index 1, so the first status character keeps its '0'. A date of
  // 0 means not set and keeps the value already there.
  std::memcpy(r.arrcStatus + 1, s.status, sizeof s.status);
  if (s.exerciseDate) r.nExerciseDate = s.exerciseDate;
  if (s.deliveryDate) r.nDate4 = s.deliveryDate;
}

// Builds one row with fixed order limits and everything else from the contract. The broker's lock
// must be held while it reads the market.
KRMD_struOptionBasicInfo BasicInfo(const CKR_PeerMarket& m, const PeerInstrument& s) {
  KRMD_struOptionBasicInfo r;
  std::memset(&r, 0, sizeof r);
  InfoText(r.szOptionCode, sizeof r.szOptionCode, s.code);
  InfoText(r.szTradeCode, sizeof r.szTradeCode, s.tradeCode);
  InfoText(r.szContractName, sizeof r.szContractName, s.name);
  InfoText(r.szUnderlyingCode, sizeof r.szUnderlyingCode, s.underlying);
  const PeerInstrument* u = m.Find(s.underlying);
  InfoText(r.szUnderlyingName, sizeof r.szUnderlyingName, u ? u->name : s.underlying);
  InfoText(r.szUnderlyingType, sizeof r.szUnderlyingType, s.kindText.empty() ? std::string("EBS") : s.kindText);
  r.cChar92 = 'E';
  r.cCallOrPut = s.callPut == '0' ? 'C' : 'P';
  r.iContractUnit = s.unit;
  r.nExercisePrice = uint32_t(s.strike);
  // Integer division drops the day and 1 is added, giving the first of the expiry month: an expiry
  // ending in 0326 becomes 0301.
  r.nDate1 = s.expireDate / 100 * 100 + 1;
  r.nDate2 = r.nDate1;
  r.nExerciseDate = s.expireDate;
  r.nDate4 = s.expireDate;
  r.nExpireDate = s.expireDate;
  // The twelfth character of the trade code; shorter codes get 'M'.
  r.cChar126 = s.tradeCode.size() > 11 ? s.tradeCode[11] : 'M';
  r.nRefPrice = uint32_t(s.prevClose);
  r.nChartRefPrice = uint32_t(s.prevClose);
  r.nHighLimitPrice = uint32_t(s.upper);
  r.nLowLimitPrice = uint32_t(s.lower);
  r.dAmount = m.OptionMargin(s);  // the margin per contract the broker charges a short
  r.iLimitOrderMinQty = 1;
  r.iLimitOrderMaxQty = 50;
  r.iMarketOrderMinQty = 1;
  r.iMarketOrderMaxQty = 10;
  std::memcpy(r.arrcStatus, "00000000", sizeof r.arrcStatus);
  // Comes last because it overwrites some of the status characters and dates filled in above.
  OptionStatusSet(s, r);
  return r;
}

void ServeBasicInfo(KR_PeerCore& c, __int64 connId, __int64 packId, const KR_struMarketFrameHead& req,
                    const char* frame, int len) {
  const std::vector<int32_t> numbers = IntRows(req, frame, len, 0);
  const std::set<int32_t> wanted(numbers.begin(), numbers.end());
  std::vector<KRMD_struOptionBasicInfo> rows;
  {
    std::lock_guard<std::mutex> lock(c.broker.mx);
    for (const PeerInstrument* s : c.broker.market.Options())
      if (wanted.empty() || wanted.count(s->contractNo)) rows.push_back(BasicInfo(c.broker.market, *s));
  }
  KR_PeerSendMarketRows(connId, packId, 1032, rows.data(), int(rows.size()), sizeof(KRMD_struOptionBasicInfo));
}

// ---- option statistics ----------------------------------------------------------------------------
// Item ids over a set of contracts: 0 the number of contracts, 1 calls, 2 puts, 3 the sum of last prices,
// 4 the sum of strikes; other ids 0.
int64_t Statistic(int id, const std::vector<const PeerInstrument*>& set) {
  // Prices and strikes are summed in 64 bits in the market's own scale, without division. An empty
  // set gives 0 for each id.
  int64_t v = 0;
  for (const PeerInstrument* s : set) {
    switch (id) {
      case 0:
        ++v;
        break;
      case 1:
        // The comparison adds 1 when it holds and 0 otherwise.
        v += s->callPut == '0';
        break;
      case 2:
        v += s->callPut != '0';
        break;
      case 3:
        v += s->last;
        break;
      case 4:
        v += s->strike;
        break;
      default:
        break;
    }
  }
  return v;
}

void ServeStatistics(KR_PeerCore& c, __int64 connId, __int64 packId, const KR_struMarketFrameHead& req,
                     const char* frame, int len) {
  const std::vector<int32_t> numbers = IntRows(req, frame, len, 0);
  const std::vector<int32_t> ids = IntRows(req, frame, len, 1);
  std::vector<int64_t> values;
  {
    std::lock_guard<std::mutex> lock(c.broker.mx);
    std::vector<const PeerInstrument*> set;
    for (const PeerInstrument* s : c.broker.market.Options())
      if (std::find(numbers.begin(), numbers.end(), s->contractNo) != numbers.end()) set.push_back(s);
    // One value per id, in the same order and with repeats kept, so a reader can pair the two
    // groups by position. The sums are taken under the lock because set points into the market.
    for (int32_t id : ids) values.push_back(Statistic(id, set));
  }
  // The answer repeats the request's numbers and ids before the values: 3 numbers and 2 ids give
  // 12 + 8 + 16 = 36 bytes.
  const size_t b0 = numbers.size() * 4, b1 = ids.size() * 4, b2 = values.size() * 8;
  std::vector<char> body(b0 + b1 + b2 + 1);
  if (b0) std::memcpy(body.data(), numbers.data(), b0);
  if (b1) std::memcpy(body.data() + b0, ids.data(), b1);
  if (b2) std::memcpy(body.data() + b0 + b1, values.data(), b2);
  KR_struMarketAnsFrameHead head;
  std::memset(&head, 0, sizeof head);
  head.nFunNo = 1310;
  head.nItemGroups = 3;
  head.nItemCount[0] = int(numbers.size());
  head.nItemSize[0] = 4;
  head.nItemCount[1] = int(ids.size());
  head.nItemSize[1] = 4;
  head.nItemCount[2] = int(values.size());
  head.nItemSize[2] = 8;
  KR_PeerSendMarket(connId, packId, head, body.data());
}

}  // namespace

// The frame must hold a whole request head. False means the function is not served here and
// nothing was sent.
bool PeerServeMarketInfo(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len) {
  KR_struMarketFrameHead req;
  std::memcpy(&req, frame, sizeof req);
  switch (req.nFunNo) {
    case 1030:
    case 1031:
      ServeEtf(c, connId, packId, req.nFunNo);
      return true;
    case 1032:
      ServeBasicInfo(c, connId, packId, req, frame, len);
      return true;
    case 1310:
      ServeStatistics(c, connId, packId, req, frame, len);
      return true;
    default:
      return false;
  }
}

// Looks up an ETF by its creation code in the same list that 1031 serves. The caller must hold the
// broker's lock, which this function does not take. On false, record and rows are untouched.
bool PeerEtfOfCreationCode(KR_PeerCore& c, const std::string& code, KRMD_struETFInfo& record,
                           std::vector<KRMD_struETFBasket>& rows) {
  int revision, shape;
  {
    EtfState& e = Etf();
    std::lock_guard<std::mutex> lock(e.mx);
    revision = e.revision;
    shape = e.shape;
  }
  const EtfList list = BuildEtfListHeld(c, revision, shape);
  // Start of the current ETF's rows in the common run. It moves by ints, not by nBasketCount,
  // which may claim more rows than there are.
  size_t at = 0;
  for (size_t k = 0; k < list.records.size() && k < list.ints.size(); ++k) {
    const size_t n = size_t(std::max(list.ints[k], 0));
    const KRMD_struETFInfo& r = list.records[k];
    if (code == std::string(r.szText2, strnlen(r.szText2, sizeof r.szText2))) {
      record = r;
      rows.clear();
      // When the list was built without baskets, the range does not fit and rows stays empty,
      // though the ETF still counts as found.
      if (at + n <= list.baskets.size()) rows.assign(list.baskets.begin() + at, list.baskets.begin() + at + n);
      return true;
    }
    at += n;
  }
  return false;
}

// Returns 0 when the file is adopted, -2 when it cannot be opened and -3 when its text is
// rejected. On failure only the note changes and the list in use stays. It takes no lock itself.
int PeerLoadEtfBasketFile(PeerBroker& b, const char* path) {
  std::string text, why;
  int line = 0;
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (f) {
    char buf[65536];
    size_t n;
    // Reading stops once the text has passed the limit, so at most one buffer beyond it is held in
    // memory.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= krpeer::kBasketFileMaxBytes)
      text.append(buf, n);
    std::fclose(f);
  }
  krpeer::KrPeerBasketList list;
  if (!f) {
    why = "无法读取";
  } else if ((line = krpeer::KrReadPeerBasketText(text, &list, &why)) != 0) {
    why = "第" + std::to_string(line) + "行: " + why;
  }
  if (!why.empty()) {
    b.etfFileNote = std::string("ETF篮子文件 ") + (path ? path : "") + " 未采用(" + why + "),ETF清单保持不变";
    std::fprintf(stderr, "peer: %s\n", b.etfFileNote.c_str());
    // The file is closed by now; the pointer is only tested to tell the two failures apart.
    return f ? -3 : -2;
  }
  // The funds and constituents the market lacks join it: funds at their NAV, stocks at the file's close or a
  // seeded one.
  for (const krpeer::KrPeerBasketEtf& e : list.etfs) {
    const std::string code(e.record.szETFCode, strnlen(e.record.szETFCode, sizeof e.record.szETFCode));
    // Adding 0.5 before the cut rounds to the nearest 1/10000, so a product that falls just under
    // a whole number does not lose a unit.
    b.market.AddSecurity(code, e.name, e.record.nValue, static_cast<long long>(e.record.dNAV * 10000 + 0.5));
    for (const krpeer::KrPeerBasketStock& s : e.rows) {
      const std::string row(s.row.szStockCode, strnlen(s.row.szStockCode, sizeof s.row.szStockCode));
      b.market.AddSecurity(row, std::string(s.row.szStockName, strnlen(s.row.szStockName, sizeof s.row.szStockName)),
                           krpeer::KrPeerBasketCodeMarket(row), static_cast<long long>(s.close * 10000 + 0.5));
    }
  }
  // The note reads the number of ETFs, so it must be made before the list is moved away.
  b.etfFileNote = std::string("ETF篮子文件 ") + path + " 已采用: " + std::to_string(list.etfs.size()) + "只ETF";
  // The new list replaces the old one as a whole and is constant from then on.
  b.etfFile = std::make_shared<const krpeer::KrPeerBasketList>(std::move(list));
  return 0;
}

// Raises the version but keeps the shape of the last publish. The first call after a reset returns
// 2.
int PeerNextEtfVersion() {
  EtfState& e = Etf();
  std::lock_guard<std::mutex> lock(e.mx);
  return ++e.revision + 1;
}

void PeerResetEtfList() {
  EtfState& e = Etf();
  std::lock_guard<std::mutex> lock(e.mx);
  e.revision = 0;
  e.shape = KR_PEER_ETF_WHOLE;
}

// The shape stays in force for later answers until the next publish or a reset.
int KR_PeerPublishEtfList(int shape) {
  EtfState& e = Etf();
  std::lock_guard<std::mutex> lock(e.mx);
  e.shape = shape;
  return ++e.revision + 1;
}
