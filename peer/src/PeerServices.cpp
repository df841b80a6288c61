// The account services' state: built from the config with the books, wiped secrets, and the test
// commands that set or read it.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "PeerCore.h"

namespace {

// Turns the fixed-size config into the per-account service books and gives test commands and
// request handlers access to them. Settings go from the ini file into KR_PeerConfig, and the build
// step copies them into PeerServices, which is keyed by account id. The ordinary centre's renminbi
// and shares live in the broker's own account instead, so the broker's accounts must exist before
// the build. The CKR_TestPeer methods take the broker's lock themselves, while the free functions
// take none and count on their caller.
void ServiceText(char* dst, size_t size, const char* src) {
  PeerCopyText(dst, size, src);
}

// strnlen stops at the first zero byte or at n, so a field filled to its last byte without a
// terminator is still read within its bounds.
std::string Field(const char* p, size_t n) {
  return std::string(p, strnlen(p, n));
}

// The pointer leads into the account's vector, so it must not be kept across a push_back or a
// rebuild. Null when no bank has the code.
PeerBank* ServiceBank(PeerAccountServices& s, const std::string& code) {
  for (auto& b : s.banks)
    if (b.code == code) return &b;
  return nullptr;
}

// Takes no lock: the build calls it with the broker's lock already held, and std::mutex cannot be
// locked twice by one thread.
bool CentreFunds(KR_PeerCore& c, const char* account, int system, char currency, double amount) {
  PeerAccount* acc = account ? c.broker.Find(account) : nullptr;
  // Writing !(amount >= 0) instead of amount < 0 also turns away NaN. The currency range keeps the
  // index currency - '0' within 0 to 2.
  if (!acc || acc->kind != KR_PEER_STOCK || system < 0 || system > 1 || currency < '0' || currency > '2' ||
      !(amount >= 0))
    return false;
  // The ordinary centre's renminbi are the account's available funds, so slot [0][0] is never
  // written here.
  if (system == 0 && currency == '0')
    acc->available = amount;
  else
    c.services.Of(acc->id).centreFunds[system][currency - '0'] = amount;
  return true;
}

// Sets an absolute quantity, not a change. The fast centre keeps a plain number per code, while
// the ordinary centre adjusts the account's real position.
bool CentrePosition(KR_PeerCore& c, const char* account, int system, const char* code, long long quantity) {
  PeerBroker& b = c.broker;
  PeerAccount* acc = account ? b.Find(account) : nullptr;
  const PeerInstrument* s = code ? b.market.Find(code) : nullptr;
  if (!acc || acc->kind != KR_PEER_STOCK || !s || s->kind != KR_INSTR_STOCK || system < 0 || system > 1 ||
      quantity < 0)
    return false;
  if (system == 1) {
    c.services.Of(acc->id).fastPositions[code] = quantity;
    return true;
  }
  PeerPosition* p = b.Position(*acc, code, '0', true);
  // The difference is carried over so that shares already tied up stay so. With total 1000 and
  // available 600, setting 800 gives a change of -200 and available 400; setting 300 would give
  // -100, which is held at 0.
  const long long change = quantity - p->total;
  p->total = quantity;
  p->available = std::max(0LL, p->available + change);
  // Only an increase adds to createRedeem; after a decrease it is just capped so that it never
  // exceeds the new total.
  p->createRedeem = std::min(p->createRedeem + std::max(0LL, change), p->total);
  return true;
}

}  // namespace

// Stores through a volatile pointer count as observable, so they are not dropped even when the
// buffer is never read again.
void PeerWipe(void* p, size_t n) {
  volatile char* v = static_cast<volatile char*>(p);
  for (size_t i = 0; i < n; ++i) v[i] = 0;
}

void PeerWipe(std::string& s) {
  // The bytes are overwritten before clear(), which only resets the length and may leave the
  // characters in the buffer.
  if (!s.empty()) PeerWipe(&s[0], s.size());
  s.clear();
}

// Replaces slot 0 and sets the count to 1, so whatever the later slots hold is ignored by the
// build.
void PeerDefaultBanks(KR_PeerConfig* cfg) {
  KR_PeerBankConfig& b = cfg->banks[0];
  std::memset(&b, 0, sizeof b);
  ServiceText(b.account, sizeof b.account, "10000003");
  ServiceText(b.bankCode, sizeof b.bankCode, "9001");
  ServiceText(b.bankName, sizeof b.bankName, "测试银行");
  ServiceText(b.bankAccount, sizeof b.bankAccount, "6222000000009001");
  b.currency = '0';
  b.bankType = 1;
  b.initSide = 1;
  b.balance = 100000.0;
  ServiceText(b.bankPassword, sizeof b.bankPassword, "112233");
  b.flags[0] = 0x01;
  b.flags[1] = 0x02;
  b.flags[2] = 0x01;
  cfg->bankCount = 1;
  ServiceText(cfg->fundPassword, sizeof cfg->fundPassword, "654321");
}

