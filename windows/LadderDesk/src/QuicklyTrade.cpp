// The quick-trade window: its controls and their dressing, the ladder's dressing and the window size, the
// settings reload, the identity from the hub, the contract chooser, layout and painting, and the refresh of
// the account overlays.
#include <algorithm>
#include <cstring>

#include "KrAfxPlace.h"
#include "KrCondTrigger.h"
#include "KrAccountStore.h"
#include "KrLadderDesk.h"
#include "KrQueryKitLayers.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "KrSymbolPicker.h"
#include "KrTradePipe.h"
#include "FeedRows.h"
#include "TradeRecOptionOrder.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "LayoutStore.h"
#include "SettingsVault.h"

using namespace krladder;

namespace {

// The fixed 16-character fields need not end in a zero when they are full. The length is therefore
// capped here instead of trusting a terminator, so a full field yields 16 characters and a zeroed
// one an empty string.
CString Field16(const char* p) { return CString(p, (int)strnlen(p, 16)); }

// OnPaint fills the area under the frame static with A and the area above it with B. OnCtlColor
// hands the same two brushes to the controls lying there, so a control moved from one area to the
// other needs its case changed as well.
const COLORREF kStripA = RGB(208, 206, 207);
const COLORREF kStripB = RGB(182, 180, 181);
const COLORREF kQuickRed = RGB(255, 0, 0);
const COLORREF kQuickGreen = RGB(30, 146, 3);
const COLORREF kGrey = RGB(155, 155, 155);

// Legend statics of the short-cut actions that have one (action, key static).
const struct {
  int action, id;
} kLegend[] = {{0, 23024}, {1, 23027}, {2, 23034}, {3, 23029}, {7, 23033}, {8, 23031}};

// The order matters: index i here is also the index into m_btnQty and into quickAmount of the
// default parameters. The ids are not consecutive, which is why OnQuickQty looks the id up instead
// of subtracting a base.
const UINT kQtyIds[4] = {23006, 23007, 23008, 23011};


}  // namespace

IMPLEMENT_DYNCREATE(CKR_QuicklyTrade, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKR_QuicklyTrade, CKR_DialogExt)
ON_MESSAGE(WM_KR_WNDINIT, OnWndInit)
ON_MESSAGE(WM_KR_WNDEXIT, OnWndExit)
ON_MESSAGE(WM_KR_QUICKTRADECODE, OnQuickTradeCode)
ON_MESSAGE(WM_KR_QUICKTRADESHOWS, OnQuickTradeShows)
ON_MESSAGE(WM_KR_MARKETANSWER, OnMsgMarketCentre)
ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgTradeCentre)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_COMMAND(23010, OnMarketBuy)
ON_COMMAND(23013, OnMarketSell)
ON_WM_TIMER()
ON_CBN_SELCHANGE(20001, OnContractSelChange)
ON_BN_CLICKED(23014, OnShortKeyBoxClicked)
ON_BN_CLICKED(23003, OnCoveredBoxClicked)
ON_MESSAGE(WM_KR_SETTINGCHANGED, OnSettingChanged)
ON_MESSAGE(WM_KR_LADDER_LCLICK, OnLadderLClick)
ON_MESSAGE(WM_KR_LADDER_RCLICK, OnLadderRClick)
ON_COMMAND(23002, OnChooser)
ON_COMMAND_RANGE(23006, 23011, OnQuickQty)
ON_WM_WINDOWPOSCHANGING()
ON_WM_WINDOWPOSCHANGED()
ON_WM_GETMINMAXINFO()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
ON_WM_HELPINFO()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CKR_QuicklyTrade::CKR_QuicklyTrade()
    : CKR_DialogExt(IDD_KR_QUICKLYTRADE, nullptr),
      m_edQty(KR_NUMEDIT_LADDER),
      m_ladder(m_grid),
      m_nRows(m_ladder.m_state.rows),
      m_nDisplayMode(m_ladder.m_state.mode),
      m_nRefPriceRow(m_ladder.m_state.markedRow),
      m_llIdentity(-1),
      m_bLoadSaved(TRUE),
      m_bOrderSuccessTip(FALSE),
      m_bShortcutOn(FALSE),
      m_bOutOfMoney(FALSE),
      m_pShortCuts(nullptr),
      m_nShortCuts(0),
      m_pDefaults(nullptr),
      m_nDefaults(0),
      m_nTradeServer(-1),
      m_nTradeIndex(-1),
      m_nOptionMarket(-1),
      m_nStockMarket(-1),
      m_pCodeList(nullptr),
      m_nCodeCount(0),
      m_pBasicList(nullptr),
      m_nBasicCount(0),
      m_pContractList(nullptr),
      m_nContractCount(0),
      m_cPhase('0'),
      m_nMarket(-1),
      m_llStrike(0),
      m_nCodeKeys(0),
      m_nUnderKeys(0),
      m_pOptionSnap(nullptr),
      m_nOptionSnaps(0),
      m_nOptionSnapBytes(0),
      m_pUnderSnap(nullptr),
      m_nUnderSnaps(0),
      m_nUnderSnapBytes(0),
      m_pConds(nullptr),
      m_nConds(0),
      m_nCondBytes(0),
      m_pOrders(nullptr),
      m_nOrders(0),
      m_nOrderBytes(0),
      m_pDeals(nullptr),
      m_nDeals(0),
      m_nDealBytes(0),
      m_nLastCondFill(-1),
      m_nLastOrderFill(-1),
      m_nLastDealFill(-1),
      m_pAccounts(nullptr),
      m_nAccounts(0),
      m_pReq0304(nullptr),
      m_pReq0306(nullptr),
      m_pReq0302(nullptr),
      m_nReq0304(0),
      m_nReq0306(0),
      m_nReq0302(0),
      m_pReq0202(nullptr),
      m_nReq0202(0),
      m_nReq0202Cap(0),
      m_pAns0202(nullptr),
      m_nAns0202(0),
      m_nAns0202Bytes(0),
      m_pPositions(nullptr),
      m_nPositions(0),
      m_nPositionBytes(0),
      m_llMaxBuy(0),
      m_llMaxSell(0),
      m_bAdapterRead(FALSE),
      m_nRefCounter(0),
      m_bTracking(FALSE),
      m_nFrameCx(0),
      m_nOverlayCells(0),
      m_nCellDepth(0),
      m_nHolderIndex(-1),
      m_llOrderPrice(0),
      m_llOrderQty(0),
      m_pRows0200(nullptr),
      m_nRows0200(0),
      m_nRows0200Cap(0),
      m_nCancelRows(0),
      m_bRevoking(FALSE),
      m_pAns0200(nullptr),
      m_nAns0200(0),
      m_nAns0200Bytes(0),
      m_pAns0201(nullptr),
      m_nAns0201(0),
      m_nAns0201Bytes(0) {
  // These are raw record buffers and tables, and zeroes mean "nothing held". Field16 of the
  // cleared m_basic is an empty string, so it matches no contract number until FindBasicInfo has
  // copied a row in.
  std::memset(m_szAdapter, 0, sizeof m_szAdapter);
  std::memset(m_szOrderRef, 0, sizeof m_szOrderRef);
  std::memset(m_shortcutKey, 0, sizeof m_shortcutKey);
  std::memset(m_shortcutLevel, 0, sizeof m_shortcutLevel);
  std::memset(m_basic, 0, sizeof m_basic);
  std::memset(m_contract, 0, sizeof m_contract);
  std::memset(m_codeKey, 0, sizeof m_codeKey);
  std::memset(m_underKey, 0, sizeof m_underKey);
  // The ladder pulls its quotes through this callback and gets null unless the held row belongs to
  // the contract now shown. Both codes are compared because m_strOptionCode may hold either of
  // them, just as FindBasicInfo accepts either.
  m_ladder.snapshot = [this]() -> const KRMD_struOptionSnapshot* {
    if (!RefreshOptionSnapshot()) return nullptr;
    const auto* s = reinterpret_cast<const KRMD_struOptionSnapshot*>(m_pOptionSnap);
    const CString code(s->szTradeCode, (int)strnlen(s->szTradeCode, sizeof s->szTradeCode));
    const CString number(s->szCode, (int)strnlen(s->szCode, sizeof s->szCode));
    return code == m_strOptionCode || number == m_strOptionCode ? s : nullptr;
  };
  // The ladder asks for one overlay at a time. An overlay that is neither orders nor conditions
  // falls through to the deals, so a new overlay kind needs its own branch here.
  m_ladder.refresh = [this](CKR_LadderContent::Overlay o) {
    if (o == CKR_LadderContent::kOrders) RefreshOrderColumns();
    else if (o == CKR_LadderContent::kConditions) RefreshCondTriggerColumns();
    else RefreshDealColumns();
  };
  m_ladder.hasContract = [this] { return HasContract() != FALSE; };
}

