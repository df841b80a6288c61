// The quick-trade window's contract and market: the contract switch from its four sources, the title, the
// price-type boxes, the snapshot subscriptions, the every-second timer, the market answers and the moneyness.
#include <cstdio>
#include <cstring>
#include <utility>

#include "FeedRows.h"
#include "KrAccountStore.h"
#include "KrLadderDesk.h"
#include "KrLadderRows.h"
#include "KrMarketCodes.h"
#include "KrMarketHead.h"
#include "KrOrderBoxRules.h"
#include "KrQuoteStore.h"
#include "KrTradePipe.h"
#include "LadderLocal.h"
#include "KrErrorLog.h"
#include "LogSink.h"
#include "ToolBox.h"
#include "TradeRecOptionOrder.h"

using namespace krladder;
namespace rows = krladderrows;

namespace {

using krladderlocal::kModule;
// These sizes are the strides of packed records that are read by byte offset, so a changed size or
// offset has to be changed in both places.
const int kBasicSize = 220;
// Stride of m_pCodeList and length of the option snapshot key. Row 2 starts at byte 152, and the
// market number read at offset 72 fills the last four bytes.
const int kCodeSize = 76;
const int kContractSize = 285;
// The limit prices are read at 284 and 288, so 292 is the smallest record that holds both.
const int kOptionSnapSize = 292;
const int kUnderSnapSize = 324;

using krladderlocal::Field;
using krladderlocal::IntAt;
// Copies the bytes because offsets such as 135 are not aligned for a 32-bit read. The value is
// unsigned, so a large price does not turn negative when widened to long long.
uint32_t UIntAt(const char* p, int at) {
  uint32_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

void Log6(const char* function, int line, const char* text) {
  KR_AddErrorLog(kModule, 6, function, line, text);
}

}  // namespace

int CKR_QuicklyTrade::Today() const {
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);
  return int(date);
}

// Sends one snapshot request whose head carries this window's handle, the kind and the body size.
// A negative result is logged and returned without a message box. The data itself is fetched later
// by the Refresh methods, once OnMsgMarketCentre reports the answer.
int CKR_QuicklyTrade::SendMarketRequest(int server, int kind, int size, char* body) {
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);
  __KR_ReqHead_Normal head = KrMarketHeadOne(kind, 1, size, HandleToLong(m_hWnd), int(date), int(time));
  const int sent = KR_RADorivuSendReqData(server, reinterpret_cast<char*>(&head), body, nullptr, nullptr, nullptr,
                                          nullptr);
  if (sent < 0)
    Log6("CKR_QuicklyTrade::SendMarketRequest", __LINE__,
         kind == 1101 ? "发送现货行情快照请求失败!" : "发送期权行情快照请求失败!");
  return sent;
}

// Gives the stock market that belongs to an option market, or -1 after logging. FinishSwitch takes
// -1 as a reason to leave the underlying key and its request alone.
int CKR_QuicklyTrade::OptionExchangeToStockExchange(int market) {
  const int stock = KrOptionToStockMarket(market);
  if (stock >= 0) return stock;
  CString text;
  text.Format("期权市场类型[%d]转换现货市场类型失败!", market);
  Log6("CKR_QuicklyTrade::OptionExchangeToStockExchange", __LINE__, text);
  return -1;
}