void PeerServicesBuild(KR_PeerCore& c) {
  PeerServices& s = c.services;
  // The old passwords are wiped before the assignment below, which would otherwise release their
  // strings with the text still in memory.
  for (auto& a : s.byAccount) {
    for (auto& b : a.second.banks) PeerWipe(b.password);
    PeerWipe(a.second.fundPassword);
  }
  // Also puts the running numbers back to 1.
  s = PeerServices();
  c.broker.exerciseClosed = false;
  const KR_PeerConfig& cfg = c.cfg;
  const std::string fund = Field(cfg.fundPassword, sizeof cfg.fundPassword);
  for (const auto& acc : c.broker.accounts) {
    PeerAccountServices& a = s.Of(acc.id);
    // Without a configured fund password an option account uses its login password.
    if (acc.kind == KR_PEER_OPTION) a.fundPassword = fund.empty() ? acc.password : fund;
  }
  // The count is clamped to the size of the config array: -1 gives 0 rounds and 9 gives 4.
  const int n = std::min(std::max(cfg.bankCount, 0), 4);
  for (int i = 0; i < n; ++i) {
    const KR_PeerBankConfig& bc = cfg.banks[i];
    PeerAccount* acc = c.broker.Find(Field(bc.account, sizeof bc.account));
    if (!acc || acc->kind != KR_PEER_OPTION) continue;
    PeerBank b;
    b.code = Field(bc.bankCode, sizeof bc.bankCode);
    // A bank without a code, or with one the account already has, is skipped, so the first of two
    // duplicates wins and lookups by code stay unambiguous.
    if (b.code.empty() || ServiceBank(s.Of(acc->id), b.code)) continue;
    b.name = Field(bc.bankName, sizeof bc.bankName);
    b.account = Field(bc.bankAccount, sizeof bc.bankAccount);
    b.currency = bc.currency ? bc.currency : '0';
    b.type = bc.bankType;
    b.side = bc.initSide;
    b.balance = bc.balance;
    b.password = Field(bc.bankPassword, sizeof bc.bankPassword);
    for (int k = 0; k < 3; ++k) b.flags[k] = bc.flags[k];
    s.Of(acc->id).banks.push_back(b);
  }
  const int m = std::min(std::max(cfg.centreCount, 0), 8);
  for (int i = 0; i < m; ++i) {
    const KR_PeerCentreConfig& cc = cfg.centres[i];
    const std::string account = Field(cc.account, sizeof cc.account), code = Field(cc.code, sizeof cc.code);
    // An entry without a code sets funds, one with a code sets a position. The result is ignored,
    // so an entry that fails the checks is passed over.
    if (code.empty())
      CentreFunds(c, account.c_str(), cc.system, cc.currency, cc.funds);
    else
      CentrePosition(c, account.c_str(), cc.system, code.c_str(), cc.quantity);
  }
}