// Each buffer goes back the way its type demands. m_pConds is cast first because delete[] must see
// the element type, and the account table goes through the library's own free function instead of
// delete[].
CKR_QuicklyTrade::~CKR_QuicklyTrade() {
  delete[] m_pShortCuts;
  delete[] m_pDefaults;
  delete[] m_pCodeList;
  delete[] m_pBasicList;
  delete[] m_pContractList;
  delete[] static_cast<KR_struCondTrigger*>(m_pConds);
  delete[] m_pOrders;
  delete[] m_pDeals;
  delete[] m_pOptionSnap;
  delete[] m_pUnderSnap;
  KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccounts);
  delete[] m_pReq0304;
  delete[] m_pReq0306;
  delete[] m_pReq0302;
  delete[] m_pReq0202;
  delete[] m_pAns0202;
  delete[] m_pPositions;
  delete[] m_pRows0200;
  delete[] m_pAns0200;
  delete[] m_pAns0201;
}

void CKR_QuicklyTrade::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, 20001, m_cbCode);
  DDX_Control(pDX, 23016, m_stCodeLabel);
  DDX_Control(pDX, 23002, m_btnChange);
  DDX_Control(pDX, 23003, m_chkCovered);
  DDX_Control(pDX, 23004, m_chkBothSides);
  DDX_Control(pDX, 23005, m_edQty);
  for (int i = 0; i < 4; ++i) DDX_Control(pDX, kQtyIds[i], m_btnQty[i]);
  DDX_Control(pDX, 23009, m_cbMarketBuy);
  DDX_Control(pDX, 23010, m_btnMarketBuy);
  DDX_Control(pDX, 23012, m_cbMarketSell);
  DDX_Control(pDX, 23013, m_btnMarketSell);
  DDX_Control(pDX, 23014, m_chkShortcut);
}