// Fetches the snapshot for the key that FinishSwitch stored in m_codeKey. Without a server or a
// key it returns FALSE and leaves the buffer as it is. After a failed fetch the buffer is gone, so
// callers may rely on the pointer and count only after TRUE.
BOOL CKR_QuicklyTrade::RefreshOptionSnapshot() {
  if (m_nOptionMarket == -1 || m_nCodeKeys <= 0) return FALSE;
  if (KR_RADorivuGetMaintianData(m_nOptionMarket, 1104, m_pOptionSnap, m_nOptionSnaps, m_nOptionSnapBytes,
                                 m_codeKey, m_nCodeKeys, (KR_ENUM_TICKDATA)0) != 0 ||
      !m_pOptionSnap || m_nOptionSnaps <= 0) {
    // Pointer and counts are cleared together with the delete, so no later reader sees freed
    // memory and the next fetch starts from null.
    delete[] m_pOptionSnap;
    m_pOptionSnap = nullptr;
    m_nOptionSnaps = m_nOptionSnapBytes = 0;
    return FALSE;
  }
  // The byte count is raised to at least what the rows occupy: two rows need 2 * 292 = 584.
  if (m_nOptionSnapBytes < m_nOptionSnaps * kOptionSnapSize) m_nOptionSnapBytes = m_nOptionSnaps * kOptionSnapSize;
  return TRUE;
}

// The counterpart for the underlying, with kind 1101 and m_underKey. Its buffer feeds
// UpdateMoneyness here and the underlying price used in the risk checks.
BOOL CKR_QuicklyTrade::RefreshUnderlyingSnapshot() {
  if (m_nStockMarket == -1 || m_nUnderKeys <= 0) return FALSE;
  if (KR_RADorivuGetMaintianData(m_nStockMarket, 1101, m_pUnderSnap, m_nUnderSnaps, m_nUnderSnapBytes, m_underKey,
                                 m_nUnderKeys, (KR_ENUM_TICKDATA)0) != 0 ||
      !m_pUnderSnap || m_nUnderSnaps <= 0) {
    delete[] m_pUnderSnap;
    m_pUnderSnap = nullptr;
    m_nUnderSnaps = m_nUnderSnapBytes = 0;
    return FALSE;
  }
  if (m_nUnderSnapBytes < m_nUnderSnaps * kUnderSnapSize) m_nUnderSnapBytes = m_nUnderSnaps * kUnderSnapSize;
  return TRUE;
}

// ---- the switch --------------------------------------------------------------------------------------------

namespace {
// Inserts the code at the top of the contract box (once) and selects it.
void PutOnTop(CComboBox& box, const CString& code) {
  // Searching from -1 covers the whole list. Deleting the old entry first keeps the code in the
  // box once, and SetCurSel sends no selection notice, so this does not run the pick handler
  // again.
  const int at = box.FindStringExact(-1, code);
  if (at >= 0) box.DeleteString(at);
  box.InsertString(0, code);
  box.SetCurSel(0);
}
}  // namespace


// Switches to the code already stored in m_strOptionCode and does nothing when it is empty. Both
// lookups must succeed before FinishSwitch, which reads the new contract out of m_basic.
void CKR_QuicklyTrade::SwitchContract() {
  if (m_strOptionCode.IsEmpty()) return;
  if (!FindBasicInfo(m_strOptionCode)) {
    CString text;
    text.Format("在基本信息中找不到该合约[%s]的相关信息,禁止交易", (LPCSTR)m_strOptionCode);
    MessageBox(text, "提示", MB_ICONERROR);
    return;
  }
  if (!FindContractRow(m_strOptionCode)) {
    CString text;
    text.Format("在合约列表中找不到该合约[%s]的相关信息,禁止交易", (LPCSTR)m_strOptionCode);
    MessageBox(text, "提示", MB_ICONERROR);
    return;
  }
  // Done after both lookups, so a refused code is not put at the top of the box.
  PutOnTop(m_cbCode, m_strOptionCode);
  bool noList = false;
  FinishSwitch(true, &noList);
}