// Each block is staged in a local array and copied only when all its sections pass. Staging is per
// block: a bad Centre section returns -5 after the fund password and banks have been stored.
int PeerLoadServiceConfig(const char* ini, KR_PeerConfig* cfg) {
  char text[256];
  // The present value serves as the default, so a missing key leaves the password as it was.
  GetPrivateProfileStringA("Peer", "FundPassword", cfg->fundPassword, text, sizeof text, ini);
  ServiceText(cfg->fundPassword, sizeof cfg->fundPassword, text);
  // A missing key gives -1 and keeps the banks already in the config, whereas an explicit 0
  // removes them.
  const int banks = GetPrivateProfileIntA("Peer", "Banks", -1, ini);
  if (banks > 4) return -5;
  if (banks >= 0) {
    KR_PeerBankConfig read[4];
    for (int i = 0; i < banks; ++i) {
      char section[32];
      std::snprintf(section, sizeof section, "Bank%d", i + 1);
      KR_PeerBankConfig& b = read[i];
      std::memset(&b, 0, sizeof b);
      GetPrivateProfileStringA(section, "Account", "", b.account, sizeof b.account, ini);
      GetPrivateProfileStringA(section, "Code", "", b.bankCode, sizeof b.bankCode, ini);
      GetPrivateProfileStringA(section, "Name", "", b.bankName, sizeof b.bankName, ini);
      GetPrivateProfileStringA(section, "BankAccount", "", b.bankAccount, sizeof b.bankAccount, ini);
      GetPrivateProfileStringA(section, "Currency", "0", text, sizeof text, ini);
      b.currency = text[0];
      b.bankType = GetPrivateProfileIntA(section, "Type", 1, ini);
      b.initSide = GetPrivateProfileIntA(section, "Side", 1, ini);
      GetPrivateProfileStringA(section, "Balance", "0", text, sizeof text, ini);
      b.balance = std::atof(text);
      GetPrivateProfileStringA(section, "BankPassword", "", b.bankPassword, sizeof b.bankPassword, ini);
      GetPrivateProfileStringA(section, "Flags", "0:0:0", text, sizeof text, ini);
      // All three numbers must be read: "1:2:1" passes, "1:2" yields 2 and makes the section
      // malformed.
      const bool ok = std::sscanf(text, "%d:%d:%d", &b.flags[0], &b.flags[1], &b.flags[2]) == 3;
      if (!ok || !b.account[0] || !b.bankCode[0] || b.currency < '0' || b.currency > '2' || !(b.balance >= 0))
        return -5;
    }
    std::memcpy(cfg->banks, read, sizeof(KR_PeerBankConfig) * banks);
    cfg->bankCount = banks;
  }
  const int centres = GetPrivateProfileIntA("Peer", "Centres", -1, ini);
  if (centres > 8) return -5;
  if (centres >= 0) {
    KR_PeerCentreConfig read[8];
    for (int i = 0; i < centres; ++i) {
      char section[32];
      std::snprintf(section, sizeof section, "Centre%d", i + 1);
      KR_PeerCentreConfig& k = read[i];
      std::memset(&k, 0, sizeof k);
      GetPrivateProfileStringA(section, "Account", "", k.account, sizeof k.account, ini);
      // The default of -1 fails the range check below, which makes System a required key.
      k.system = GetPrivateProfileIntA(section, "System", -1, ini);
      GetPrivateProfileStringA(section, "Currency", "0", text, sizeof text, ini);
      k.currency = text[0];
      GetPrivateProfileStringA(section, "Funds", "0", text, sizeof text, ini);
      k.funds = std::atof(text);
      GetPrivateProfileStringA(section, "Code", "", k.code, sizeof k.code, ini);
      GetPrivateProfileStringA(section, "Quantity", "0", text, sizeof text, ini);
      k.quantity = std::atoll(text);
      if (!k.account[0] || k.system < 0 || k.system > 1 || k.currency < '0' || k.currency > '2' || !(k.funds >= 0) ||
          k.quantity < 0)
        return -5;
    }
    std::memcpy(cfg->centres, read, sizeof(KR_PeerCentreConfig) * centres);
    cfg->centreCount = centres;
  }
  return 0;
}

// Must run once per day, after the books have been renewed: it subtracts from the available
// quantities as it finds them, so a second run would lock the legs twice.
void PeerServicesNewDay(KR_PeerCore& c) {
  for (auto& a : c.services.byAccount) {
    a.second.comboOrders.clear();
    PeerAccount* acc = c.broker.Find(a.first);
    if (!acc) continue;
    // Combinations sharing a leg add up: with 10 available, quantities 3 and 4 leave 3. The result
    // stops at 0, and a leg without a position is skipped.
    for (const auto& p : a.second.combos)
      for (int k = 0; k < p.legCount; ++k)
        if (PeerPosition* leg = c.broker.Position(*acc, p.legs[k], p.sides[k] ? '1' : '0', false))
          leg->available = std::max(0LL, leg->available - p.quantity);
  }
}

// The flag is stored inverted, and a rebuild of the services opens exercise again.
void CKR_TestPeer::SetExerciseOpen(bool open) {
  std::lock_guard<std::mutex> lock(m_core->broker.mx);
  m_core->broker.exerciseClosed = !open;
}

bool CKR_TestPeer::SetBankBalance(const char* account, const char* bankCode, double balance) {
  std::lock_guard<std::mutex> lock(m_core->broker.mx);
  // The account is looked up first because Of() inserts an entry for any name it is given.
  if (!account || !bankCode || !m_core->broker.Find(account)) return false;
  PeerBank* b = ServiceBank(m_core->services.Of(account), bankCode);
  if (!b) return false;
  b->balance = balance;
  return true;
}

// Operations count from 1 and the flags from 0, so operation 3 changes flags[2].
bool CKR_TestPeer::SetBankFlags(const char* account, const char* bankCode, int operation, int flags) {
  std::lock_guard<std::mutex> lock(m_core->broker.mx);
  if (!account || !bankCode || !m_core->broker.Find(account) || operation < 1 || operation > 3) return false;
  PeerBank* b = ServiceBank(m_core->services.Of(account), bankCode);
  if (!b) return false;
  b->flags[operation - 1] = flags;
  return true;
}

bool CKR_TestPeer::SetCentreFunds(const char* account, int system, char currency, double amount) {
  std::lock_guard<std::mutex> lock(m_core->broker.mx);
  return CentreFunds(*m_core, account, system, currency, amount);
}