BOOL CKR_QuicklyTrade::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the member controls to the dialog's windows.
  // The fonts, images and texts below need those attached windows, so nothing that touches them
  // may move above this line.
  CKR_DialogExt::OnInitDialog();
  // With the children clipped out, the strips filled in OnPaint cannot paint over the controls and
  // the grid, which would flicker because OnEraseBkgnd leaves all the background to OnPaint.
  ModifyStyle(0, WS_CLIPCHILDREN);

  m_brStripA.CreateSolidBrush(kStripA);
  m_brStripB.CreateSolidBrush(kStripB);
  LOGFONTA arial = KrLadderFont("Arial", 15, FW_DONTCARE);
  arial.lfCharSet = ANSI_CHARSET;
  arial.lfPitchAndFamily = FF_ROMAN;
  m_fontArial.CreateFontIndirect(&arial);
  for (CWnd* w : {(CWnd*)&m_stCodeLabel, (CWnd*)&m_cbCode, (CWnd*)&m_cbMarketBuy, (CWnd*)&m_cbMarketSell,
                  (CWnd*)&m_edQty})
    w->SetFont(&m_fontArial);

  // Typing is capped at three characters, so 999 is the largest quantity entered by hand. The box
  // starts at 1 and is not empty before the first order.
  m_edQty.SetLimitText(3);
  m_edQty.SetWindowText("1");
  CRect rc;
  // The text rectangle is moved down three pixels to centre the line better in the box. Windows
  // honours EM_SETRECT only in a multiline edit, so the shift depends on that style in the dialog
  // resource.
  m_edQty.SendMessage(EM_GETRECT, 0, (LPARAM)&rc);
  rc.OffsetRect(0, 3);
  m_edQty.SendMessage(EM_SETRECT, 0, (LPARAM)&rc);

  // The caption drawn on the image is a separate member from the window text, so both must be kept
  // alike. Here it is taken from the dialog resource, and ReloadSettings replaces both once the
  // default parameters are read.
  for (PngButton& b : m_btnQty) {
    b.LoadImageFile(L".\\config\\icon\\tb1-001.png");
    b.GetWindowText(b.m_strCaption);
  }
  const struct {
    PngButton* button;
    const wchar_t* image;
    const char* caption;
  } images[] = {{&m_btnChange, L".\\config\\icon\\tb1-002.png", "换"},
                {&m_btnMarketBuy, L".\\config\\icon\\marketbuy.png", "市买"},
                {&m_btnMarketSell, L".\\config\\icon\\marketsell.png", "市卖"}};
  for (const auto& i : images) {
    i.button->LoadImageFile(i.image);
    i.button->m_strCaption = i.caption;
    i.button->SetWindowText(i.caption);
  }

  // The grid starts with an empty rectangle and gets its real place from OnWindowPosChanged when
  // DressLadder sizes the window. It must exist before DressLadder, which reads its column widths
  // and row heights.
  if (!m_grid.Create(CRect(0, 0, 0, 0), this, IDC_KR_LADDER_GRID, WS_CHILD | WS_VISIBLE)) return FALSE;

  m_bOrderSuccessTip = FALSE;
  // The tip stays off when the configuration path cannot be read, when the path is empty, or when
  // the key is missing or 0.
  CString folder;
  if (KR_OnGetConfigPath(folder) == 0 && !folder.IsEmpty())
    m_bOrderSuccessTip = GetPrivateProfileIntA("SYSTEM", "OrderSuccessTip", 0, folder + "\\UserConfig.ini") != 0;

  DressLadder(30);
  ReloadSettings();
  // The lists are asked of a server, so each is loaded here just when its server was found. A
  // server missing now does not stop the window from opening, and the one-second timer set below
  // gives later chances.
  if (FindTradeServer() >= 0) LoadContractList();
  if (FindMarketServers() >= 0) {
    LoadCodeList();
    LoadBasicList();
  }
  SetTimer(600001, 1000, nullptr);
  return TRUE;
}

