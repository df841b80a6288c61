// The order entry's steps (KrOrderEntry.h): reference data, contract selection, price types, button prices,
// snapshots and phase, spins and the openable/closable quantity (140202).
#include <cstring>

#include "KrMarketHead.h"
#include "KrOrderEntry.h"
#include "KrServerHeld.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "RecordFields.h"
#include "ToolBox.h"
#include "KrErrorLog.h"

namespace {

// The price box's text replaced by a price kind: a box the trader is in has it selected whole, so that a price
// typed next replaces the kind instead of joining it (the focus may have come before the kind, by Enter).
void SetPriceText(CWnd* price, const char* text) {
  price->SetWindowText(text);
  if (::GetFocus() == price->m_hWnd) price->SendMessage(EM_SETSEL, 0, -1);
}

using krentry::Field;
using krentry::IntAt;
using krentry::UIntAt;

template <class T>
void FreeArray(T*& p) {
  // For new[] arrays only. The pointer is nulled because the loaders and lookups take null to mean
  // not loaded.
  delete[] p;
  p = nullptr;
}

const char kBuyTitle[] = "买  入";
const char kSellTitle[] = "卖  出";

// One table serves all the entries. It starts zeroed, so a call that was never bound is null and
// has to be tested before use.
KR_OrderEntryCalls g_calls = {};

}  // namespace

void KR_BindOrderEntry(const KR_OrderEntryCalls& calls) { g_calls = calls; }
KR_OrderEntryCalls KR_OrderEntryBound() { return g_calls; }

CKR_OrderEntry::CKR_OrderEntry()
    : m_bTradeAccount(false), m_nOptionServer(-1), m_nHolderIndex(-1),
      m_nTagCounter(0), m_pCodes(nullptr), m_nCodes(0), m_nCodeRow(0), m_pSnapshots(nullptr), m_nSnapshots(0),
      m_nSnapshotBytes(0), m_pMarketServers(nullptr), m_nMarketServers(0), m_nOptionMarket(-1), m_nStockMarket(-1),
      m_nMarketType(-1), m_nSide(KR_OPT_TRADE_BUY), m_llSellPrice(0), m_llSellQty(0), m_llBuyPrice(0), m_llBuyQty(0),
      m_pBasic(nullptr), m_nBasic(0), m_pBasicRow(nullptr), m_nFourDecimals(0), m_pRow0202(nullptr),
      m_pAns0202(nullptr), m_nAns0202(0), m_nAns0202Bytes(0), m_nPriceType(-1), m_cCovered(KR_OPT_NOT_COVERED),
      m_cOpenClose(KR_OPT_OPEN), m_nExplicit(1), m_nDecimals(3), m_pContracts(nullptr), m_nContracts(0),
      m_pContractRow(nullptr), m_nSuccessTip(0), m_llOrderPrice0202(0),
      m_llOrderQty(0), m_llOrderPrice(0), m_pRows0200(nullptr), m_nRows0200(0), m_nRowsCap(0), m_pAns0200(nullptr),
      m_nAns0200(0), m_nAns0200Bytes(0), m_nOrderAnswers(0) {
  std::memset(m_szTag, 0, sizeof m_szTag);
  std::memset(m_codeRow, 0, sizeof m_codeRow);
  std::memset(m_underlyingKey, 0, sizeof m_underlyingKey);
}

CKR_OrderEntry::~CKR_OrderEntry() {
  FreeArray(m_pCodes);
  FreeArray(m_pSnapshots);
  FreeArray(m_pMarketServers);
  FreeArray(m_pBasic);
  FreeArray(m_pBasicRow);
  // The one array-free member here: a single request row made with plain new.
  delete m_pRow0202;
  FreeArray(m_pAns0202);
  FreeArray(m_pContracts);
  FreeArray(m_pContractRow);
  FreeArray(m_pRows0200);
  FreeArray(m_pAns0200);
}

CString CKR_OrderEntry::Text(CWnd* w) const {
  CString s;
  // A control without a window yet reads as empty text.
  if (w && w->m_hWnd) w->GetWindowText(s);
  return s;
}

void CKR_OrderEntry::Log6(const char* function, int line, const char* text) {
  KR_AddErrorLog(kModule, 6, function, line, text);
}

// ---- reference data ------------------------------------------------------------------------------------

bool CKR_OrderEntry::LoadTradeAccount() {
  // Cleared before the lookup, so that a failure cannot leave the account of an earlier server in
  // use.
  m_bTradeAccount = false;
  m_nOptionServer = -1;
  m_login.clear();
  m_holders.clear();
  int server = -1;
  if (!g_calls.FindTradeServer || !g_calls.FindTradeServer(kOptionTradeKind, &server, &m_login, &m_holders)) {
    m_login.clear();
    m_holders.clear();
    return false;
  }
  m_nOptionServer = server;
  m_bTradeAccount = true;
  return true;
}