// Takes a code handed to the window. Failures go to the log instead of a message box. It returns 1
// when the switch went through and 0 for an empty code, a failed lookup or a code list that could
// not be loaded.
int CKR_QuicklyTrade::OnVerifyMsg(const CString& code) {
  // Cleared before anything else, so InitUIData stops before reading the saved file.
  m_bLoadSaved = FALSE;
  if (code.IsEmpty()) return 0;
  m_strOptionCode = code;
  PutOnTop(m_cbCode, code);
  // A code may be the 24-byte trade code at 16 or the 16-byte contract number at 0. The lookup is
  // skipped when m_basic already holds the contract.
  const std::string current = Field(m_basic + 16, 24);
  if (current != (LPCSTR)code && Field(m_basic, 16) != (LPCSTR)code && !FindBasicInfo(code)) {
    Log6("CKR_QuicklyTrade::OnVerifyMsg", __LINE__,
         ("在期权基本信息清单中无法找到合约[" + std::string((LPCSTR)code) + "]的基本信息项").c_str());
    return 0;
  }
  // The same test for the contract row, whose two codes lie at 20 and 4. An empty row forces the
  // lookup.
  const std::string row = Field(m_contract + 20, 24);
  if (row.empty() || (row != (LPCSTR)code && Field(m_contract + 4, 16) != (LPCSTR)code)) {
    const bool had = !row.empty();
    if (!FindContractRow(code)) {
      Log6("CKR_QuicklyTrade::OnVerifyMsg", __LINE__,
           (std::string(had ? "在期权合约列表中" : "在合约列表中") + "无法找到合约[" + (LPCSTR)code + "]的基本信息项")
               .c_str());
      return 0;
    }
  }
  bool noList = false;
  FinishSwitch(false, &noList);
  return noList ? 0 : 1;
}

void CKR_QuicklyTrade::OnContractPick() {
  const int at = m_cbCode.GetCurSel();
  if (at < 0) return;
  CString code;
  m_cbCode.GetLBText(at, code);
  // Picking the contract already shown ends here, so it causes no new requests and no ladder
  // reset.
  if (code.IsEmpty() || code == m_strOptionCode) return;
  m_strOptionCode = code;
  m_ladder.m_state.rebuildPending = true;
  if (!FindBasicInfo(code)) {
    CString text;
    text.Format("在基本信息中找不到该合约[%s]的相关信息,禁止交易", (LPCSTR)code);
    MessageBox(text, "提示", MB_ICONERROR);
    return;
  }
  if (!FindContractRow(code)) {
    CString text;
    text.Format("在合约列表中找不到该合约[%s]的相关信息,禁止交易", (LPCSTR)code);
    MessageBox(text, "提示", MB_ICONERROR);
    return;
  }
  bool noList = false;
  FinishSwitch(true, &noList);
}