bool CKR_TestPeer::SetCentrePosition(const char* account, int system, const char* code, long long quantity) {
  std::lock_guard<std::mutex> lock(m_core->broker.mx);
  return CentrePosition(*m_core, account, system, code, quantity);
}

// Copies everything out under the lock, so the caller can read the result without holding it. On
// false, out is left untouched. Bank passwords are not part of the copy.
bool CKR_TestPeer::ReadServices(const char* account, KR_PeerServiceBooks* out) const {
  PeerBroker& b = m_core->broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = account ? b.Find(account) : nullptr;
  if (!acc || !out) return false;
  *out = KR_PeerServiceBooks();
  const PeerAccountServices& s = m_core->services.Of(acc->id);
  for (const auto& p : s.combos) {
    KR_PeerComboInfo i{p.id, p.strategy, p.market, {}, {}, p.quantity, p.margin,
                       std::max(0, PeerDaysBetween(b.Today(), p.expireDate))};
    for (int k = 0; k < 4; ++k) {
      i.legs[k] = p.legs[k];
      i.sides[k] = p.sides[k];
    }
    out->combos.push_back(i);
  }
  for (const auto& o : s.comboOrders) {
    KR_PeerComboOrderInfo i{o.tradeNo, o.strategy, o.kind, o.covered, {}, o.quantity, !o.reason.empty(), o.reason};
    for (int k = 0; k < 4; ++k) i.legs[k] = o.legs[k];
    out->comboOrders.push_back(i);
  }
  for (const auto& a : s.agreements)
    out->agreements.push_back(
        KR_PeerAgreementInfo{a.agreementNo, a.code, a.market, a.optionKind, a.strategyType, a.strategyValue, a.quantity});
  for (int sys = 0; sys < 2; ++sys) {
    for (int k = 0; k < 3; ++k) out->centres[sys].funds[k] = s.centreFunds[sys][k];
  }
  if (acc->kind == KR_PEER_STOCK) {
    // Fills the unused slot [0][0] from the account's available funds, the same place CentreFunds
    // writes to.
    out->centres[0].funds[0] = acc->available;
    for (const auto& p : acc->positions)
      if (p.side == '0' && p.total > 0) out->centres[0].positions.emplace_back(p.code, p.available);
    for (const auto& p : s.fastPositions)
      if (p.second > 0) out->centres[1].positions.emplace_back(p.first, p.second);
  }
  for (const auto& k : s.banks) out->banks.push_back(KR_PeerBankInfo{k.code, k.balance, {k.flags[0], k.flags[1], k.flags[2]}});
  for (const auto& t : s.transfers)
    out->transfers.push_back(KR_PeerTransferInfo{t.serialNo, t.bankCode, t.operation, t.date, t.time, t.amount,
                                                 t.bankBalance, t.state, t.remark});
  return true;
}

// Takes no lock. The result points into the broker's books, so the caller should hold the broker's
// lock for as long as it uses it.
PeerAccount* PeerServiceAccount(KR_PeerCore& c, const PeerTradeRequest& q, int kind, TradeAnswer& a) {
  int err = 0;
  // A request without a row passes size 0, whatever rowSize says.
  PeerAccount* acc = c.broker.Session(q.connId, q.row, q.row ? q.rowSize : 0, &err);
  if (!acc) {
    PeerError(a, q.funNo, err, err == KR_PEER_ERR_MALFORMED ? "请求记录不完整" : "账号未在本连接登录");
    return nullptr;
  }
  if (acc->kind != kind) {
    PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "账号类型不符");
    return nullptr;
  }
  a.funNo = q.funNo;
  return acc;
}

void PeerRefuse(TradeAnswer& a, const char* reason) {
  a.result = KR_PEER_ERR_REFUSED;
  PeerCopyText(a.text, sizeof a.text, reason);
}

namespace {
// Days since 1970-01-01 of a civil date.
long long DaysOf(int ymd) {
  long long y = ymd / 10000, m = ymd / 100 % 100, d = ymd % 100;
  // January and February count as the end of the previous year, which puts the leap day last in
  // the shifted year.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // Day within the year starting in March; (153 * k + 2) / 5 gives the days before month k, for
  // example 31 for April (k = 1).
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 moves the origin to 1970-01-01. For 20240301:
  // era 5, yoe 24, doy 0, doe 8766, so 730485 + 8766 - 719468 = 19783.
  return era * 146097 + doe - 719468;
}
}  // namespace

// Counts calendar days, leap days included: 20240228 to 20240301 gives 2. The dates are not
// validated.
int PeerDaysBetween(int from, int to) {
  return static_cast<int>(DaysOf(to) - DaysOf(from));
}