bool CKR_OrderEntry::LoadContractRows() {
  if (m_nOptionServer == -1) return false;
  // An empty answer counts as a failure. The array is then freed, which keeps ReferenceComplete
  // false and lets a later retry ask again.
  if (g_calls.KeptData && g_calls.KeptData(m_nOptionServer, 140122, m_pContracts, m_nContracts, 0) == 0 &&
      m_pContracts && m_nContracts > 0)
    return true;
  FreeArray(m_pContracts);
  m_nContracts = 0;
  return false;
}

bool CKR_OrderEntry::LoadMarketServers() {
  FreeArray(m_pMarketServers);
  m_nMarketServers = 0;
  // Both handles must be -1 before the scan, because it keeps the first server of each kind and
  // passes over later ones.
  m_nOptionMarket = m_nStockMarket = -1;
  if (KR_RADorivuGetServerAccoutInfo(m_pMarketServers, m_nMarketServers, 0) != 0 || !m_pMarketServers) {
    m_nMarketServers = 0;
    return false;
  }
  for (int i = 0; i < m_nMarketServers; ++i) {
    if (m_pMarketServers[i].nType == kOptionMarketKind && m_nOptionMarket == -1)
      m_nOptionMarket = m_pMarketServers[i].nHandle;
    if (m_pMarketServers[i].nType == kStockMarketKind && m_nStockMarket == -1)
      m_nStockMarket = m_pMarketServers[i].nHandle;
  }
  // Only the option server decides success; without a stock server the contract can still be
  // quoted, just not its underlying.
  return m_nOptionMarket != -1;
}

