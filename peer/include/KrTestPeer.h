// The test peer: local servers that speak the system's wire protocols through its own codecs, packet
// framing and encryption, on loopback ports. It serves the market-data center (service type 1000000), the
// trade servers (2000000 and the management form 3000000) and a balancer (5000000).
//
// Behind the trade servers sits a small deterministic broker: accounts of four kinds (stock, credit,
// option with a stock part, futures) with funds and positions, orders matched on the peer's own market
// model (a seeded random walk that tests advance with Step), fills, cancels and queries. Every request the
// peer does not serve gets an error answer (result code and text). Requests are dispatched through a table
// of handlers by function number (PeerHandlers.h), so that a new server behaviour is a new handler file.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "KrExport.h"

#ifdef PEERCORE_BUILD
#define PEERCORE_API KR_DLL_EXPORT
#else
#define PEERCORE_API KR_DLL_IMPORT
#endif

// Which listener.
enum KR_PEER_SERVER { KR_PEER_MARKET = 1, KR_PEER_TRADE = 2, KR_PEER_BALANCE = 3 };

// Result codes of the peer's error answers (the text says what was wrong).
enum {
  KR_PEER_ERR_UNSERVED = -9001,    // a function the peer does not serve
  KR_PEER_ERR_LOGIN = -9002,       // login refused
  KR_PEER_ERR_REFUSED = -9003,     // an order, cancel or transfer refused by the books
  KR_PEER_ERR_NOT_LOGGED = -9004,  // the account of the request did not log in on this connection
  KR_PEER_ERR_MALFORMED = -9005,   // the request rows are short, missing or inconsistent
};

// Account kinds.
enum KR_PEER_ACCOUNT_KIND { KR_PEER_STOCK = 1, KR_PEER_CREDIT = 2, KR_PEER_OPTION = 3, KR_PEER_FUTURE = 4 };

// Where a connection is dropped for a function (DropAt).
// The function number Hold and Release take for every function of the trade road at once: a stalled link, whose
// answers arrive late and in the order their requests came.
#define KR_PEER_EVERY_FUNCTION (-1)

enum KR_PEER_DROP_POINT {
  KR_PEER_DROP_NONE = 0,
  KR_PEER_DROP_BEFORE = 1,        // before the request is executed
  KR_PEER_DROP_AFTER_EXEC = 2,    // executed, never answered
  KR_PEER_DROP_AFTER_ANSWER = 3,  // executed and answered
};

// One position of yesterday in the config. side: '0' long (stocks, option rights, futures long), '1' short
// (option obligations, futures short), '2' covered short.
struct KR_PeerHoldingConfig {
  char code[24];
  char side;
  long long quantity;
  long long costPrice;  // 1/10000 yuan
};

struct KR_PeerAccountConfig {
  char account[16];
  int kind;            // KR_PEER_ACCOUNT_KIND
  char password[32];   // empty: the config's common password
  double funds;        // available funds in yuan
  char stockPart[16];  // option accounts: the stock account served on the option login as its stock part
  int holdingCount;
  KR_PeerHoldingConfig holdings[8];
  int holderlessMarket;  // option accounts: a trade market (11, 12) whose shareholder row the login leaves out; 0 none
};

// A bank account linked to an option account. flags[k] are the passwords operation k+1 asks for (1 bank to
// broker, 2 broker to bank, 3 balance query): 0x01 the bank password, 0x02 the fund password.
struct KR_PeerBankConfig {
  char account[16];  // the option account
  char bankCode[16];
  char bankName[64];
  char bankAccount[32];
  char currency;  // '0' renminbi
  int bankType;
  int initSide;
  double balance;  // yuan at the bank
  char bankPassword[32];
  int flags[3];
};

