// The peer's broker: accounts with funds and positions, the orders of the day matched on the market
// model, and one fill stream per account. Every member is guarded by mx; the handlers and the commands
// of CKR_TestPeer take it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "KrPeerBasketFile.h"
#include "KrTestPeer.h"
#include "PeerMarket.h"

struct PeerPosition {
  std::string code;
  char side = '0';  // '0' long, '1' short, '2' covered short
  long long total = 0, available = 0, frozen = 0, yesterday = 0, openedToday = 0, closedToday = 0;
  long long createRedeem = 0;  // stocks: creatable or redeemable quantity
  double avgCost = 0;          // 1/10000 yuan
  long long costPrice = 0;
  double margin = 0;  // yuan held as margin by this position
};

struct PeerOrder {
  std::string orderNo, code, batchNo;
  int tradeType = 0;
  char openClose = '0', covered = '0';
  int priceType = 0;
  long long quantity = 0, price = 0, filled = 0, cancelled = 0;
  double avgPrice = 0, amount = 0;
  char status = '2';
  int date = 0, time = 0, seq = 0;
  long long freezePrice = 0;  // the price funds were frozen at
  double marginEach = 0;      // margin frozen per unit of quantity (short options, futures)
  char posSide = 0;           // the position the order opens, closes or freezes (0: none)
  bool market = false;        // a market order
  bool resting = false;       // waits for the price to cross
  int creditKind = 0;         // a credit account's kind 11-14 (tradeType then holds its side, 1 or 2)
  int tradeMarket = 0;        // the trade market when the code is no instrument (a creation/redemption code)
  int askedMarket = 0;        // the market a stock order row named (0: not checked)
  int ShownKind() const { return creditKind ? creditKind : tradeType; }
};

// Shares of each stock a credit account may borrow for short sales, less what it owes.
enum { KR_PEER_LENDABLE = 100000 };

struct PeerAccount {
  std::string id, password, stockPart, text40;
  int kind = KR_PEER_STOCK;
  bool isStockPart = false;  // the stock part of an option account
  int holderlessMarket = 0;  // a trade market without a shareholder row in the login answer (0: none)
  double available = 0, frozen = 0, margin = 0;
  double riskDegree1 = -1, riskDegree2 = -1;  // set by a test: the funds row's risk degrees (-1: from the books)
  std::vector<PeerPosition> positions;
  std::vector<PeerPosition> yesterday;  // as the day started
  std::vector<PeerOrder> orders;
  std::map<std::string, size_t> orderIndex;
  std::vector<std::string> fills;  // encoded fill rows of the account's kind, in stream order
  std::map<std::string, long long> owed;  // credit accounts: shares owed per code (short sales not yet returned)
};

// What a fill record carries, whatever the row layout.
struct PeerFillEvent {
  char fillStatus;  // '0' normal, '1' cancel, '2' rejection
  long long quantity, price, cancelled;
};

class PeerBroker {
 public:
  std::mutex mx;
  CKR_PeerMarket market;
  std::vector<PeerAccount> accounts;
  std::map<std::string, size_t> byId;
  std::map<__int64, std::set<std::string>> sessions;  // accounts logged in per connection
  int nextOrder = 1, nextFill = 1;
  bool refuseAny = false;
  std::set<std::string> refuseAccounts;
  // The ETF list of a basket file (null: the list built from the model) and what the last file loaded or
  // refused left to say.
  std::shared_ptr<const krpeer::KrPeerBasketList> etfFile;
  std::string etfFileNote;

  // Everything below expects mx held.
  void Build(const KR_PeerConfig& cfg);
  PeerAccount* Find(const std::string& id);
  // The account named by a request's account block, when it logged in on the connection.
  PeerAccount* Session(__int64 connId, const char* block, int blockSize, int* error);
  PeerPosition* Position(PeerAccount& acc, const std::string& code, char side, bool create);
  std::string HolderOf(const PeerAccount& acc, int market) const;

  // Orders. Returns 0 with the order appended, or a refusal text (the order is kept as a rejection).
  const char* PlaceOrder(PeerAccount& acc, PeerOrder& o);
  const char* Cancel(PeerAccount& acc, const std::string& orderNo, PeerOrder** cancelled);
  void Fill(PeerAccount& acc, PeerOrder& o, long long quantity, long long price);
  void MatchResting();
  void NewDay();

  // Option orders of the market and fill-or-kill price types against the book's five levels (PeerOptionMatch.cpp):
  // what fills now, what is cancelled at once (a fill record of kind '1') and what rests.
  void MatchOptionOrder(PeerAccount& acc, PeerOrder& o, const PeerInstrument& s);
  // A resting market order (good for the day) takes what the book now holds.
  void MatchRestingMarket(PeerAccount& acc, PeerOrder& o, const PeerInstrument& s);
  // The price an option market buy is frozen at: the level its quantity reaches (the last level when the
  // book holds less, the ask when the side is empty).
  static long long OptionMarketFreeze(const PeerInstrument& s, long long quantity);

  // What an option account can open or close of an option now (140202): opening a buy from the available
  // funds at the price (the ask for a market price type or a price not above 0), a sell from the available
  // funds at the option's margin per contract, a covered sell from the stock part's available underlying;
  // closing from the available quantity of the position the order closes. 0 for what it cannot do.
  long long OptionMaxQuantity(PeerAccount& acc, const PeerInstrument& s, int tradeType, char openClose, char covered,
                              int priceType, long long price);

  // Exercise (trade types 31 call, 32 put): a refusal text when the type does not fit the contract's call
  // or put (TypeRefusal), or also when exercise is closed (Refusal); null when it fits. The exercisable
  // quantity is the available long, 0 when not held, closed or of the wrong type.
  static const char* ExerciseTypeRefusal(const PeerInstrument& s, int tradeType);
  const char* ExerciseRefusal(const PeerInstrument& s, int tradeType) const;
  long long ExercisableQuantity(PeerAccount& acc, const PeerInstrument& s, int tradeType);
  bool exerciseClosed = false;

  // Appends a record to the account's fill stream.
  void AddFillRecord(PeerAccount& acc, const PeerOrder& o, const PeerFillEvent& e);
  // The number behind a position string (0 for an empty or foreign one).
  static int PositionNumber(const char* text, size_t size);
  static void PositionText(char* dst, size_t size, int number);

  // An option's contract number, trading code, name, underlying code and underlying name, into the fields
  // of the option row layouts (16, 24, 40, 24 and 24 bytes).
  void OptionTexts(const std::string& code, char* contract, char* trade, char* name, char* under,
                   char* underName) const;
  static void AccountTexts(const PeerAccount& acc, char* text1, char* text2, char* fundAccount);

  int Today() const;
  int NowHms() const;

 private:
  double Value(const PeerInstrument& s, long long quantity, long long price) const;
  double OptionMargin(const PeerInstrument& s) const;
  const char* Check(PeerAccount& acc, PeerOrder& o, const PeerInstrument* s);
  void Release(PeerAccount& acc, PeerOrder& o, long long quantity);
  std::vector<std::pair<size_t, size_t>> m_resting;  // (account, order) of limit orders waiting
};

// Copies an account's books for tests.
void PeerReadBooks(const PeerAccount& acc, KR_PeerBooks* books);