namespace {
// On failure rows is null and count 0, the state RetryReferenceData looks for when it chooses what
// to load again.
bool LoadMarketKind(int server, int kind, char*& rows, int& count) {
  if (server == -1) return false;
  if (KR_RADorivuGetMaintianData(server, kind, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows &&
      count > 0)
    return true;
  delete[] rows;
  rows = nullptr;
  count = 0;
  return false;
}
}  // namespace

bool CKR_OrderEntry::LoadCodeList() { return LoadMarketKind(m_nOptionMarket, 1012, m_pCodes, m_nCodes); }
bool CKR_OrderEntry::LoadBasicInfo() { return LoadMarketKind(m_nOptionMarket, 1032, m_pBasic, m_nBasic); }

bool CKR_OrderEntry::LoadReferenceData() {
  // The trading side and the market side load independently, so a missing login does not hold back
  // the code list.
  if (LoadTradeAccount()) LoadContractRows();
  if (LoadMarketServers()) {
    LoadCodeList();
    LoadBasicInfo();
  }
  return ReferenceComplete();
}

// Loads only what is still missing. With the trade account and contracts present but no code list,
// for example, just the market half runs, and a server already found is not looked up again.
bool CKR_OrderEntry::RetryReferenceData() {
  if (!m_pContracts) {
    if (m_nOptionServer != -1)
      LoadContractRows();
    else if (LoadTradeAccount())
      LoadContractRows();
  }
  if (!m_pCodes || !m_pBasic) {
    if (m_nOptionMarket != -1 || LoadMarketServers()) {
      if (!m_pCodes) LoadCodeList();
      if (!m_pBasic) LoadBasicInfo();
    }
  }
  return ReferenceComplete();
}

bool CKR_OrderEntry::RenewServers() {
  // The servers found are kept while their data layers know them and the option account is logged in; after a
  // lost link and a new login on a new server, or a switch of site, they have ended: the servers are looked up
  // again with what was read from them (the contracts, the code list and basic information), and the selected
  // contract's quotes are asked anew on the new market server.
  bool renewed = false;
  if (KrServerIdHeld(m_nOptionServer) && KrHeldServerStale(m_nOptionServer, g_calls.ServerState, !m_login.empty())) {
    FreeArray(m_pContracts);
    m_nContracts = 0;
    if (LoadTradeAccount()) LoadContractRows();
    renewed = true;
  }
  // A stock server the entry holds none of is looked for as well: one the layer makes later (a site the login
  // could not reach, reached on the frame's later pass) is asked the underlying's quotes.
  const int option = m_nOptionMarket, stock = m_nStockMarket;
  // The old handles are kept in locals because LoadMarketServers overwrites the members, and the
  // comparison below needs both values.
  bool ended = KrMarketServersStale(option, stock, &KR_RADorivuGetServerState);
  bool stockCame = false;
  if (!ended && KrServerIdHeld(option) && !KrServerIdHeld(stock)) {
    // Say the option handle was 3 and the stock handle -1. If the new list gives 3 and 5, only the
    // stock server came and the tables stay; if it gives 7 for options, the tables are read anew.
    LoadMarketServers();
    ended = m_nOptionMarket != option;  // another option server listed first: read anew, as after an end
    stockCame = !ended && KrServerIdHeld(m_nStockMarket);
  }
  if (ended) {
    // Freed even if no server is found afterwards, so that lookups cannot return rows read from
    // the ended server.
    FreeArray(m_pCodes);
    FreeArray(m_pBasic);
    m_nCodes = m_nBasic = 0;
    if (LoadMarketServers()) {
      LoadCodeList();
      LoadBasicInfo();
    }
  }
  if (ended || stockCame) {
    // Without a selected contract there is nothing to ask again. Subscribe looks the code up
    // afresh, as the reloaded list may have other rows.
    if (m_nCodeRow && !m_tradeCode.empty()) Subscribe();
    renewed = true;
  }
  return renewed;
}

bool CKR_OrderEntry::ReferenceComplete() const {
  // The stock server is left out on purpose of this test: missing it does not keep the retry timer
  // running.
  return m_nOptionServer != -1 && m_nOptionMarket != -1 && m_pContracts && m_pCodes && m_pBasic;
}

// ---- lookups --------------------------------------------------------------------------------------------

const char* CKR_OrderEntry::FindBasicRow(const char* tradeCode) const {
  // The row returned points into m_pBasic and is valid only until the table is reloaded, which is
  // why SelectContract copies it. The row at index 2 starts at twice kBasicSize.
  for (int i = 0; m_pBasic && i < m_nBasic; ++i) {
    const char* r = m_pBasic + static_cast<size_t>(i) * kBasicSize;
    if (Field(r + 16, 24) == tradeCode) return r;
  }
  return nullptr;
}

const char* CKR_OrderEntry::FindContractRow(const char* tradeCode) const {
  for (int i = 0; m_pContracts && i < m_nContracts; ++i) {
    const char* r = m_pContracts + static_cast<size_t>(i) * kContractSize;
    // The trade code sits at 20 here, not at 16 as in the two market tables, because a four-byte
    // market number comes before the 16-byte contract code.
    if (Field(r + 20, 24) == tradeCode) return r;
  }
  return nullptr;
}

const char* CKR_OrderEntry::FindCodeRow(const char* tradeCode) const {
  for (int i = 0; m_pCodes && i < m_nCodes; ++i) {
    const char* r = m_pCodes + static_cast<size_t>(i) * kCodeSize;
    if (Field(r + 16, 24) == tradeCode) return r;
  }
  return nullptr;
}

// ---- contract selection ---------------------------------------------------------------------------------

void CKR_OrderEntry::SendMarketRequest(int server, int kind, int size, char* body) {
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);
  const HWND wnd = m_c.owner ? m_c.owner->m_hWnd : nullptr;
  // The head describes one record of size bytes and carries the owner's window handle, so body
  // must hold at least that many bytes.
  __KR_ReqHead_Normal head = KrMarketHeadOne(kind, 1, size, HandleToLong(wnd), int(date), int(time));
  KR_RADorivuSendReqData(server, reinterpret_cast<char*>(&head), body, nullptr, nullptr, nullptr, nullptr);
}

// Step 4: the subscriptions of the contract's snapshot and its underlying's. True when the underlying's went.
void CKR_OrderEntry::Subscribe() {
  const char* row = FindCodeRow(m_tradeCode.c_str());
  if (!row) {
    // A market type of -1 makes KR_PrepareData0202 refuse the contract, and a row count of 0 stops
    // RefreshSnapshot, so nothing is asked with the previous contract's key.
    m_nMarketType = -1;
    m_nCodeRow = 0;
    return;
  }
  m_nMarketType = IntAt(row, 72);
  // Copied because this row is the key of every later snapshot read, while m_pCodes can be freed
  // when the servers are renewed.
  std::memcpy(m_codeRow, row, kCodeSize);
  m_nCodeRow = 1;
  SendMarketRequest(m_nOptionMarket, 1104, kCodeSize, m_codeRow);
  int stock = 1;
  // Type 6 keeps stock market 1 without conversion. For the others a failed conversion ends the
  // step after the option's own request has gone, before the underlying's request and the price
  // types.
  if (m_nMarketType != 6) {
    stock = KrOptionToStockMarket(m_nMarketType);
    if (stock == -1) {
      CString text;
      text.Format("期权市场类型[%d]转换现货市场类型失败!", m_nMarketType);
      Log6("CKR_OrderBox::OptionExchangeToStockExchange", __LINE__, text);
      return;
    }
  }
  std::memset(m_underlyingKey, 0, sizeof m_underlyingKey);
  // The first six characters of the trade code are the underlying's code: 510050C2409M02500 gives
  // 510050. The rest of the key stays zero up to the market number at 56, whose four bytes
  // complete the 60 that are sent.
  std::memcpy(m_underlyingKey, m_tradeCode.data(), m_tradeCode.size() < 6 ? m_tradeCode.size() : 6);
  const int32_t market = stock;
  std::memcpy(m_underlyingKey + 56, &market, sizeof market);
  if (m_nStockMarket != -1) SendMarketRequest(m_nStockMarket, 1101, 60, m_underlyingKey);
  FillPriceTypes();
}