// One setting of a stock account's trading centre (system 0 ordinary, 1 fast): with an empty code the
// funds of a currency ('0', '1', '2'; the ordinary centre's renminbi are the account's funds), else the
// quantity of a position.
struct KR_PeerCentreConfig {
  char account[16];
  int system;
  char currency;
  double funds;
  char code[24];
  long long quantity;
};

struct KR_PeerConfig {
  char address[64];  // listening address, "127.0.0.1"
  int marketPort;    // 0: a free port
  int tradePort;
  int balancePort;
  char password[32];  // the password of every account without one of its own
  int newestVersion;  // what 999997 answers
  unsigned int seed;  // seed of the market's random walk
  int accountCount;
  KR_PeerAccountConfig accounts[8];
  // The market-data center: the trading date its login answer gives (yyyymmdd; 0: today), the option
  // underlyings ("code:name:close:step:market[:kind[:tick]];...", prices in 1/10000 yuan, market 6 or 7; an
  // option's trade market is 12 on market 6 and 11 on market 7; kind the underlying kind text of the basic
  // information, "EBS" when left out; tick the options' price tick, 1 when left out; empty: 510050 on 6,
  // and Shenzhen's 159919 "300ETF" on 7 with its options on trade market 11) and the strikes of each
  // expiry (0: nine).
  int tradingDate;
  char underlyings[256];
  int strikes;
  char downloadUrl[1024];  // the download address 999997 answers with (empty by default)
  // Linked bank accounts of the option accounts (140400 to 140403) and the fund password a transfer may
  // ask for (empty: each account's login password).
  int bankCount;
  KR_PeerBankConfig banks[4];
  char fundPassword[32];
  // Funds and positions of the stock accounts' trading centres (110404 to 110407) over what the accounts
  // start with.
  int centreCount;
  KR_PeerCentreConfig centres[8];
  // The ETF basket file (the form of peer/baskets/include/KrPeerBasketFile.h) whose list the market-data
  // center serves (1030, 1031) instead of the one built from the option underlyings; the ETFs and
  // constituents the market lacks join its stocks and code lists. Empty: the built-in list. A file that
  // cannot be read or is refused leaves the built-in list, with a line on the error output and
  // KR_PeerEtfBasketNote saying why.
  char etfBasketFile[260];
};

// Defaults: loopback, free ports, password "123456", version 1, seed 20240101 and five accounts:
// 10000001 stock, 10000002 credit, 10000003 option (stock part 10000013), 10000013 stock, 10000004 futures.
// The option account 10000003 has one linked bank, "9001" "测试银行" account "6222000000009001" (renminbi,
// type 1, side 1, 100,000 yuan, bank password "112233"; transfers in ask for the bank password, transfers
// out for the fund password, the balance query for the bank password); the fund password is "654321".
PEERCORE_API void KR_PeerDefaultConfig(KR_PeerConfig* cfg);
// A loopback port nothing listens on (taken from the system, then released): a site that refuses.
PEERCORE_API int KR_PeerClosedPort();
// Reads an ini file over the defaults. Section "Peer": Address, MarketPort, TradePort, BalancePort,
// Password, NewestVersion, DownloadUrl, Seed, TradingDate, Underlyings, Strikes, Accounts (the number of
// account sections). Sections "Account1".. :
// Account, Kind (stock, credit, option, future), Password, Funds, StockPart, Holdings
// ("code:side:quantity:cost" separated by ';', cost in 1/10000 yuan). When Accounts is given, the account
// sections replace the built-in accounts. 0; -2 when the file does not exist; -3 when an account section is
// malformed (cfg keeps the defaults); -4 when Underlyings is malformed (the defaults stay).
// Account services: "Peer" FundPassword, Banks and Centres (the numbers of sections); "Bank1".. : Account,
// Code, Name, BankAccount, Currency, Type, Side, Balance, BankPassword, Flags ("in:out:query", each a
// number); "Centre1".. : Account, System, Currency, Funds, Code, Quantity. When Banks or Centres is given,
// those sections replace the built-in ones; -5 when one of them is malformed.
// "Peer" EtfBaskets: the ETF basket file, relative to the ini file's folder unless absolute.
PEERCORE_API int KR_PeerLoadConfig(const char* iniPath, KR_PeerConfig* cfg);

