// The option calculator: the library's application object and entries, the host and the page.
#include <winsock2.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "KrHeads.h"
#include "KrPath.h"
#include "KrPricingCalc.h"
#include "KrPluginApp.h"
#include "KrQuoteStore.h"
#include "KrShellWidgets.h"
#include "KrServerHeld.h"
#include "KrSymbolPicker.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "PricingCalcRes.h"
#include "ToolBox.h"
#include "KrQueryKitCore.h"

// ---- application object and entries --------------------------------------------------------------------

CKR_PluginApp theApp(TRUE);  // GDI+ (counted): the PNG button draws with it

// The module state must be switched before AfxGetInstanceHandle, which would otherwise give the
// handle of the calling module. RUNTIME_CLASS hands over CTargetCalc as a class that can be
// created by name of its type, which is why the host is declared with IMPLEMENT_DYNCREATE. The
// pair 10000, 10002 is the one a caller later uses to open the window.
extern "C" int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(10000, 10002, 1, "期权计算器", "期权计算器", (HMODULE)AfxGetInstanceHandle(),
                          RUNTIME_CLASS(CTargetCalc), nullptr);
}

extern "C" int KR_Exit() { return 0; }

namespace {

const char* const kRowLabels[krpricing::KR_PRICING_ROWS] = {"理论价格", "Delta", "Theta", "Gamma", "Vega", "Rho"};
const char kTitle[] = "期权计算器";
const char kPickFirst[] = "请选择一个期权品种！";

// The numeric edit family's digit test over a selection.
BOOL PrefixOk(const std::string& prefix, int intDigits, int decDigits) {
  KrNumEditRules rules;
  rules.bDecimal = TRUE;
  rules.nIntDigits = intDigits;
  rules.nDecDigits = decDigits;
  return KrNumEditPrefixOk(prefix, rules);
}

// A missing control gives an empty string, so CheckInput treats it like a field left blank.
CString FieldText(CWnd* page, int id) {
  CString s;
  if (CWnd* w = page->GetDlgItem(id)) w->GetWindowText(s);
  return s;
}

void SetField(CWnd* page, int id, const char* text) {
  if (CWnd* w = page->GetDlgItem(id)) w->SetWindowText(text);
}

// Record fields may fill their whole width without a closing zero, so the length is bounded by n:
// a field holding "510050" and zeros gives six characters, a full one gives n.
CString Fixed(const char* text, size_t n) { return CString(std::string(text, strnlen(text, n)).c_str()); }

}  // namespace

// ---- host -------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTargetCalc, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CTargetCalc, CKR_DialogExt)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CTargetCalc::CTargetCalc(CWnd* pParent) : CKR_DialogExt(IDD_PRICINGCALC_HOST, pParent) {}

CTargetCalc::~CTargetCalc() {}

void CTargetCalc::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CALC_TAB, m_tab);
}

BOOL CTargetCalc::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  // The page's template lies in this library's resources, so the module state has to be set before
  // Create looks for it.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!m_page.Create(IDD_THEOPRICE, this)) return -1;
  m_page.ShowWindow(SW_SHOW);
  m_tab.InsertItem(0, "常用指标");
  Layout();
  return TRUE;
}

// Position messages can arrive while the dialog is still being built; Layout itself returns early
// until both children have windows.
void CTargetCalc::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CKR_DialogExt::OnWindowPosChanged(lpwndpos);
  Layout();
}