// Step 5: the market's price types; the shown text chosen again when the market has it.
void CKR_OrderEntry::FillPriceTypes() {
  if (!m_c.priceType) return;
  // Must be read before ResetContent, which clears the shown text as well.
  const CString before = Text(m_c.priceType);
  m_c.priceType->ResetContent();
  const KrPriceTypeEntry* list = nullptr;
  const int n = KrPriceTypes(m_nMarketType, &list);
  for (int i = 0; i < n; ++i) m_c.priceType->AddString(list[i].text);
  const int at = before.IsEmpty() ? -1 : m_c.priceType->FindStringExact(-1, before);
  // The new market has the same type, so m_nPriceType and a price already typed are left alone.
  if (at >= 0) {
    m_c.priceType->SetCurSel(at);
    return;
  }
  if (n == 0) return;
  // SetCurSel sends no selection message, so OnPriceTypeChanged does not run and the price kind,
  // box and spin are set here. This relies on the market's list starting with the limit type.
  m_c.priceType->SetCurSel(0);
  m_nPriceType = KR_OPT_PRICE_LIMIT;
  if (m_c.price) {
    m_c.price->EnableWindow(TRUE);
    if (m_c.priceSpin) m_c.priceSpin->EnableWindow(TRUE);
    SetPriceText(m_c.price, kKrPriceOther);
  }
}

bool CKR_OrderEntry::SelectContract(const char* tradeCode) {
  if (!tradeCode || !*tradeCode) return false;
  // Must come before the lookups, since renewing can free the very tables they search.
  RenewServers();
  if (!m_pBasicRow) m_pBasicRow = new char[kBasicSize];
  if (!m_pContractRow) m_pContractRow = new char[kContractSize];
  // Zeroed first, so a contract the trading server does not list leaves an empty row instead of
  // the previous contract's. That alone does not stop the selection.
  std::memset(m_pContractRow, 0, kContractSize);
  if (const char* c = FindContractRow(tradeCode)) std::memcpy(m_pContractRow, c, kContractSize);
  const char* basic = FindBasicRow(tradeCode);
  // Without basic information the selection is refused, and the trade code, name and subscriptions
  // stay as they were.
  if (!basic) return false;
  std::memcpy(m_pBasicRow, basic, kBasicSize);
  m_tradeCode = tradeCode;
  m_contractNo = Field(m_pBasicRow, 16);
  m_name = Field(m_pBasicRow + 40, 24);
  // Needs m_tradeCode set already. It also sets m_nMarketType, on which the price types and later
  // requests depend.
  Subscribe();
  if (m_c.code) {
    m_c.code->SetEditText(m_contractNo.c_str(), -1);
    m_c.code->SetName(m_name.c_str());
  }
  if (m_c.name) m_c.name->SetWindowText(m_name.c_str());
  m_nFourDecimals = KrFourDecimals(m_pBasicRow + 88) ? 1 : 0;
  // Used for the digits the price box accepts, the spin and the button prices, so all three agree
  // for the contract.
  m_nDecimals = m_nFourDecimals ? 4 : 3;
  if (m_c.price) {
    m_c.price->m_nIntDigits = m_nPriceIntDigits;
    m_c.price->m_nDecDigits = m_nDecimals;
  }
  // A snapshot of another contract no longer prices the buttons.
  m_nSnapshots = 0;
  m_llBuyPrice = m_llSellPrice = 0;
  ShowButtons();
  return true;
}

void CKR_OrderEntry::ResetForm() {
  ChooseOpenClose(KR_OPT_OPEN, 1, m_c.open);
  if (m_c.covered) m_c.covered->SetCheck(BST_UNCHECKED);
  m_cCovered = KR_OPT_NOT_COVERED;
  // A disabled price box belongs to a type that takes no price, and its text has to stay as it is.
  if (m_c.price && m_c.price->IsWindowEnabled()) SetPriceText(m_c.price, kKrPriceOther);
}

void CKR_OrderEntry::SetContractCode(const char* tradeCode) {
  if (!SelectContract(tradeCode)) return;
  // Before the quantity request, because that request carries the open or close and covered
  // choices reset here.
  ResetForm();
  if (m_c.quantity) m_c.quantity->SetWindowText("1");
  if (m_c.code) m_c.code->SetSel(0, -1);
  ReqOptionAns0202();
  if (m_c.phase) m_c.phase->SetWindowText("");
}