// One instrument of the market model, as tests read it.
struct KR_PeerQuote {
  char code[24];
  int kind;  // 1 stock or fund, 2 option, 3 futures
  int market;
  long long last, bid, ask, upper, lower, prevClose, tick;  // 1/10000 yuan
};

// An account's books, for assertions.
struct KR_PeerPositionInfo {
  std::string code;
  char side;  // '0' long, '1' short, '2' covered
  long long total, available, frozen, yesterday, openedToday, closedToday, createRedeem;
  long long costPrice;  // 1/10000 yuan
};
struct KR_PeerOrderInfo {
  std::string orderNo, code;
  char status;  // the order status characters of the order rows
  int tradeType;
  char openClose, covered;
  long long quantity, price, filled, cancelled;
};
struct KR_PeerBooks {
  int kind = 0;
  double available = 0, frozen = 0, margin = 0;
  std::vector<KR_PeerPositionInfo> positions;
  std::vector<KR_PeerOrderInfo> orders;
  int fillRecords = 0;  // records of the account's fill stream (normal, cancel and rejection)
  // Option accounts: the shares of each security locked for covered calls (140203 type 33, back by 34).
  std::vector<std::pair<std::string, long long>> locked;
};

// One row of the balancer's answer (SetBalanceRows).
struct KR_PeerBalanceRow {
  int serverKind;  // 10001..10004 trade kinds, 20001..20003 market kinds
  char address[64];
  int port;
};

// What an account holds of the account services, for assertions (ReadServices).
struct KR_PeerComboInfo {
  std::string id, strategy;
  int market;
  std::string legs[4];
  char sides[4];  // 0 right, 1 obligation
  long long quantity;
  double margin;
  int daysToSplit;
};
struct KR_PeerComboOrderInfo {
  std::string tradeNo, strategy;
  char kind;     // 'H' combine, 'F' split
  char covered;  // '1' covered conversion
  std::string legs[4];
  long long quantity;
  bool refused;
  std::string reason;
};
struct KR_PeerAgreementInfo {
  std::string agreementNo, code;
  int market, optionKind, strategyType;
  double strategyValue;
  long long quantity;
};
struct KR_PeerCentreInfo {  // one trading centre of a stock account: 0 ordinary, 1 fast
  double funds[3];          // by currency '0', '1', '2'
  std::vector<std::pair<std::string, long long>> positions;  // code and transferable quantity
};
struct KR_PeerBankInfo {
  std::string bankCode;
  double balance;
  int flags[3];
};
struct KR_PeerTransferInfo {
  std::string serialNo, bankCode;
  int operation;  // 1 bank to broker, 2 broker to bank
  int date, time;
  double amount, bankBalance;
  int state;  // 3 done, 4 failed
  std::string remark;
};
struct KR_PeerServiceBooks {
  std::vector<KR_PeerComboInfo> combos;
  std::vector<KR_PeerComboOrderInfo> comboOrders;
  std::vector<KR_PeerAgreementInfo> agreements;
  KR_PeerCentreInfo centres[2];
  std::vector<KR_PeerBankInfo> banks;
  std::vector<KR_PeerTransferInfo> transfers;
};

struct KR_PeerCore;
struct CKROptionAnsFun0308;
struct CKROptionAnsFun0309;

class PEERCORE_API CKR_TestPeer {
 public:
  CKR_TestPeer();
  ~CKR_TestPeer();  // Stop