void CTargetCalc::Layout() {
  if (!m_tab.m_hWnd || !m_page.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_tab.MoveWindow(rc.left + 8, rc.top + 1, rc.Width() - 2, 22);
  // The page starts where the tab strip ends: the strip's top 1 plus its height 22 gives 23. In a
  // client area of 800 by 600 the page gets 788 by 535.
  m_page.MoveWindow(rc.left + 8, rc.top + 23, rc.Width() - 12, rc.Height() - 65);
}

// ---- page -------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgTheoPrice, CDialogEx)
ON_BN_CLICKED(IDC_PICK, OnBtnSelect)
ON_CBN_SELCHANGE(IDC_CONTRACT, OnCbnSelchangeContract)
ON_NOTIFY(NM_CLICK, IDC_PRICESOURCE, OnPriceTypeLink)
ON_NOTIFY(NM_RETURN, IDC_PRICESOURCE, OnPriceTypeLink)
ON_BN_CLICKED(IDC_CALC, OnBtnCalc)
ON_BN_CLICKED(IDC_AUTOCALC, OnBtnAutoCalc)
ON_BN_CLICKED(IDC_RESET, OnBtnReset)
ON_NOTIFY(LVN_GETDISPINFOA, IDC_RESULTS, OnLvnGetdispinfo)
ON_MESSAGE(WM_KR_MARKETANSWER, OnMarketAnswer)
END_MESSAGE_MAP()

CDlgTheoPrice::CDlgTheoPrice(CWnd* pParent) : CDialogEx(IDD_THEOPRICE, pParent) {
  // The request item and the quote are plain records handed over as raw bytes, so they start as
  // zeros instead of leftover memory.
  std::memset(&m_item, 0, sizeof m_item);
  std::memset(&m_quote, 0, sizeof m_quote);
  for (int i = 0; i < krpricing::KR_PRICING_ROWS; ++i) {
    m_rowName[i] = kRowLabels[i];
    m_rowValue[i] = "0";
  }
}

CDlgTheoPrice::~CDlgTheoPrice() {}

// Only control objects are attached here; no values are exchanged. The input texts are read and
// written by control id through FieldText and SetField.
void CDlgTheoPrice::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PICK, m_btnPick);
  DDX_Control(pDX, IDC_RESULTS, m_list);
  DDX_Control(pDX, IDC_VOLATILITY, m_editVol);
  DDX_Control(pDX, IDC_RATE, m_editRate);
  DDX_Control(pDX, IDC_CONTRACT, m_combo);
  DDX_Control(pDX, IDC_PRICESOURCE, m_link);
}

BOOL CDlgTheoPrice::OnInitDialog() {
  CDialogEx::OnInitDialog();
  for (int id : {IDC_STRIKE, IDC_VOLATILITY, IDC_FOLLOWPRICE, IDC_RATE}) SetField(this, id, "0");
  // The servers are looked up first because FetchBasicInfo does nothing without an option server.
  // If none is up yet, OnBtnSelect repeats both calls.
  GetMarketAccountInfo();
  FetchBasicInfo();
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                          LVS_EX_DOUBLEBUFFER);
  m_list.InsertColumn(0, "指标名称", LVCFMT_LEFT, 225);
  m_list.InsertColumn(1, "指标值", LVCFMT_LEFT, 225);
  m_list.SetItemCount(krpricing::KR_PRICING_ROWS);
  // The picker's image strip beside the program (four states side by side).
  char exe[MAX_PATH] = {0};
  const DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder(exe, n);
  const size_t cut = folder.find_last_of("\\/");
  // The folder is the path up to the last separator, without it; a path with no separator falls
  // back to the current folder.
  folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
  const std::string path = KrPathJoin(folder, "config", "icon", "tb1-001.png");
  wchar_t wide[MAX_PATH] = {0};
  ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  m_btnPick.LoadImageFile(wide);
  m_btnPick.m_strCaption = "换";
  m_btnPick.SetWindowText("换");
  for (CEditEx* e : {&m_editVol, &m_editRate}) {
    // Two digits are allowed before the point and four after it, so "12" takes no third digit and
    // "1.2345" no fifth decimal. PrefixOk makes that decision for the edit, and with the range tip
    // off a refused key is silent.
    e->SetLimits(1, 2, 4);
    e->m_bRangeTip = FALSE;
    e->m_bWhiteFrame = TRUE;
    e->m_pfnPrefix = &PrefixOk;
  }
  return TRUE;
}

// Sources 1 to 5 run from the fifth ask to the first, 6 to 10 from the first bid to the fifth, and
// 11 is the last price. These numbers also serve as menu command ids and as m_source, so the order
// of the table must not change.
const char* CDlgTheoPrice::SourceName(int source) {
  static const char* const kNames[12] = {"",    "卖5", "卖4", "卖3", "卖2", "卖1",
                                         "买1", "买2", "买3", "买4", "买5", "最新价"};
  return source >= 1 && source <= 11 ? kNames[source] : "";
}