BOOL CKR_QuicklyTrade::PreTranslateMessage(MSG* pMsg) {
  // Keys are tested before they are dispatched, so a short-cut works whichever child control has
  // the focus. A key that was used returns TRUE and does not reach the edit or combo box as input.
  if (pMsg->message == WM_KEYDOWN && HandleShortcutKey(pMsg)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

// ---- dressing ----------------------------------------------------------------------------------------------

void CKR_QuicklyTrade::DressLadder(int nRows) {
  m_nRows = nRows;
  m_grid.DressLadder(nRows);
  std::vector<int> widths, heights;
  for (int c = 0; c < m_grid.GetColumnCount(); ++c) widths.push_back(m_grid.GetColumnWidth(c));
  for (int r = 0; r < m_grid.GetRowCount(); ++r) heights.push_back(m_grid.GetRowHeight(r));
  // The client is as wide as the columns: the window is wider by its frame. A frame measured before the
  // window's first non-client calculation (no client yet) is measured again once sized, and the size mended.
  for (int pass = 0; pass < 2; ++pass) {
    // The size follows from the dressed columns and rows, so the grid must be dressed first. The
    // loop ends once the client is as wide as the columns, and the second pass uses the frame
    // width that the first SetWindowPos made measurable.
    const Size sz = LadderWindowSize(widths, heights, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CXBORDER),
                                     FrameCx());
    SetWindowPos(nullptr, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    GetClientRect(&client);
    if (client.Width() == ColumnsWidth()) break;
  }
  m_grid.Invalidate(FALSE);
}

// Window width less client width: 516 outside and 500 inside give 16. When the client has no
// width, the last good measure is returned instead, which is 0 until the first one is made.
int CKR_QuicklyTrade::FrameCx() {
  CRect wr, client;
  GetWindowRect(&wr);
  GetClientRect(&client);
  if (client.Width() > 0 && wr.Width() >= client.Width()) m_nFrameCx = wr.Width() - client.Width();
  return m_nFrameCx;
}

int CKR_QuicklyTrade::ColumnsWidth() {
  int width = 0;
  for (int c = 0; c < m_grid.GetColumnCount(); ++c) width += m_grid.GetColumnWidth(c);
  return width;
}

// ---- settings and identity ---------------------------------------------------------------------------------

BOOL CKR_QuicklyTrade::ReloadSettings() {
  BOOL shortcutsOk = FALSE, defaultsOk = FALSE;
  void* buf = m_pShortCuts;
  int count = m_nShortCuts;
  // The held buffer, its row count and its size in bytes go in, and the buffer may come back as a
  // different one. That is why the pointer is stored back in both branches, since the old value
  // must not be used after the call.
  if (KR_GetShortCut(buf, count, m_nShortCuts * (int)sizeof(KR_struShortCut)) == 0) {
    m_pShortCuts = static_cast<char*>(buf);
    m_nShortCuts = buf ? count : 0;
    shortcutsOk = TRUE;
    // Cleared before the rows are applied, so an action that is no longer in the table loses its
    // key instead of keeping the former one.
    std::memset(m_shortcutKey, 0, sizeof m_shortcutKey);
    const KR_struShortCut* rows = reinterpret_cast<const KR_struShortCut*>(m_pShortCuts);
    for (int i = 0; i < m_nShortCuts; ++i) {
      const KR_struShortCut& r = rows[i];
      // The action indexes the key and level arrays, so a row outside 0 to 11 is skipped instead
      // of writing past them. When two rows carry the same action, the later one wins.
      if (r.action < 0 || r.action >= 12) continue;
      m_shortcutKey[r.action] = r.key;
      m_shortcutLevel[r.action] = r.price;
      for (const auto& l : kLegend) {
        if (l.action != r.action) continue;
        // One byte longer than the field and zeroed, so a key name that fills its field still ends
        // in a zero. A key of 0 or less shows the word for "off" instead of its name.
        char name[sizeof r.keyName + 1] = {};
        std::memcpy(name, r.keyName, sizeof r.keyName);
        SetDlgItemText(l.id, r.key <= 0 ? "关" : name);
      }
    }
    // The whole block of twelve statics is shown or hidden together: without a short-cut table the
    // legend would name keys that have not been read.
    for (int id = 23023; id <= 23034; ++id)
      if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_SHOW);
  } else {
    m_pShortCuts = static_cast<char*>(buf);
    for (int id = 23023; id <= 23034; ++id)
      if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
  }

  buf = m_pDefaults;
  count = m_nDefaults;
  // A successful call with no row counts as a failure. The buffer is then freed and the pointer
  // cleared, while the quantity buttons keep the captions they had.
  if (KR_GetDefaultParam(buf, count, m_nDefaults * (int)sizeof(KR_struDefaultParam)) == 0 && buf && count > 0) {
    m_pDefaults = static_cast<char*>(buf);
    m_nDefaults = count;
    defaultsOk = TRUE;
    const KR_struDefaultParam& d = *reinterpret_cast<const KR_struDefaultParam*>(m_pDefaults);
    for (int i = 0; i < 4; ++i) {
      CString s;
      s.Format("%d", d.quickAmount[i]);
      m_btnQty[i].SetWindowText(s);
      m_btnQty[i].m_strCaption = s;
      m_btnQty[i].Invalidate();
    }
    m_grid.m_nFocusOnHover = d.activateOnHover;
  } else {
    delete[] static_cast<char*>(buf);
    m_pDefaults = nullptr;
    m_nDefaults = 0;
  }
  return shortcutsOk && defaultsOk;
}

// Takes the number handed over in wParam: a nonzero one becomes the identity and is set on the
// window, and 0 is noted in place of the initial -1 but answered with 0. The content follows in
// either case, so a window without identity is still usable.
LRESULT CKR_QuicklyTrade::OnWndInit(WPARAM wParam, LPARAM) {
  const int index = (int)wParam;
  if (index != 0) {
    m_llIdentity = index;
    SetWndIdentify(index);
  } else {
    m_llIdentity = 0;
  }
  if (m_bLoadSaved) LoadSavedSettings();
  else InitUIData();  // a code was handed over: the defaults, the file is left for the save
  return index != 0 ? 1 : 0;
}

LRESULT CKR_QuicklyTrade::OnSettingChanged(WPARAM, LPARAM) { return ReloadSettings() ? 1 : 0; }

// The ladder's clicks: the heads switch the display modes and the price head centres the ladder; on the price
// rows a left click in the volume columns orders at the row's price and a right click in the order and
// condition columns cancels.
LRESULT CKR_QuicklyTrade::OnLadderLClick(WPARAM wParam, LPARAM lParam) {
  const int row = (int)wParam, col = (int)lParam;
  if (row < 0 || row >= m_grid.GetRowCount() || col < 0 || col >= m_grid.GetColumnCount()) return 0;
  if (row == 0) {
    switch (col) {
      case kColBid: case kColAsk: m_ladder.ShowBookMode(); break;
      case kColBuyOrders: case kColSellOrders: m_ladder.ShowListMode(2); break;
      case kColBuyConds: case kColSellConds: m_ladder.ShowListMode(3); break;
      case kColBuyDeals: case kColSellDeals: m_ladder.ShowListMode(4); break;
      case kColPrice: m_ladder.CentreMarkedRow(); break;
      default: break;
    }
    return 1;
  }
  // Row 1 takes no orders on a left click. On a right click the same row cancels a whole side, as
  // OnLadderRClick shows.
  if (row == 1 || (col != kColBid && col != kColAsk && col != kColBuyConds && col != kColSellConds)) return 1;
  if (!HasContract()) {
    MessageBox("请选择合约进行交易!", "提示", MB_ICONWARNING);
    return 1;
  }
  int64_t price = 0;
  if (!ClickedPrice(m_grid.GetItemText(row, kColPrice), &price)) {
    MessageBox("请选择正确的委托价格进行交易", "提示", MB_ICONWARNING);
    return 1;
  }
  // EntrustOrder and AddCondTrigger are not passed a price, so the clicked one must be stored here
  // before either is called.
  m_llOrderPrice = price;
  if (!ReadOrderQuantity("请输入正确的委托数量!")) return 1;
  const KR_struDefaultParam* d = Defaults();
  if (col == kColBuyConds || col == kColSellConds) {
    const bool buy = col == kColBuyConds;
    // Without default parameters neither the price kind nor the quantity limit is tested on this
    // path, unlike the volume columns below, which test the limit in that case.
    if (d) {
      const int kind = buy ? d->condBuyPriceKind : d->condSellPriceKind;
      if (kind != 0 && kind != 1) {
        MessageBox("无此条件单委托方式请查看[设置]-[交易设置]-[极速交易]中设置", "提示", MB_ICONWARNING);
        return 1;
      }
      // The argument runs opposite to the price kind: kind 0 is checked with 1 and kind 1 with 0.
      // With automatic splitting on, the limit is not tested.
      if (!d->autoSplit && !CheckQuantityLimit(kind == 0 ? 1 : 0)) return 1;
    }
    AddCondTrigger(buy ? 1 : 2);
    return 1;
  }
  // The limit is skipped only when default parameters are held and ask for splitting. With none
  // held the quantity is checked, so missing settings lead to the stricter path.
  if ((!d || !d->autoSplit) && !CheckQuantityLimit(0)) return 1;
  EntrustOrder(col == kColBid ? 1 : 2, 1, m_chkBothSides.GetCheck() == BST_CHECKED,
               m_chkCovered.GetCheck() == BST_CHECKED);
  return 1;
}

LRESULT CKR_QuicklyTrade::OnLadderRClick(WPARAM wParam, LPARAM lParam) {
  const int row = (int)wParam, col = (int)lParam;
  // The heads and the columns without orders or conditions return 0, so the caller can tell an
  // unused right click from one that was dealt with.
  if (row <= 0 || row >= m_grid.GetRowCount() || col < 0 || col >= m_grid.GetColumnCount()) return 0;
  if (col != kColBuyConds && col != kColBuyOrders && col != kColSellOrders && col != kColSellConds) return 0;
  if (!HasContract()) {
    MessageBox("请选择合约进行交易!", "提示", MB_ICONWARNING);
    return 1;
  }
  // m_basic may still hold another contract. If its first field differs from the contract number
  // shown, the record is looked up again, which also replaces m_basic, and a contract that is not
  // in the list is refused before any cancel goes out.
  if (Field16(m_basic) != (LPCSTR)m_strContractNo && !FindBasicInfo(m_strOptionCode)) {
    CString text;
    text.Format("在基本信息中找不到该合约[%s]的相关信息,禁止交易", (LPCSTR)m_strOptionCode);
    MessageBox(text, "提示", MB_ICONERROR);
    return 1;
  }
  const CString number = m_strContractNo;
  // Row 1 stands for a whole side and needs no price. EntrustRevoke takes 1 for the buy and 3 for
  // the sell column here, and 0 and 2 for the same columns on a price row. Conditions use side 1
  // for buy and 2 for sell.
  if (row == 1) {
    if (col == kColBuyOrders) EntrustRevoke(1);
    else if (col == kColSellOrders) EntrustRevoke(3);
    else CancelCondTriggersOfSide(col == kColBuyConds ? 1 : 2);
    return 1;
  }
  int64_t price = 0;
  if (!ClickedPrice(m_grid.GetItemText(row, kColPrice), &price)) {
    MessageBox("请选择正确的撤单价格", "提示", MB_ICONWARNING);
    return 1;
  }
  // EntrustRevoke reads the price from this member, while CancelCondTriggerAtPrice gets it as an
  // argument.
  m_llOrderPrice = price;
  if (col == kColBuyOrders) EntrustRevoke(0);
  else if (col == kColSellOrders) EntrustRevoke(2);
  else CancelCondTriggerAtPrice(col == kColBuyConds ? 1 : 2, price);
  return 1;
}

void CKR_QuicklyTrade::CancelCondTriggerAtPrice(int side, long long price) {
  // Seventeen zeroed bytes for at most 16 copied ones: strncpy adds no terminator to a number of
  // full length, so the last byte must stay zero.
  char number[17] = {};
  std::strncpy(number, (LPCSTR)m_strContractNo, 16);
  KR_CondTriggerCancel(number, side, price);
  RefreshCondTriggerColumns();
}

// Fetches the condition table, cancels the matching rows one by one by number, side and trigger
// price, then redraws the columns once. The fetched table belongs to this method and is freed even
// when the call failed or gave no rows.
void CKR_QuicklyTrade::CancelCondTriggersOfSide(int side) {
  KR_struCondTrigger* rows = nullptr;
  int count = 0;
  if (KR_GetCondTrigger(rows, count, 0) == 0 && rows)
    for (int i = 0; i < count; ++i) {
      const KR_struCondTrigger& r = rows[i];
      if (r.nKind != side) continue;
      const CString n(r.szOptionCode, (int)strnlen(r.szOptionCode, sizeof r.szOptionCode));
      const CString c(r.szTradeCode, (int)strnlen(r.szTradeCode, sizeof r.szTradeCode));
      // A row is passed over only when both its number and its trade code differ from the contract
      // shown, so a match on either is enough to cancel it.
      if (n != m_strContractNo && c != m_strOptionCode) continue;
      char number[17] = {};
      std::memcpy(number, r.szOptionCode, 16);
      KR_CondTriggerCancel(number, side, r.llTriggerPrice);
    }
  delete[] rows;
  RefreshCondTriggerColumns();
}

// The message map sends the whole range 23006 to 23011 here, though not all of it are quantity
// buttons. An id without an entry in kQtyIds changes nothing. Button 23008 is entry 2, and its
// caption, say 10, becomes the text of the quantity box.
void CKR_QuicklyTrade::OnQuickQty(UINT nID) {
  for (int i = 0; i < 4; ++i) {
    if (kQtyIds[i] != nID) continue;
    CString caption;
    m_btnQty[i].GetWindowText(caption);
    m_edQty.SetWindowText(caption);
  }
}

void CKR_QuicklyTrade::OnChooser() {
  // Switches MFC to this module's state, so that the dialog template is looked up in this module's
  // resources and not in those of the calling program. It must precede the dialog's construction.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CKR_Com_VerifySelect dlg(IDD_KR_QUICKLYTRADE_CHOOSER, this);
  CRect rc;
  m_btnChange.GetWindowRect(&rc);
  dlg.SetPosition(rc.right, rc.bottom);
  if (dlg.DoModal() != IDOK) return;
  // A confirmed choice without a code or without a name is treated like a cancelled one, and the
  // ladder keeps its contract.
  if (dlg.m_strContractCode.IsEmpty() || dlg.m_strContractName.IsEmpty()) return;
  // The pick fills the ladder the trader is looking at: one without identity takes its own with the choice
  // (the hub files it under it), as it does with a typed or handed-over code once it shows the contract.
  TakeIdentity();
  m_ladder.m_state.rebuildPending = true;
  OnVerifyMsg(dlg.m_strContractCode);
}

LRESULT CKR_QuicklyTrade::OnQuickTradeCode(WPARAM wParam, LPARAM) {
  // Cleared before the code is looked at, so even an empty one makes a later OnWndInit fill in the
  // defaults instead of the saved settings. This message must therefore arrive before
  // WM_KR_WNDINIT to have that effect.
  m_bLoadSaved = FALSE;
  // The sender's buffer is only lent for the call: the code is copied at once (24 characters at most).
  char code[25] = {};
  if (wParam) std::memcpy(code, reinterpret_cast<const char*>(wParam), strnlen(reinterpret_cast<const char*>(wParam), 24));
  m_strOptionCode = code;
  if (m_strOptionCode.IsEmpty()) return 0;
  if (m_nBasicCount <= 0 || !m_pBasicList) LoadBasicList();
  if (m_nBasicCount > 0) SwitchContract();  // else the timer switches once the list is held
  return 1;
}

void CKR_QuicklyTrade::OnContractSelChange() { OnContractPick(); }

namespace {
// The strings travel as bare pointers, which works because SendMessage returns only after the
// receiver has handled it. A posted message would read them after they were destroyed. If no live
// chooser window is found, nothing is sent.
void SendToChooser(UINT msg, const std::string& underlying, const std::string& code) {
  CObject* obj = nullptr;
  if (KR_GetWnd(-1, 20000, 20001, obj) != 0 || !obj) return;
  CWnd* chooser = DYNAMIC_DOWNCAST(CWnd, obj);
  if (chooser && ::IsWindow(chooser->m_hWnd))
    chooser->SendMessage(msg, (WPARAM)underlying.c_str(), (LPARAM)code.c_str());
}
}  // namespace

// Keeps start and quit messages in pairs. An unchanged contract sends nothing, and a change from A
// to B sends quit for A, then start for B. An empty code ends with the quit alone.
void CKR_QuicklyTrade::TellChooserShown() {
  const KRMD_struOptionBasicInfo* b = reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_basic);
  const std::string underlying(b->szUnderlyingName, strnlen(b->szUnderlyingName, sizeof b->szUnderlyingName));
  const std::string code(b->szTradeCode, strnlen(b->szTradeCode, sizeof b->szTradeCode));
  if (code == m_toldCode && underlying == m_toldUnderlying) return;
  TellChooserGone();
  if (code.empty()) return;
  // Stored before the message goes out, so if the chooser asks back with WM_KR_QUICKTRADESHOWS
  // while handling it, OnQuickTradeShows already answers 1 for the new code.
  m_toldUnderlying = underlying;
  m_toldCode = code;
  SendToChooser(WM_KR_QUICKTRADESTART, underlying, code);
}