// Unlike SetContractCode this does not call ResetForm, so the open or close and covered choices
// carry over to the new contract.
void CKR_OrderEntry::ChosenContract(const char* tradeCode) {
  if (!SelectContract(tradeCode)) return;
  if (m_c.quantity) m_c.quantity->SetWindowText("1");
  if (m_c.code) m_c.code->SetSel(0, -1);
  ReqOptionAns0202();
  if (m_c.phase) m_c.phase->SetWindowText("");
}

LRESULT CKR_OrderEntry::OnCodePick(const char* text, int market) {
  if (!text || !*text) return 0;
  // With no code list to search the pick is answered with 1 and the box is left untouched; only a
  // real miss clears it.
  if (!m_pCodes && !LoadCodeList()) return 1;
  for (int i = 0; i < m_nCodes; ++i) {
    const char* r = m_pCodes + static_cast<size_t>(i) * kCodeSize;
    // The contract number must match together with its market.
    if (Field(r, 16) == text && IntAt(r, 72) == market) {
      // A copy is needed: SetContractCode may renew the servers and free m_pCodes, and r points
      // into it.
      const std::string code = Field(r + 16, 24);
      SetContractCode(code.c_str());
      return 1;
    }
  }
  ClearBox();
  return 0;
}

void CKR_OrderEntry::ClearBox() {
  if (m_c.phase) m_c.phase->SetWindowText("");
  if (m_c.price) m_c.price->SetWindowText("");
  if (m_c.quantity) m_c.quantity->SetWindowText("");
  if (m_c.value) m_c.value->SetWindowText("");
  if (m_c.open) m_c.open->SetCheck(BST_CHECKED);
  for (CButton* b : {m_c.close, m_c.automatic, m_c.split, m_c.covered})
    if (b) b->SetCheck(BST_UNCHECKED);
  // With the shown type gone, the next FillPriceTypes has nothing to keep and starts from the
  // market's first type.
  if (m_c.priceType) m_c.priceType->ResetContent();
}

void CKR_OrderEntry::OnCodeTextChanged() {
  const CString text = Text(m_c.code);
  // Any other length is taken as a number still being typed, and the current contract is kept
  // until eight characters are there.
  if (text.GetLength() != 8) return;
  // A known number changes nothing here; selecting the contract is the work of OnCodePick and its
  // like.
  for (int i = 0; m_pBasic && i < m_nBasic; ++i)
    if (Field(m_pBasic + static_cast<size_t>(i) * kBasicSize, 16) == (LPCSTR)text) return;
  if (m_c.name) m_c.name->SetWindowText("");
  m_name.clear();
  m_contractNo.clear();
  // An empty trade code makes ReqOptionAns0202 and UpdateButtonPrices return at once, so the old
  // contract is neither asked nor priced under a new number.
  m_tradeCode.clear();
  m_llBuyPrice = m_llSellPrice = 0;
  ShowButtons();
}

void CKR_OrderEntry::FillFromPosition(const CKROptionAnsFun0302& row) {
  std::string code = Field(row.szTradeCode, sizeof row.szTradeCode);
  if (code.empty()) {
    const std::string contract = Field(row.szContractCode, sizeof row.szContractCode);
    // Used only when the position has no trade code of its own. The contract table is searched by
    // market and contract number together, and a position it does not list leaves the box
    // unchanged.
    for (int i = 0; m_pContracts && i < m_nContracts && code.empty(); ++i) {
      const char* r = m_pContracts + static_cast<size_t>(i) * kContractSize;
      if (IntAt(r, 0) == row.nMarket && Field(r + 4, 16) == contract) code = Field(r + 20, 24);
    }
    if (code.empty()) return;
  }
  if (!SelectContract(code.c_str())) return;
  // Close, covered and quantity are all set before OnSide, which sends the quantity request and
  // starts the order with what it finds.
  ChooseOpenClose(KR_OPT_CLOSE, 1, m_c.close);
  // Side '2' is the covered position. Closing sells side '0' and buys back the others, so a '0'
  // position with 15 available fills in close, sell and 15.
  const bool covered = row.cPositionSide == '2';
  if (m_c.covered) m_c.covered->SetCheck(covered ? BST_CHECKED : BST_UNCHECKED);
  m_cCovered = covered ? KR_OPT_COVERED : KR_OPT_NOT_COVERED;
  if (m_c.quantity) {
    CString qty;
    qty.Format("%d", static_cast<int>(row.llAvailable & 0xffffffff));
    m_c.quantity->SetWindowText(qty);
  }
  OnSide(row.cPositionSide == '0' ? KR_OPT_TRADE_SELL : KR_OPT_TRADE_BUY);
  if (m_c.phase) m_c.phase->SetWindowText("");
  if (m_c.code) m_c.code->SetSel(0, -1);
}