// Common end of the three switch routes; m_basic must already hold the new contract. It returns
// false when no code list can be loaded, or when the code is not in the list and showBoxes is set.
// With showBoxes false a code missing from the list still finishes, but the market, price-type
// boxes, keys and requests are left as they were.
bool CKR_QuicklyTrade::FinishSwitch(bool showBoxes, bool* noCodeList) {
  CKR_QuicklyTrade& w = *this;
  KrLadderState& st = w.m_ladder.m_state;
  const char* b = w.m_basic;
  w.m_strContractNo = Field(b, 16).c_str();
  // Byte 93 is 'P' for a put, for which covered trading is refused, so the box is cleared.
  if (b[93] == 'P') w.m_chkCovered.SetCheck(BST_UNCHECKED);
  w.TakeIdentity();  // the first contract of a ladder opened without identity: saved from now on
  w.TellChooserShown();

  // Title: days to expiry, the restriction, the phase.
  const std::string base = TitleBase(Field(b + 40, 24).c_str(), IntAt(b, 122), w.Today(), b[212] == '1');
  // Kept without the phase suffix, so ApplyOptionSnapshot can append a new suffix without stacking
  // it on the old one.
  w.m_strTitleBase = base.c_str();
  w.SetWindowText(CString(base.c_str()) + SwitchPhaseSuffix(w.m_cPhase));
  // A wParam of 1 asks for the whole frame to be repainted, which includes the new title.
  w.SendMessage(WM_NCPAINT, 1, 0);

  // These limits serve until the first matching snapshot replaces them, because rangePending is
  // raised below.
  st.lower = UIntAt(b, 152);
  st.upper = UIntAt(b, 148);
  st.settle = UIntAt(b, 135);
  w.m_llStrike = UIntAt(b, 102);

  if (w.m_nCodeCount <= 0) w.LoadCodeList();
  // The chosen texts are saved before the boxes are refilled, since another market's list may hold
  // a different type at the same index.
  CString buyBefore, sellBefore;
  if (w.m_cbMarketBuy.GetCurSel() >= 0) w.m_cbMarketBuy.GetLBText(w.m_cbMarketBuy.GetCurSel(), buyBefore);
  if (w.m_cbMarketSell.GetCurSel() >= 0) w.m_cbMarketSell.GetLBText(w.m_cbMarketSell.GetCurSel(), sellBefore);
  if (w.m_nCodeCount <= 0 || !w.m_pCodeList) {
    *noCodeList = true;
    return false;
  }
  const char* row = nullptr;
  // The first row that matches either code ends the search.
  for (int i = 0; i < w.m_nCodeCount && !row; ++i) {
    const char* r = w.m_pCodeList + size_t(i) * kCodeSize;
    if (Field(r + 16, 24) == (LPCSTR)w.m_strOptionCode || Field(r, 16) == (LPCSTR)w.m_strOptionCode) row = r;
  }
  if (!row && showBoxes) {
    CString text;
    text.Format("在期权代码列表中找不到该合约[%s]的相关信息,禁止交易", (LPCSTR)w.m_strOptionCode);
    w.MessageBox(text, "提示", MB_ICONERROR);
    return false;
  }
  if (row) {
    w.m_nMarket = IntAt(row, 72);
    const char* const* items = nullptr;
    const int n = MarketPriceTypes(w.m_nMarket, &items);
    const std::pair<CComboBox*, const CString*> boxes[] = {{&w.m_cbMarketBuy, &buyBefore},
                                                            {&w.m_cbMarketSell, &sellBefore}};
    for (const auto& box : boxes) {
      box.first->ResetContent();
      for (int i = 0; i < n; ++i) box.first->AddString(items[i]);
      // A negative index leaves the box without a selection, as ResetContent left it.
      const int sel = ReselectPriceType(w.m_nMarket, *box.second);
      if (sel >= 0) box.first->SetCurSel(sel);
    }
    // The whole code row serves as the request key, both for the request below and for later
    // fetches.
    std::memcpy(w.m_codeKey, row, kCodeSize);
    w.m_nCodeKeys = 1;
    // The old contract's snapshot is no longer shown.
    delete[] w.m_pOptionSnap;
    w.m_pOptionSnap = nullptr;
    w.m_nOptionSnaps = w.m_nOptionSnapBytes = 0;
    if (w.m_nOptionMarket != -1) w.SendMarketRequest(w.m_nOptionMarket, 1104, kCodeSize, w.m_codeKey);
    // Market 6 maps to stock market 1 directly; other markets go through the conversion, which may
    // give -1.
    const int stock = w.m_nMarket == 6 ? 1 : w.OptionExchangeToStockExchange(w.m_nMarket);
    if (stock != -1) {
      std::memset(w.m_underKey, 0, sizeof w.m_underKey);
      // Builds the 60-byte key: 8 bytes at 0, 16 bytes at 24 and the market at 56. The memset
      // keeps the gaps zero.
      std::memcpy(w.m_underKey, b + 64, 8);
      std::memcpy(w.m_underKey + 24, b + 72, 16);
      const int32_t m = stock;
      std::memcpy(w.m_underKey + 56, &m, sizeof m);
      w.m_nUnderKeys = 1;
      delete[] w.m_pUnderSnap;
      w.m_pUnderSnap = nullptr;
      w.m_nUnderSnaps = w.m_nUnderSnapBytes = 0;
      if (w.m_nStockMarket != -1) w.SendMarketRequest(w.m_nStockMarket, 1101, 60, w.m_underKey);
    }
  }
  // Both flags wait for market data: the first makes the next matching snapshot set the price
  // limits, the second asks for centring.
  st.rangePending = true;
  st.centrePending = true;
  char kind[4];
  std::memcpy(kind, b + 88, 4);
  st.fourDecimals = KrFourDecimals(kind);
  // Levels needs fourDecimals, so the decimals are settled first. With one level or fewer the old
  // rows stay.
  const long long levels = rows::Levels(st.upper, st.lower, st.fourDecimals);
  if (levels > 1) w.m_ladder.ResetPriceRows(levels);
  // The account queries of the contract come with the account view (AfterSwitch).
  w.AfterSwitch();
  return true;
}