LRESULT CKR_QuicklyTrade::OnQuickTradeShows(WPARAM, LPARAM lParam) {
  const char* code = reinterpret_cast<const char*>(lParam);
  return code && *code && m_toldCode == code ? 1 : 0;
}

void CKR_QuicklyTrade::TellChooserGone() {
  if (m_toldCode.empty()) return;
  // The names are copied and the members cleared before sending. A question arriving during the
  // send is then answered with 0, and a nested call finds nothing left to report.
  const std::string underlying = m_toldUnderlying, code = m_toldCode;
  m_toldUnderlying.clear();
  m_toldCode.clear();
  SendToChooser(WM_KR_QUICKTRADEQUIT, underlying, code);
}

void CKR_QuicklyTrade::OnDestroy() {
  // Must come before the base handler, while this window still exists, so that the chooser does
  // not go on marking a contract whose ladder is gone.
  TellChooserGone();
  CKR_DialogExt::OnDestroy();
}

// ---- servers and lists -------------------------------------------------------------------------------------

int CKR_QuicklyTrade::FindTradeServer() {
  // The table is kept: the account queries and order rows copy its login and shareholder rows.
  KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccounts);
  m_nAccounts = 0;
  m_nTradeServer = m_nTradeIndex = -1;
  CKRZIVeravServerAccountInfo* table = nullptr;
  int count = 0;
  if (KR_ZIVeravGetServerAccoutInfo(table, count, 0) != 0 || !table) {
    KR_ZIVeravFreeAccountInfo(table, count);
    return -1;
  }
  m_pAccounts = table;
  m_nAccounts = count;
  m_nTradeIndex = KrQueryKitTradeServerIndex(table, count, KRZIVERAV_OPTION);
  if (m_nTradeIndex >= 0) m_nTradeServer = table[m_nTradeIndex].nServerId;
  return m_nTradeServer;
}