// ---- entry ----------------------------------------------------------------------------------------------

void CKR_OrderEntry::OnPriceTypeChanged() {
  if (!m_c.priceType) return;
  const CString text = Text(m_c.priceType);
  const int sel = m_c.priceType->GetCurSel();
  CString selected;
  // During the selection message the combo's edit text can still be the old one, so the list item
  // is read and the text serves only when nothing is selected.
  if (sel >= 0) m_c.priceType->GetLBText(sel, selected);
  const int code = KrPriceTypeCode(sel >= 0 ? (LPCSTR)selected : (LPCSTR)text);
  // Choosing the same type again must not wipe a price already typed.
  if (code < 0 || code == m_nPriceType) return;
  m_nPriceType = code;
  const bool needs = KrPriceTypeNeedsPrice(code);
  if (m_c.price) {
    m_c.price->EnableWindow(needs);
    SetPriceText(m_c.price, needs ? kKrPriceOther : "");
  }
  if (m_c.priceSpin) m_c.priceSpin->EnableWindow(needs);
}

// check is null when the user's click has already set the buttons and only the state has to
// follow. A flag of 0 marks the automatic choice, which is stored as open.
void CKR_OrderEntry::ChooseOpenClose(char openClose, int explicitFlag, CButton* check) {
  if (check)
    for (CButton* b : {m_c.open, m_c.close, m_c.automatic})
      if (b) b->SetCheck(b == check ? BST_CHECKED : BST_UNCHECKED);
  if (m_c.valueLabel) m_c.valueLabel->SetWindowText(openClose == KR_OPT_CLOSE ? "可平:" : "可开:");
  m_cOpenClose = openClose;
  m_nExplicit = explicitFlag;
}

void CKR_OrderEntry::OnOpen() {
  // Both tests are needed because automatic also stores open: from automatic (open, 0) the change
  // goes through, from open (open, 1) it is ignored.
  if (m_cOpenClose == KR_OPT_OPEN && m_nExplicit == 1) return;
  ChooseOpenClose(KR_OPT_OPEN, 1, nullptr);
  ReqOptionAns0202();
}

void CKR_OrderEntry::OnClose() {
  // The flag needs no test, since close is chosen here only with 1.
  if (m_cOpenClose == KR_OPT_CLOSE) return;
  ChooseOpenClose(KR_OPT_CLOSE, 1, nullptr);
  ReqOptionAns0202();
}

void CKR_OrderEntry::OnAuto() {
  if (m_nExplicit != 1) return;
  ChooseOpenClose(KR_OPT_OPEN, 0, nullptr);
  ReqOptionAns0202();
}

void CKR_OrderEntry::OnCovered() {
  m_cCovered = m_c.covered && m_c.covered->GetCheck() == BST_CHECKED ? KR_OPT_COVERED : KR_OPT_NOT_COVERED;
  // The figure belonged to the other covered state, so 0 stands until the answer brings the new
  // one.
  if (m_c.value) m_c.value->SetWindowText("0");
  ReqOptionAns0202();
}

void CKR_OrderEntry::OnSide(int side) {
  m_nSide = side;
  if (m_c.buy && m_c.sell) {
    m_c.buy->m_bSelected = side == KR_OPT_TRADE_BUY;
    m_c.sell->m_bSelected = side == KR_OPT_TRADE_SELL;
    m_c.buy->m_bHeldDown = m_c.buy->m_bSelected;
    m_c.sell->m_bHeldDown = m_c.sell->m_bSelected;
    m_c.buy->Invalidate();
    m_c.sell->Invalidate();
  }
  // The side is stored first because the request row and the choice of answer row both use it.
  // StartOrder follows without waiting; the quantity arrives later through OnTradeAnswer.
  ReqOptionAns0202();
  StartOrder(side);
}

void CKR_OrderEntry::ShowButtons() {
  if (!m_c.buy || !m_c.sell) return;
  CString qty;
  qty.Format("%I64d", m_llBuyQty);
  m_c.buy->SetTradeInfo(KR_TRADE_SIDE_BUY, kBuyTitle, KrPriceText(m_llBuyPrice, m_nDecimals).c_str(), qty);
  qty.Format("%I64d", m_llSellQty);
  m_c.sell->SetTradeInfo(KR_TRADE_SIDE_SELL, kSellTitle, KrPriceText(m_llSellPrice, m_nDecimals).c_str(), qty);
  m_c.buy->Invalidate();
  m_c.sell->Invalidate();
}