// ---- the timer ---------------------------------------------------------------------------------------------

void CKR_QuicklyTrade::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != 600001) {
    CKR_DialogExt::OnTimer(nIDEvent);
    return;
  }
  // A hidden window skips the whole round, including the search for servers and lists.
  if (!IsWindowVisible()) return;
  RenewServers();
  // Without a market server the lists are loaded as soon as one is found. With one, only lists
  // still empty are tried again. SwitchContract then takes up a code that was waiting for the
  // basic list, and returns at once when there is none.
  if (m_nOptionMarket == -1) {
    if (FindMarketServers() != -1) {
      LoadCodeList();
      if (LoadBasicList() == 0) SwitchContract();
    }
  } else {
    if (m_nCodeCount <= 0) LoadCodeList();
    if (m_nBasicCount <= 0 && LoadBasicList() == 0) SwitchContract();
  }
  // The trade server is sought separately, so the contract list can arrive before or after the
  // market lists.
  if (m_nTradeServer == -1) {
    if (FindTradeServer() != -1) LoadContractList();
  } else if (m_nContractCount <= 0) {
    LoadContractList();
  }
  RefreshCondTriggerColumns();
}

// ---- answers -----------------------------------------------------------------------------------------------

LRESULT CKR_QuicklyTrade::OnMsgMarketCentre(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal h;
  // The head is copied out of the message memory before its fields are read.
  std::memcpy(&h, reinterpret_cast<const void*>(wParam), sizeof h);
  if (h.nResult != 0) {
    const std::string text = Field(h.szResult, sizeof h.szResult);
    if (!text.empty() && (h.nFunNo == 1101 || h.nFunNo == 1104))
      Log6("CKR_QuicklyTrade::OnMsgMarketCentre", __LINE__,
           ((h.nFunNo == 1101 ? "请求现货行情快照失败:" : "请求期权行情快照失败:") + text).c_str());
    return 1;
  }
  if (h.nFunNo == 1101) {
    // The answer serves as a signal here: the rows are fetched again through the key, and the
    // views change only when that succeeds.
    if (RefreshUnderlyingSnapshot()) UpdateMoneyness();
  } else if (h.nFunNo == 1104) {
    if (RefreshOptionSnapshot()) ApplyOptionSnapshot();
  }
  return 1;
}