// Looks up again the servers that have ended and moves lists and requests over to the new ones.
// Returns true when a server id changed, which includes a change to -1, so a caller must not read
// true as "connected".
bool CKR_QuicklyTrade::RenewServers() {
  bool trade = false, market = false;
  if (m_nTradeServer != -1) {
    const bool loggedIn = m_pAccounts && m_nTradeIndex >= 0 && m_nTradeIndex < m_nAccounts &&
                          m_pAccounts[m_nTradeIndex].nLoginCount > 0;
    if (KrHeldServerStale(m_nTradeServer, &KR_ZIVeravGetServerState, loggedIn)) {
      const int held = m_nTradeServer;
      // The list came from the server that ended, so it is dropped even if no new server is found.
      // The zero count makes FindContractRow load it again on demand.
      delete[] m_pContractList;
      m_pContractList = nullptr;
      m_nContractCount = 0;
      if (FindTradeServer() != -1) LoadContractList();
      // FindTradeServer may return the very same server, for instance while its account is logging
      // in. Comparing ids keeps AfterSwitch from repeating the account queries in that case.
      trade = m_nTradeServer != held;
    }
  }
  // An ended market server is looked up again, and so is a missing stock server: the layer makes it later when a
  // site the login could not reach comes back, and the underlying's snapshot is asked of it. A missing option
  // server is the timer's to take (it loads the lists and shows the contract on it). Only a server whose id
  // changed is reacted to: the lists are read again for a new option server, the snapshots asked of a new one.
  if (KrMarketServersStale(m_nOptionMarket, m_nStockMarket, &KR_RADorivuGetServerState,
                           KrMarketLookUp::kEndedOrNoStock)) {
    const int option = m_nOptionMarket, stock = m_nStockMarket;
    FindMarketServers();
    // FindMarketServers fills in both ids at once. If no option server was held before, the one
    // just found is put back to the old value, so the timer still sees it missing and does the
    // loading and showing itself.
    if (!KrServerIdHeld(option)) m_nOptionMarket = option;
    if (m_nOptionMarket != option) {
      LoadCodeList();
      LoadBasicList();
      // The contract's quotes, asked where they are now.
      if (m_nOptionMarket != -1 && m_nCodeKeys > 0)
        SendMarketRequest(m_nOptionMarket, 1104, int(sizeof m_codeKey), m_codeKey);
    }
    if (m_nStockMarket != stock) {
      if (m_nStockMarket != -1 && m_nUnderKeys > 0)
        SendMarketRequest(m_nStockMarket, 1101, int(sizeof m_underKey), m_underKey);
    }
    market = m_nOptionMarket != option || m_nStockMarket != stock;
  }
  // The contract's account queries, asked of a new server (not again of the same one while its account logs in).
  if (trade && m_nTradeServer != -1 && HasContract()) AfterSwitch();
  return trade || market;
}