// Runs modally, so the caller continues after the tip is closed. The module state is set so that
// the tip's template is found in this library.
void CDlgTheoPrice::Tip(const char* text) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CKR_Tip_Dlg dlg(this, IDD_PRICINGCALC_TIP, IDC_TIPTEXT, AfxGetInstanceHandle());
  dlg.SetTipTitle(kTitle);
  dlg.SetTipText(text);
  dlg.DoModal();
}

void CDlgTheoPrice::GetMarketAccountInfo() {
  // The servers found are kept while the market data layer knows them; a switch of site or a new login ends
  // them and makes new ones: the list is asked again, and the option lists read from an ended option server
  // are read anew from the new one.
  if (!KrMarketServersStale(m_optionServer, m_stockServer, &KR_RADorivuGetServerState, KrMarketLookUp::kEndedOrNone))
    return;
  // The old handle is kept to tell whether the option server really changed; a change of the stock
  // server alone leaves the option lists in place.
  const int oldOption = m_optionServer;
  m_optionServer = m_stockServer = -1;
  CKRRADorivuServerAccountInfo* list = nullptr;
  int count = 0;
  if (KR_RADorivuGetServerAccoutInfo(list, count, 0) != 0) list = nullptr;
  for (int i = 0; list && i < count; ++i) {
    // The first entry of each type wins, and a type that isn't listed leaves its handle at -1,
    // which the other methods take as no server.
    if (list[i].nType == 10213 && m_optionServer == -1) m_optionServer = list[i].nHandle;
    if (list[i].nType == 10211 && m_stockServer == -1) m_stockServer = list[i].nHandle;
  }
  delete[] list;
  // FetchBasicInfo loads only into an empty m_basic and ReqUnderlyingMarketData only while
  // m_haveCodes is false, so clearing them here is what makes both read again from the new server.
  if (m_optionServer != oldOption) {
    m_basic.clear();
    m_codes.clear();
    m_haveCodes = false;
  }
}

// Loads the contract list once and keeps it; a failed or empty read leaves m_basic empty, so the
// next call tries again.
void CDlgTheoPrice::FetchBasicInfo() {
  if (m_optionServer == -1 || !m_basic.empty()) return;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(m_optionServer, 1032, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL) == 0 && rows &&
      count > 0)
    m_basic.assign(reinterpret_cast<KRMD_struOptionBasicInfo*>(rows),
                   reinterpret_cast<KRMD_struOptionBasicInfo*>(rows) + count);
  // The row buffer belongs to the caller and is released on both outcomes; deleting a null pointer
  // does nothing.
  delete[] rows;
}

// Leaving the picker without OK changes nothing. Otherwise the order matters: servers, contract
// list, contract details, then the request, since each step uses what the one before it stored.
void CDlgTheoPrice::OnBtnSelect() {
  int rc;
  CString code;
  {
    // The module state is switched for the picker alone and goes back at the closing brace; the
    // result and the code are copied out because the dialog ends there too.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CKR_Com_VerifySelect dlg(IDD_PRICINGCALC_PICK, this);
    rc = int(dlg.DoModal());
    code = dlg.m_strContractCode;
  }
  if (rc != IDOK) return;
  for (int id : {IDC_VOLATILITY, IDC_FOLLOWPRICE, IDC_RATE, IDC_STRIKE, IDC_EXPIRY, IDC_UNDERLYING})
    SetField(this, id, "");
  // The market servers may have come up since the page opened.
  GetMarketAccountInfo();
  FetchBasicInfo();
  FindOptionInfo(code);
  ReqUnderlyingMarketData();
  // The contract is stored after ReqUnderlyingMarketData, which fills in its market; stored
  // earlier, the copy would lack the value that OnCbnSelchangeContract needs for its own request.
  m_picked.push_back(m_current);
  const int at = m_combo.AddString(m_current.code);
  m_combo.SetCurSel(at);
  ShowContractItem(m_current);
  // Calculation and reset are refused while this count is zero.
  ++m_count;
}