void CKR_OrderEntry::UpdateButtonPrices() {
  // Nothing is computed until both a snapshot and a basic row are held, so the buttons keep what
  // they show.
  if (m_nSnapshots <= 0 || !m_pSnapshots || !m_pBasicRow || m_tradeCode.empty()) return;
  KRMD_struOptionSnapshot snap;
  std::memcpy(&snap, m_pSnapshots, sizeof snap);
  // The snapshot must agree with the selection in contract number, market and trade code;
  // otherwise another contract's prices would appear on the buttons.
  if (Field(snap.szCode, 16) != m_contractNo || snap.nExchange != m_nMarketType) return;
  if (Field(snap.szTradeCode, 24) != m_tradeCode || Field(m_pBasicRow + 16, 24) != m_tradeCode) return;
  const CString text = Text(m_c.price);
  KrButtonPrices(text, snap, UIntAt(m_pBasicRow, 148), UIntAt(m_pBasicRow, 152), &m_llSellPrice, &m_llBuyPrice);
  ShowButtons();
}

bool CKR_OrderEntry::RefreshSnapshot() {
  if (!m_nCodeRow || m_nOptionMarket == -1) return false;
  // The held array and its size in bytes go in together, so the layer can reuse the array when it
  // is large enough.
  if (KR_RADorivuGetMaintianData(m_nOptionMarket, 1104, m_pSnapshots, m_nSnapshots, m_nSnapshotBytes, m_codeRow, 1,
                                 (KR_ENUM_TICKDATA)0) == 0 &&
      m_pSnapshots && m_nSnapshots > 0) {
    // The size only grows: a shorter answer leaves the larger array in place.
    if (m_nSnapshots * kSnapshotSize > m_nSnapshotBytes) m_nSnapshotBytes = m_nSnapshots * kSnapshotSize;
    return true;
  }
  FreeArray(m_pSnapshots);
  // The size is zeroed with the array, or the next read would claim room that no longer exists.
  m_nSnapshots = m_nSnapshotBytes = 0;
  return false;
}

LRESULT CKR_OrderEntry::OnMarketAnswer(const __KR_AnsHead_Normal* head) {
  if (!head) return 0;
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  // The message serves only as a signal for 1104; the data itself is read from the layer by
  // RefreshSnapshot. Answers of other kinds, the underlying's 1101 among them, end here.
  if (h.nResult != 0 || h.nFunNo != 1104 || !m_nCodeRow) return 0;
  if (!RefreshSnapshot()) return 0;
  ShowPhase();
  UpdateButtonPrices();
  return 1;
}

void CKR_OrderEntry::ShowPhase() {
  if (!m_c.phase || m_nSnapshots <= 0 || !m_pSnapshots) return;
  KRMD_struOptionSnapshot snap;
  std::memcpy(&snap, m_pSnapshots, sizeof snap);
  // Compared with the text on screen, so no phase is shown while another number is being typed.
  if (Field(snap.szCode, 16) != (LPCSTR)Text(m_c.code)) return;
  const bool restrict = m_pBasicRow && m_pBasicRow[212] == '1';
  const std::string text = KrPhaseText(snap.nExchange, snap.arrcPhase[0], snap.arrcPhase[1], restrict);
  // Written only when it differs, which spares the label a repaint at each quote.
  if (Text(m_c.phase) != text.c_str()) m_c.phase->SetWindowText(text.c_str());
}

void CKR_OrderEntry::OnPriceSpin(int delta) {
  if (!m_c.price) return;
  const CString text = Text(m_c.price);
  long long last = 0;
  const bool snapshot = m_nSnapshots > 0 && m_pSnapshots;
  // Without a snapshot last stays 0, and the flag passed along tells KrPriceSpin that there is no
  // price to start from.
  if (snapshot) last = UIntAt(m_pSnapshots, 136);
  std::string out;
  if (KrPriceSpin(text, delta, m_nDecimals, snapshot, last, &out)) m_c.price->SetWindowText(out.c_str());
  const int end = m_c.price->GetWindowTextLength();
  // Setting the text moves the caret to the front, so it is put back at the end for typing on.
  m_c.price->SetSel(end, end);
}

void CKR_OrderEntry::OnQuantitySpin(int delta) {
  if (!m_c.quantity) return;
  std::string out;
  if (KrQuantitySpin(Text(m_c.quantity), delta, &out)) m_c.quantity->SetWindowText(out.c_str());
  const int end = m_c.quantity->GetWindowTextLength();
  m_c.quantity->SetSel(end, end);
}

// The counter is a member, so it carries on from one tag to the next for this entry.
void CKR_OrderEntry::MakeClientTag() { KR_OrderClientTag(&m_nTagCounter, m_szTag); }

// ---- 140202 ---------------------------------------------------------------------------------------------