// Resets both ids first, so a server that has left the table ends as -1. If several rows have the
// same type, the last one is taken. The result speaks for the option server alone: a missing stock
// server shows only in m_nStockMarket.
int CKR_QuicklyTrade::FindMarketServers() {
  CKRRADorivuServerAccountInfo* table = nullptr;
  int count = 0;
  m_nOptionMarket = m_nStockMarket = -1;
  if (KR_RADorivuGetServerAccoutInfo(table, count, 0) == 0 && table) {
    for (int i = 0; i < count; ++i) {
      if (table[i].nType == KRRADORIVU_OPTION) m_nOptionMarket = table[i].nHandle;
      if (table[i].nType == KRRADORIVU_STOCK) m_nStockMarket = table[i].nHandle;
    }
  }
  delete[] table;
  return m_nOptionMarket;
}

namespace {
// Without a server the held list is left untouched. With one, the old list is dropped before the
// request, and a failed or empty answer leaves null and 0, the state in which FindBasicInfo tries
// again.
int LoadMarketList(int server, int kind, char*& list, int& count) {
  if (server == -1) return -1;
  delete[] list;
  list = nullptr;
  count = 0;
  if (KR_RADorivuGetMaintianData(server, kind, list, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && list &&
      count > 0)
    return 0;
  delete[] list;
  list = nullptr;
  count = 0;
  return -1;
}
}  // namespace

int CKR_QuicklyTrade::LoadCodeList() { return LoadMarketList(m_nOptionMarket, 1012, m_pCodeList, m_nCodeCount); }
int CKR_QuicklyTrade::LoadBasicList() { return LoadMarketList(m_nOptionMarket, 1032, m_pBasicList, m_nBasicCount); }

// Follows the same rules as LoadMarketList, but asks the trade server: no server keeps the held
// list, and a failed or empty answer clears it.
int CKR_QuicklyTrade::LoadContractList() {
  if (m_nTradeServer == -1) return -1;
  delete[] m_pContractList;
  m_pContractList = nullptr;
  m_nContractCount = 0;
  if (KR_ZIVeravGetMaintianData(m_nTradeServer, 140122, m_pContractList, m_nContractCount, 0) == 0 &&
      m_pContractList && m_nContractCount > 0)
    return 0;
  delete[] m_pContractList;
  m_pContractList = nullptr;
  m_nContractCount = 0;
  return -1;
}

// Copies the first row whose trade code or option code equals the given one into m_basic. On a
// miss m_basic keeps the former contract's record, so callers must look at the result before using
// it.
BOOL CKR_QuicklyTrade::FindBasicInfo(const CString& code) {
  if (code.IsEmpty()) return FALSE;
  if (m_nBasicCount == 0) LoadBasicList();
  const KRMD_struOptionBasicInfo* rows = reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_pBasicList);
  for (int i = 0; i < m_nBasicCount; ++i)
    if (code == CString(rows[i].szTradeCode, (int)strnlen(rows[i].szTradeCode, sizeof rows[i].szTradeCode)) ||
        code == CString(rows[i].szOptionCode, (int)strnlen(rows[i].szOptionCode, sizeof rows[i].szOptionCode))) {
      std::memcpy(m_basic, &rows[i], sizeof m_basic);
      return TRUE;
    }
  return FALSE;
}

BOOL CKR_QuicklyTrade::FindContractRow(const CString& code) {
  if (code.IsEmpty()) return FALSE;
  if (m_nContractCount == 0) LoadContractList();
  for (int i = 0; i < m_nContractCount; ++i) {
    // The answer is a plain byte buffer walked in steps of the record's size, so the struct's
    // layout and packing must match what the server library delivers. As in FindBasicInfo,
    // m_contract keeps its old content on a miss.
    const CKROptionAnsFun0122* row = reinterpret_cast<const CKROptionAnsFun0122*>(m_pContractList) + i;
    if (code == CString(row->szTradeCode, (int)strnlen(row->szTradeCode, sizeof row->szTradeCode)) ||
        code == CString(row->szContractCode, (int)strnlen(row->szContractCode, sizeof row->szContractCode))) {
      std::memcpy(m_contract, row, sizeof m_contract);
      return TRUE;
    }
  }
  return FALSE;
}

// ---- layout and painting -----------------------------------------------------------------------------------

void CKR_QuicklyTrade::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CKR_DialogExt::OnWindowPosChanged(lpwndpos);
  // Position messages already arrive while the dialog is being created, before the grid has a
  // window.
  if (!m_grid.m_hWnd) return;
  // The grid lies in the client area: as wide as it, not as the window (whose frame it would run under and, at
  // the right edge of the screen, past the screen).
  CRect rc, client;
  GetWindowRect(&rc);
  GetClientRect(&client);
  // 130 pixels are kept above the grid and 30 more are taken off its height for the frame and what
  // lies below. A window 700 high gives a grid of 540. LeastClientSize relies on the same 160, so
  // both must change together.
  m_grid.MoveWindow(0, 130, client.Width(), rc.Height() - 160);
}