  // Starts the three listeners and builds the market and the accounts from the config. 0; negative when
  // one could not listen (nothing is left running). Only one peer runs in a process at a time: -3 when
  // another is running.
  int Start(const KR_PeerConfig& cfg);
  // Closes every listener and connection, as if the process had been killed.
  void Stop();
  bool IsRunning() const;
  // The port a listener listens on (after Start).
  int Port(int server) const;
  // Closes every client connection of one listener (0: of all). The number closed.
  int DropConnections(int server);
  int ClientCount(int server) const;
  // Waits at most ms until the peer has taken at least n client connections (of all listeners). True
  // when it has.
  bool WaitClients(int n, int ms);
  // Sends a market answer of the given kind, with one int row, to every market client under a pack id
  // that no request has (a notice the server sends by itself). The number of clients it reached.
  int PushMarketNotice(int funNo, int value);
  // Requests handled so far (every packet that decoded).
  long RequestCount() const;

  // ---- the market model -------------------------------------------------------------------------
  // Advances the random walk by n steps; resting limit orders that the new prices cross fill.
  void Step(int n);
  // Sets an instrument's last price (kept within its limits); crossing orders fill. 0; -1 unknown code.
  int SetPrice(const char* code, long long last);
  bool Quote(const char* code, KR_PeerQuote* quote) const;
  // Starts a new trading day: today's positions become yesterday's, closing prices become the previous
  // closes, open orders lapse, the fill streams start again.
  void NewDay();

  // ---- request commands ---------------------------------------------------------------------------
  // Refuses the next login (of any account when account is null or empty, else of that account only).
  void RefuseNextLogin(const char* account = nullptr);
  // The next request of a function is answered with this result code and text, without being executed.
  void FailNext(int funNo, int code, const char* text);
  // A muted function is counted and never answered nor executed.
  void Mute(int funNo, bool muted = true);
  // The next request of a function drops its connection at the given point (KR_PEER_DROP_*).
  void DropAt(int funNo, int point);
  // The next request of a function of several rows, answered row by row as always under its pack id, fails
  // at the part of row failedPart (from 1): that part is a failure with this code and text, and no part
  // follows it, as a server that fails midway through an answer. The failed row and the rows after it are
  // not carried out (an order function places no order for them).
  void FailPartOfNext(int funNo, int failedPart, int code, const char* text);
  // The next request of a function is carried out and answered as always, rows included, but its last part
  // carries this result code and text: a server that says it cut the answer short (a query's rows so far).
  void CutShortNext(int funNo, int code, const char* text);
  // Holds the answers of a function until Release; Release sends them in order and stops holding. The
  // number of answers sent. KR_PEER_EVERY_FUNCTION holds every function's answers (a stalled link); its Release
  // sends every held answer, of any function, in the order of their requests.
  void Hold(int funNo);
  int Release(int funNo);
  // Sends the first n held answers of a function (the parts of a request of several rows, in order) and
  // keeps holding the rest, as a server whose answer arrives in pieces. The number sent.
  int ReleaseFirst(int funNo, int n);
  // Requests of a function carried out so far (muted, failed and dropped ones included). A request counts
  // once the peer has acted on it (an order is in the books, a held answer is put aside) and before its
  // answer is sent.
  long CountOf(int funNo) const;
  // Waits at most ms until CountOf(funNo) >= n.
  bool WaitCount(int funNo, long n, int ms);
  // Fills part of an open order at its own price (the order price; the ask or bid for a market order).
  // 0; -1 unknown account or order; -2 quantity not above 0 or above what is still open.
  int FillPart(const char* account, const char* orderNo, long long quantity);
  // Replaces the balancer's rows (n < 0: back to the built-in rows) and sets the error it answers with
  // (code 0: none).
  void SetBalanceRows(const KR_PeerBalanceRow* rows, int n);
  void SetBalanceError(int code, const char* text);
  // The body of the last balancer request (mode, server type, subtype). False before the first.
  bool LastBalanceRequest(int body[3]) const;
  // Copies an account's books. False for an unknown account.
  bool ReadBooks(const char* account, KR_PeerBooks* books) const;
  // What 140202 answers now for an option account: the openable or closable quantity of an option at a
  // price (1/10000 yuan). -1 for an unknown account or option.
  long long MaxQuantity(const char* account, const char* code, int tradeType, char openClose, char covered,
                        int priceType, long long price) const;
  // Puts an option order into an account's books as if it had come on another link (no answer goes
  // anywhere; the fill stream and the kept queries see it). 0 with the order number in orderNo (may be
  // null); -1 unknown account; -2 refused by the books (the order stays as a rejection).
  int PlaceOptionOrder(const char* account, const char* code, int tradeType, char openClose, char covered,
                       int priceType, long long quantity, long long price, std::string* orderNo = nullptr);
  // Sets the volumes of an option's five bid and ask levels (bid 1 and ask 1 first; 0 empties a level, null
  // gives back the built-in volumes). The market data shows them with its next snapshot, and the option
  // orders of the market and fill-or-kill price types are matched against them; a resting market order
  // takes what they now hold. 0; -1 unknown option or a negative volume.
  int SetOptionBook(const char* code, const long long bid[5], const long long ask[5]);