void CDlgTheoPrice::FindOptionInfo(const CString& code) {
  m_current.code = code;
  for (const KRMD_struOptionBasicInfo& r : m_basic) {
    if (Fixed(r.szTradeCode, sizeof r.szTradeCode) != code) continue;
    // Any mark other than 'C' counts as a put.
    m_put = r.cCallOrPut != 'C' ? 1 : 0;
    m_current.expiry = r.nExpireDate;
    // Exercise prices are whole numbers in ten-thousandths: 25000 is shown as "2.5000" and kept as
    // 2.5 in m_K for the model.
    m_current.strike.Format("%0.4f", r.nExercisePrice / 10000.0);
    m_K = r.nExercisePrice / 10000.0;
    m_current.underName = Fixed(r.szUnderlyingName, sizeof r.szUnderlyingName);
    m_current.underCode = Fixed(r.szUnderlyingCode, sizeof r.szUnderlyingCode);
    break;
  }
}

void CDlgTheoPrice::ReqUnderlyingMarketData() {
  if (!m_haveCodes && m_optionServer != -1) {
    char* rows = nullptr;
    int count = 0;
    if (KR_RADorivuGetMaintianData(m_optionServer, 1012, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL) == 0 &&
        rows && count > 0) {
      m_codes.assign(reinterpret_cast<CKRDCM_struOptionMarketCode*>(rows),
                     reinterpret_cast<CKRDCM_struOptionMarketCode*>(rows) + count);
      // Set only once rows have arrived, so a failed read is repeated at the next pick.
      m_haveCodes = true;
    }
    delete[] rows;
  }
  for (const CKRDCM_struOptionMarketCode& c : m_codes) {
    if (Fixed(c.szTradeCode, sizeof c.szTradeCode) != m_current.code) continue;
    const int flag = c.nMarket == 6 ? 1 : -1;
    // The record is cleared before the copies, so bytes after a short code or name are zero. Codes
    // are cut to 8 characters and names to 16.
    std::memset(&m_item, 0, sizeof m_item);
    std::strncpy(m_item.szCode, std::string((LPCSTR)m_current.underCode).substr(0, 8).c_str(), 8);
    std::strncpy(m_item.szName, std::string((LPCSTR)m_current.underName).substr(0, 16).c_str(), 16);
    m_item.nMarket = flag;
    // The flag is kept with the contract as well, so that choosing it again from the list can
    // rebuild the request without searching m_codes.
    m_current.market = flag;
    SendMarketRequest();
  }
}

// Sends one request for the item in m_item, which the caller must have filled. Without a stock
// server, or while its link isn't up, nothing is sent and the follow price stays as it is.
void CDlgTheoPrice::SendMarketRequest() {
  if (m_stockServer == -1) return;
  int state = 0;
  if (!krquery::ServerLinked(KR_RADorivuGetServerState(m_stockServer, state))) return;
  __KR_ReqHead_Normal head;
  std::memset(&head, 0, sizeof head);
  head.nHeadSize = sizeof head;
  head.nServiceType = 1000000;
  head.nFunNo = 1101;
  head.nItemGroups = 1;
  head.nItemCount[0] = 1;
  head.nItemSize[0] = sizeof m_item;
  // The answer comes back to this window as this message, and OnMarketAnswer accepts it only with
  // the function number set above.
  head.nAnsMsg = WM_KR_MARKETANSWER;
  KR_SetHeadWnd(head, m_hWnd);
  head.nPackId = 0;
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);  // one clock reading
  head.nDate = int32_t(date);
  head.nTime = int32_t(time);
  head.nReqClass = 3;
  KR_RADorivuSendReqData(m_stockServer, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(&m_item), nullptr,
                         nullptr, nullptr, nullptr);
}

// Reads the snapshot held by the market data layer for m_item and shows the price of the chosen
// source. It needs both a stock server and a loaded contract list.
void CDlgTheoPrice::UpdateFollowPrice() {
  if (m_stockServer == -1 || m_basic.empty()) return;
  char* rows = nullptr;
  int count = 0;
  // Cleared before the read, so a failed one can't leave the prices of the previous underlying in
  // place.
  std::memset(&m_quote, 0, sizeof m_quote);
  if (KR_RADorivuGetMaintianData(m_stockServer, 1101, rows, count, 0, reinterpret_cast<char*>(&m_item), 1,
                                 KR_TICKDATA_ALL) == 0 &&
      rows && count > 0)
    std::memcpy(&m_quote, rows, std::min(sizeof m_quote, size_t(324)));
  delete[] rows;
  const long long price = krpricing::KrPricingSourcePrice(m_source, m_quote.nLastPrice, m_quote.nPreClose,
                                                          m_quote.nAskPrice, m_quote.nBidPrice);
  // Prices are in ten-thousandths: 25030 becomes 2.503 and is shown as "2.5030".
  m_S = price / 10000.0;
  CString text;
  text.Format("%0.4f", m_S);
  SetField(this, IDC_FOLLOWPRICE, text);
}