void CKR_OrderEntry::ReqOptionAns0202() {
  if (m_contractNo.empty() || m_tradeCode.empty()) return;
  RenewServers();
  long long price = 0;
  if (m_pBasicRow) price = UIntAt(m_pBasicRow, 135);
  // Read after RenewServers, so it asks the current market server. A held snapshot's last price
  // replaces the fallback taken before it.
  if (RefreshSnapshot()) price = UIntAt(m_pSnapshots, 136);
  if (!m_pRow0202) m_pRow0202 = new CKROptionReqFun0202;
  // The row is reused from request to request, so fields of the previous one are wiped first.
  std::memset(m_pRow0202, 0, sizeof *m_pRow0202);
  m_llOrderPrice0202 = price;
  // A row that cannot be completed is not sent, and the quantity shown stays.
  if (!KR_PrepareData0202()) return;
  const HWND wnd = m_c.owner ? m_c.owner->m_hWnd : nullptr;
  if (KR_SendRequest(wnd, 140202, WM_KR_TRADEANSWER, m_nOptionServer, reinterpret_cast<char*>(m_pRow0202), 1, nullptr,
                     0, nullptr, 0) == -1)
    Log6("CKR_OrderBox::ReqOptionAns0202", __LINE__, "发送最大可交易数量请求失败");
}

bool CKR_OrderEntry::KR_PrepareData0202() {
  if (m_nMarketType == -1) {
    CString text;
    text.Format("市场类型错误[%d]", m_nMarketType);
    Log6("CKR_OrderBox::KR_PrepareData0202", __LINE__, text);
    return false;
  }
  if (!m_bTradeAccount) return false;
  MakeClientTag();
  // These pointers lead into the members' own storage and hold only while the account is not
  // loaded again; the row is filled within this call.
  const char* login = m_login.empty() ? nullptr : m_login.data();
  const char* holders = m_holders.empty() ? nullptr : m_holders.data();
  // The holders are records of kHolderSize bytes laid end to end, so three times that size gives
  // 3.
  const int holderCount = int(m_holders.size() / kHolderSize);
  KrRow0202Input in = {m_nMarketType, m_contractNo.c_str(), m_nSide,          m_cOpenClose,
                       m_cCovered,    m_nPriceType,         m_llOrderPrice0202, login,
                       holders,       holderCount,          m_szTag};
  int market = -1;
  // Also records which holder was chosen in m_nHolderIndex, and gives back the trading market for
  // the message below.
  const int r = KrFill0202Row(in, m_pRow0202, &market, &m_nHolderIndex);
  if (r == KR_ROW0202_BAD_MARKET) {
    CString text;
    text.Format("期权行情类型[%d]转换交易市场类型失败!", m_nMarketType);
    Log6("CKR_OrderBox::MarketExchangeToTradeExchange", __LINE__, text);
    return false;
  }
  if (r == KR_ROW0202_NO_HOLDER) {
    CString text;
    text.Format("获取股东代码失败![%d]", market);
    Log6("CKR_OrderBox::KR_PrepareData0202", __LINE__, text);
    return false;
  }
  // The row is filled even without a login record, but false keeps it from being sent.
  return login != nullptr;
}

LRESULT CKR_OrderEntry::OnTradeAnswer(const __KR_AnsHead_Normal* head) {
  if (!head) return 1;
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  // Handed over before the result is tested, so OnOrderAnswer also gets the orders that failed.
  if (h.nFunNo == 140200) return OnOrderAnswer(h);
  if (h.nResult != 0 || h.nFunNo != 140202) return 1;
  // The pack id from the head picks the answer to this very request out of those the layer holds.
  if (KR_GetAns(140202, m_nOptionServer, m_pAns0202, m_nAns0202, m_nAns0202Bytes, 0, h.nPackId) != 0 || !m_pAns0202 ||
      m_nAns0202 <= 0)
    return 1;
  const int bytes = m_nAns0202 * int(sizeof(CKROptionAnsFun0202));
  if (bytes > m_nAns0202Bytes) m_nAns0202Bytes = bytes;
  const int market = KrMarketToTradeMarket(m_nMarketType);
  if (market == -1) return 1;
  const CKROptionAnsFun0202* rows = reinterpret_cast<const CKROptionAnsFun0202*>(m_pAns0202);
  // Several rows can come back; the one for the current contract, trading market and side is
  // wanted. The side is the one chosen now, which may have changed since the request.
  const int at = KrPick0202Answer(rows, m_nAns0202, m_contractNo.c_str(), market, m_nSide);
  // Stays 0 when no row matches, so an earlier contract's quantity does not remain on display.
  CString text = "0";
  if (at >= 0) text.Format("%I64d", static_cast<long long>(rows[at].llMaxQuantity));
  if (m_c.value) m_c.value->SetWindowText(text);
  return 1;
}