  // ---- exercise assignments and covered shortages ---------------------------------------------------
  // The rows 140308 (exercise assignments, 291 bytes) and 140309 (covered shortages, 173 bytes) answer to an
  // option account logged in on the connection; none until set. The peer stamps each row's account texts and
  // fund account and, where the row leaves it empty, the account's shareholder code of the row's market.
  // Replaces the account's rows (n 0: none). False for an unknown account or n < 0.
  bool SetExerciseAssignments(const char* account, const CKROptionAnsFun0308* rows, int n);
  bool SetCoveredShortages(const char* account, const CKROptionAnsFun0309* rows, int n);

  // ---- account services: combination margin, exercise, agreements, trading centres, banks --------------
  // Exercise orders (140200 trade types 31 and 32) are refused while exercise is closed, and 140202 then
  // answers 0 for them. Open at Start.
  void SetExerciseOpen(bool open);
  // A linked bank's balance (yuan) and the password flags of one operation (1, 2 or 3). False for an
  // unknown account or bank or a bad operation.
  bool SetBankBalance(const char* account, const char* bankCode, double balance);
  // The risk degrees (fractions) an option account's funds rows (140301) answer from now on; a negative value
  // gives back the one that follows from margin and equity. False for an unknown or non-option account.
  bool SetRiskDegrees(const char* account, double degree1, double degree2);
  bool SetBankFlags(const char* account, const char* bankCode, int operation, int flags);
  // A trading centre's funds of one currency ('0', '1', '2') and a position's quantity in it (system 0 the
  // ordinary centre, where the stock orders trade: its renminbi are the account's available funds and its
  // positions the account's; system 1 the fast centre). False for an unknown account, system, currency or
  // code, or a negative amount.
  bool SetCentreFunds(const char* account, int system, char currency, double amount);
  bool SetCentrePosition(const char* account, int system, const char* code, long long quantity);
  // Copies what an account holds of the services above. False for an unknown account.
  bool ReadServices(const char* account, KR_PeerServiceBooks* books) const;

  CKR_TestPeer(const CKR_TestPeer&) = delete;
  CKR_TestPeer& operator=(const CKR_TestPeer&) = delete;

 private:
  KR_PeerCore* m_core;
};

// Steps the peer's walk until the code's last price is set and no longer the one a window shows (shown(last)
// false), at most `most` steps; q holds the quote then. Whether it moved.
template <class Shown>
inline bool KrPeerStepUntilMoved(CKR_TestPeer& peer, const char* code, Shown shown, KR_PeerQuote* q, int most = 50) {
  *q = KR_PeerQuote{};
  for (int i = 0; i < most && (q->last == 0 || shown(q->last)); ++i) {
    peer.Step(1);
    if (!peer.Quote(code, q)) return false;
  }
  return q->last != 0 && !shown(q->last);
}