// Shows the contract's own data and sets m_expiry for the model: an expiry of 20270324 appears as
// "2027-03-24". The follow price shown is the last known m_S until a new snapshot comes.
void CDlgTheoPrice::ShowContractItem(const Contract& c) {
  m_expiry = c.expiry;
  SetField(this, IDC_STRIKE, c.strike);
  char date[24];
  krpricing::KrPricingDateText(c.expiry, date, sizeof date);
  SetField(this, IDC_EXPIRY, date);
  SetField(this, IDC_UNDERLYING, c.underName);
  CString s;
  s.Format("%0.4f", m_S);
  SetField(this, IDC_FOLLOWPRICE, s);
}

void CDlgTheoPrice::OnPriceTypeLink(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  CMenu menu;
  menu.CreatePopupMenu();
  // Menu order differs from the numbering: the last price, 11, sits between the asks and the bids.
  static const int kOrder[11] = {1, 2, 3, 4, 5, 11, 6, 7, 8, 9, 10};
  for (int source : kOrder) menu.AppendMenu(MF_STRING, UINT_PTR(source), SourceName(source));
  CPoint pt;
  ::GetCursorPos(&pt);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command; a dismissed
  // menu gives 0, and source and link text stay unchanged.
  const int chosen = int(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, pt.x, pt.y, this));
  if (chosen <= 0) return;
  m_source = chosen;
  UpdateFollowPrice();
  CString link;
  link.Format("<a>%s</a>", SourceName(chosen));
  m_link.SetWindowText(link);
}

// wParam points to the answer's header, which is copied before use. The message serves as a
// signal: prices are read from the layer by UpdateFollowPrice, not from the message.
LRESULT CDlgTheoPrice::OnMarketAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  if (head.nResult != 0 || head.nFunNo != 1101) return 1;
  UpdateFollowPrice();
  // The field has to be refreshed first because ShowResult reads the price back from it. With
  // another source, snapshots update the price without recalculating.
  if (m_auto && m_source == krpricing::KR_PRICING_SOURCE_LAST) ShowResult();
  return 1;
}

void CDlgTheoPrice::OnCbnSelchangeContract() {
  if (m_combo.GetCount() < 1) return;
  const int sel = m_combo.GetCurSel();
  // The list position is used as the index into m_picked, so both must keep the same order; they
  // are filled and emptied together.
  if (sel < 0 || sel >= int(m_picked.size())) return;
  m_current = m_picked[size_t(sel)];
  FindOptionInfo(m_current.code);  // the put flag and K
  ShowContractItem(m_current);
  std::memset(&m_item, 0, sizeof m_item);
  std::strncpy(m_item.szCode, std::string((LPCSTR)m_current.underCode).substr(0, 8).c_str(), 8);
  std::strncpy(m_item.szName, std::string((LPCSTR)m_current.underName).substr(0, 16).c_str(), 16);
  m_item.nMarket = m_current.market;
  GetMarketAccountInfo();  // the stock market server may have been replaced since the pick
  SendMarketRequest();
}

BOOL CDlgTheoPrice::CheckInput() {
  // The order must match the indexes used by KrPricingFirstEmptyField and KrPricingEmptyFieldTip.
  // With volatility (3) and rate (5) both blank, the tip names volatility.
  static const int kIds[krpricing::KR_PRICING_CHECKED_FIELDS] = {IDC_STRIKE,     IDC_EXPIRY,      IDC_UNDERLYING,
                                                                 IDC_VOLATILITY, IDC_FOLLOWPRICE, IDC_RATE};
  CString texts[krpricing::KR_PRICING_CHECKED_FIELDS];
  const char* p[krpricing::KR_PRICING_CHECKED_FIELDS];
  for (int i = 0; i < krpricing::KR_PRICING_CHECKED_FIELDS; ++i) {
    // The strings stay in texts because p holds pointers into them.
    texts[i] = FieldText(this, kIds[i]);
    p[i] = texts[i];
  }
  const int empty = krpricing::KrPricingFirstEmptyField(p);
  if (empty < 0) return TRUE;
  Tip(krpricing::KrPricingEmptyFieldTip(empty));
  return FALSE;
}