// Brings the ladder up to date from the first snapshot row: limits, title phase, the volume totals
// in row 1, then the view of the current mode.
void CKR_QuicklyTrade::ApplyOptionSnapshot() {
  if (!m_grid.m_hWnd || !m_pOptionSnap || m_nOptionSnaps <= 0) return;
  const KRMD_struOptionSnapshot* s = reinterpret_cast<const KRMD_struOptionSnapshot*>(m_pOptionSnap);
  const std::string code = Field(s->szTradeCode, sizeof s->szTradeCode);
  // A late answer for the previous contract is dropped here; otherwise its limits and volumes
  // would land in the new ladder.
  if (code != (LPCSTR)m_strOptionCode && Field(s->szCode, sizeof s->szCode) != (LPCSTR)m_strOptionCode) return;
  KrLadderState& st = m_ladder.m_state;
  if (st.rangePending) {
    st.upper = UIntAt(m_pOptionSnap, 284);
    st.lower = UIntAt(m_pOptionSnap, 288);
    const long long levels = rows::Levels(st.upper, st.lower, st.fourDecimals);
    // Returning here leaves rangePending raised, so the next snapshot tries the limits again.
    if (levels <= 1) return;
    m_ladder.ResetPriceRows(levels);
  }
  const char phase = s->arrcPhase[0];
  if (phase != m_cPhase) {
    SetWindowText(m_strTitleBase + SnapshotPhaseSuffix(phase));
    SendMessage(WM_NCPAINT, 1, 0);
    m_cPhase = phase;
  }
  long long bid = 0, ask = 0;
  for (int i = 0; i < 5; ++i) {
    bid = (long long)((unsigned long long)bid + (unsigned long long)s->arriSide1Volume[i]);  // wraps, never traps
    ask = (long long)((unsigned long long)ask + (unsigned long long)s->arriSide2Volume[i]);
  }
  char v[32];
  std::snprintf(v, sizeof v, "%lld", bid);
  // Writing only on a change keeps an unchanged tick from repainting the cell.
  if (m_grid.GetItemText(1, kColBid) != v) {
    m_grid.SetItemText(1, kColBid, v);
    m_grid.RedrawCell(1, kColBid);
  }
  std::snprintf(v, sizeof v, "%lld", ask);
  if (m_grid.GetItemText(1, kColAsk) != v) {
    m_grid.SetItemText(1, kColAsk, v);
    m_grid.RedrawCell(1, kColAsk);
  }
  float share = 0.0f;
  const std::string text = BidShareText(bid, ask, &share);
  auto* special = dynamic_cast<CKR_QuicklyTradeSpecialCell*>(m_grid.GetCell(1, kColPrice));
  // The share is compared beside the text, so a change in either one redraws the cell. A cell of
  // another class gets the text alone.
  if (m_grid.GetItemText(1, kColPrice) != text.c_str() || (special && special->m_fShare != share)) {
    m_grid.SetItemText(1, kColPrice, text.c_str());
    if (special) special->m_fShare = share;
    m_grid.RedrawCell(1, kColPrice);
  }
  switch (st.mode) {
    case 0: m_ladder.UpdateLadderMarket(); break;
    case 1: m_ladder.UpdateBookMarket(); break;
    case 2: RefreshOrderColumns(); break;
    case 3: RefreshCondTriggerColumns(); break;
    case 4: RefreshDealColumns(); break;
    default: break;
  }
}

// Shows the underlying price and the moneyness text. A price at or below zero hides both labels
// until a later snapshot brings a positive one.
void CKR_QuicklyTrade::UpdateMoneyness() {
  if (!m_pUnderSnap || m_nUnderSnaps <= 0) return;
  const long long P = IntAt(m_pUnderSnap, 88);
  CWnd* label = GetDlgItem(23060);
  CWnd* price = GetDlgItem(23067);
  if (!label || !price) return;
  if (P <= 0) {
    label->ShowWindow(SW_HIDE);
    price->ShowWindow(SW_HIDE);
    return;
  }
  if (!label->IsWindowVisible()) label->ShowWindow(SW_SHOW);
  if (!price->IsWindowVisible()) price->ShowWindow(SW_SHOW);
  bool out = false;
  const char* text = Moneyness(m_basic[93] != 'P', m_llStrike, P, &out);
  // Stored before the label is invalidated, so a repaint finds the new value.
  m_bOutOfMoney = out;
  label->SetWindowText(text);
  label->Invalidate();
  price->SetWindowText(UnderlyingPriceText(P, m_ladder.m_state.fourDecimals).c_str());
}