// The ladder is as wide as its grid whatever width it is asked for. Grown past the asked width (a layout made
// for a wider screen gives it a narrow place at the right edge) or grown in place by its grid, it would run
// off the work area's right edge: it is moved left so that it stays on the screen. A move the trader makes is
// left alone.
void CKR_QuicklyTrade::OnWindowPosChanging(WINDOWPOS* wp) {
  // Read before the base call, because the default handling applies the track sizes from
  // OnGetMinMaxInfo and may widen cx. Asked for 400 with 620 needed, cx comes back as 620 and the
  // window counts as grown.
  const int asked = wp->cx;
  CKR_DialogExt::OnWindowPosChanging(wp);
  if ((wp->flags & SWP_NOSIZE) || m_hWnd == nullptr || ::IsIconic(m_hWnd) || ::IsZoomed(m_hWnd) ||
      (GetStyle() & WS_CHILD))
    return;
  CRect now;
  ::GetWindowRect(m_hWnd, &now);
  const bool moved = !(wp->flags & SWP_NOMOVE);
  const bool grown = wp->cx > asked || (!moved && wp->cx > now.Width());
  if (!grown) return;
  // Without a move, wp->x and wp->y need not hold a usable position, so the current corner is
  // taken. A window at 1500 that grows to 620 would end at 2120, and needs its left edge at 1300
  // to end at 1920.
  const CRect after(CPoint(moved ? wp->x : now.left, moved ? wp->y : now.top), CSize(wp->cx, wp->cy));
  const CRect kept = AfxKeepOnWorkArea(after);
  if (kept.left == after.left) return;
  wp->x = kept.left;
  // The height position is left as it was, since only the right edge is being mended. It must
  // still be written, because clearing SWP_NOMOVE makes Windows use y as well as x.
  wp->y = after.top;
  wp->flags &= ~SWP_NOMOVE;
}

void CKR_QuicklyTrade::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  CKR_DialogExt::OnGetMinMaxInfo(lpMMI);
  if (!m_grid.m_hWnd || m_grid.GetColumnCount() == 0) return;
  // The window's width is its columns' and its frame's: the client shows every column whole.
  const int width = ColumnsWidth() + FrameCx();
  // Equal least and greatest widths leave the trader free to change the height alone.
  lpMMI->ptMinTrackSize.x = width;
  lpMMI->ptMaxTrackSize.x = width;
}

// Gives the least height at which the grid still shows its fixed rows and four more, or the
// controls above need, whichever is larger. The width is 0 because OnGetMinMaxInfo already fixes
// it.
CSize CKR_QuicklyTrade::LeastClientSize() const {
  if (!m_hWnd || !m_grid.m_hWnd || m_grid.GetRowCount() == 0) return CSize(0, 0);
  // The grid is 160 pixels shorter than the window (OnWindowPosChanged): the client holds it when the window
  // is that much taller than the rows it shows.
  const int shown = std::min(m_grid.GetRowCount(), m_grid.GetFixedRowCount() + 4);
  int rows = 0;
  for (int r = 0; r < shown; ++r) rows += m_grid.GetRowHeight(r);
  CRect outer, client;
  GetWindowRect(&outer);
  GetClientRect(&client);
  const int nonClient = outer.Height() - client.Height();
  const CSize strip = ChildrenExtent(*this, 4, {m_grid.m_hWnd});
  // The 160 is measured from the window's height, so the frame and caption are taken off to get a
  // client height. Six rows of 20 with a non-client height of 30 give 120 + 160 - 30 = 250.
  return CSize(0, std::max<int>(strip.cy, rows + 160 - nonClient));
}

void CKR_QuicklyTrade::OnSize(UINT nType, int cx, int cy) { CKR_DialogExt::OnSize(nType, cx, cy); }

void CKR_QuicklyTrade::OnPaint() {
  // Constructed before the early return, because it validates the update region. Without it
  // Windows would keep sending WM_PAINT. The memory DC draws through it and so must be declared
  // after it.
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  CWnd* frame = GetDlgItem(23035);
  if (!frame) return;
  CRect client, strip, grid;
  GetClientRect(&client);
  frame->GetWindowRect(&strip);
  ScreenToClient(&strip);
  mem.FillRect(CRect(client.left, client.top, client.right, strip.top), &m_brStripB);
  // Without a grid the lower strip runs to the bottom of the client. With one it stops at the
  // grid's top edge, so the ladder is not painted over.
  int gridTop = client.bottom;
  if (m_grid.m_hWnd) {
    m_grid.GetWindowRect(&grid);
    ScreenToClient(&grid);
    gridTop = grid.top;
  }
  mem.FillRect(CRect(strip.left, strip.bottom, strip.right, gridTop), &m_brStripA);
}

HBRUSH CKR_QuicklyTrade::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  // Makes the text background transparent, so the strip's brush shows through behind the letters.
  // With no colour given, the text colour set by the base call stays.
  auto on = [&](CBrush& b, COLORREF text = CLR_INVALID) {
    pDC->SetBkMode(TRANSPARENT);
    if (text != CLR_INVALID) pDC->SetTextColor(text);
    return (HBRUSH)b.GetSafeHandle();
  };
  switch (id) {
    case 23014: return on(m_brStripA);
    case 23020: return on(m_brStripB, kQuickRed);
    case 23022: return on(m_brStripB, kQuickGreen);
    // These colours depend on m_bShortcutOn at the moment of painting, so a change of that flag
    // shows once the statics are repainted.
    case 23023: case 23024: case 23025: case 23034: return on(m_brStripA, m_bShortcutOn ? kQuickRed : kGrey);
    case 23026: case 23027: case 23028: case 23029: return on(m_brStripA, m_bShortcutOn ? kQuickGreen : kGrey);
    case 23030: case 23031: case 23032: case 23033:
      return on(m_brStripA, m_bShortcutOn ? ::GetSysColor(COLOR_WINDOWTEXT) : kGrey);
    case 23060: return on(m_brStripB, m_bOutOfMoney ? kQuickRed : CLR_INVALID);
    case 23003: case 23004: case 23016: case 23017: case 23018: case 23019: case 23067: return on(m_brStripB);
    default: return hbr;
  }
}

// OnPaint fills the strips itself, so erasing first would only add flicker.
BOOL CKR_QuicklyTrade::OnEraseBkgnd(CDC*) { return TRUE; }
// Reports F1 as handled, which keeps the framework's default help from starting.
BOOL CKR_QuicklyTrade::OnHelpInfo(HELPINFO*) { return TRUE; }