void CDlgTheoPrice::ShowResult() {
  // The follow price the field shows (typed or taken from the last snapshot).
  m_S = std::atof(FieldText(this, IDC_FOLLOWPRICE));
  SYSTEMTIME st;
  KRComBaseTool_GetLocalTime(&st);
  // The clock is read once before the loop, so the six rows share the same time to expiry.
  const krpricing::KrClockReading now = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
  const krpricing::KrPricingInputs in = {m_put, m_expiry, m_S, m_K};
  for (int row = 0; row < krpricing::KR_PRICING_ROWS; ++row) {
    const CString rate = FieldText(this, IDC_RATE), vol = FieldText(this, IDC_VOLATILITY);
    krpricing::ReadRateAndVolatility(rate, vol, &m_r, &m_sigma);
    const double v = krpricing::PricingRowValue(row, in, now, rate, vol);
    char text[64];
    krpricing::KrPricingRowText(v, text, sizeof text);
    m_rowValue[row] = text;
  }
  m_list.SetItemCount(krpricing::KR_PRICING_ROWS);
  // The list takes its texts through OnLvnGetdispinfo, so redrawing it is enough to show the new
  // m_rowValue.
  m_list.Invalidate(FALSE);
}

void CDlgTheoPrice::SetAuto(int on) {
  m_auto = on;
  SetField(this, IDC_AUTOCALC, on ? "停止计算" : "自动计算");
}

void CDlgTheoPrice::OnBtnCalc() {
  if (m_count == 0) {
    Tip(kPickFirst);
    return;
  }
  // Checked before automatic mode is switched off, so a blank field leaves that mode running.
  if (!CheckInput()) return;
  if (m_auto) SetAuto(0);
  ShowResult();
}

void CDlgTheoPrice::OnBtnAutoCalc() {
  if (m_count == 0) {
    Tip(kPickFirst);
    return;
  }
  if (m_auto) {
    SetAuto(0);
    return;
  }
  // Automatic mode is switched on before the check and taken back if a field is blank, once the
  // tip is closed.
  SetAuto(1);
  if (CheckInput())
    ShowResult();
  else
    SetAuto(0);
}

// Empties picks, fields and results and stops automatic calculation; the chosen price source and
// its link text stay.
void CDlgTheoPrice::OnBtnReset() {
  if (m_count == 0) return;
  m_picked.clear();
  m_combo.ResetContent();
  m_combo.SetCurSel(-1);
  m_count = 0;
  for (int id : {IDC_VOLATILITY, IDC_FOLLOWPRICE, IDC_RATE, IDC_STRIKE, IDC_EXPIRY, IDC_UNDERLYING})
    SetField(this, id, "");
  for (CString& v : m_rowValue) {
    char text[64];
    krpricing::KrPricingRowText(0.0, text, sizeof text);  // a zero as every row value is shown
    v = text;
  }
  m_list.SetItemCount(krpricing::KR_PRICING_ROWS);
  m_list.Invalidate(FALSE);
  SetAuto(0);
}

void CDlgTheoPrice::OnLvnGetdispinfo(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVDISPINFOA* info = reinterpret_cast<NMLVDISPINFOA*>(pNMHDR);
  if (pResult) *pResult = 0;
  LVITEMA& item = info->item;
  if (!(item.mask & LVIF_TEXT) || item.iItem < 0 || item.iItem >= krpricing::KR_PRICING_ROWS || !item.pszText ||
      item.cchTextMax <= 0)
    return;
  const CString& text = item.iSubItem == 0 ? m_rowName[item.iItem] : m_rowValue[item.iItem];
  // Copies at most cchTextMax - 1 characters and adds the closing zero, so a longer text is cut to
  // the list's buffer.
  lstrcpynA(item.pszText, text, item.cchTextMax);
}
