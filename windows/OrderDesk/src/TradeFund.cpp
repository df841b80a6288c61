// The fund strip of the ordinary trade window.
#include <cstring>

#include "KrPath.h"
#include "KrShellFiles.h"
#include "KrTradeFrame.h"
#include "KrWindowHub.h"
#include "LogSink.h"

namespace {
// Shows the account's figures as one painted line and keeps them fresh with two timers, one for
// the funds and one for the put delivery estimate. Both refreshes write into m_fig and invalidate
// the strip, and the next paint draws the text. Refreshing the funds also compares the risk degree
// with two limits read once at the start, and posts a notice to the frame's parent when a tip is
// due.
const int kFundLogModule = 40002;
const COLORREF kFundBack = RGB(235, 235, 235);
}  // namespace

IMPLEMENT_DYNCREATE(COrderTradeFund, CDialogEx)

BEGIN_MESSAGE_MAP(COrderTradeFund, CDialogEx)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
  ON_BN_CLICKED(7015, OnNothing)
END_MESSAGE_MAP()

COrderTradeFund::COrderTradeFund(CWnd* pParent) : CDialogEx(IDD, pParent) {}

COrderTradeFund::~COrderTradeFund() = default;

BOOL COrderTradeFund::OnInitDialog() {
  CDialogEx::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_src.m_notify = m_hWnd;
  ReadRiskLimit();
  m_src.FindMarketServers();
  FindTradeServer();
  if (m_src.m_nOptionServer != -1) {
    CalPutDeliveryFund();
    RefreshFund();
  }
  // The timers start even when no option server was found, because OnTimer searches again; a later
  // login is picked up that way.
  SetTimer(kTimerFunds, kFundsMs, nullptr);
  SetTimer(kTimerEstimate, kEstimateMs, nullptr);
  return TRUE;
}

// When no server is found or its account is empty, the account text shown before stays.
void COrderTradeFund::FindTradeServer() {
  if (m_src.FindTradeServer() && !m_src.m_strAccount.IsEmpty()) m_fig.account = (LPCSTR)m_src.m_strAccount;
}

void COrderTradeFund::ReadRiskLimit() {
  // Zeroed first, so every early return below leaves both limits at 0.
  m_nLimit1 = m_nLimit2 = 0;
  CString folder;
  if (KR_OnGetConfigPath(folder) != 0 || folder.IsEmpty()) return;
  ::CreateDirectoryA(folder, nullptr);
  m_strConfigFile = KrPathJoin((LPCSTR)folder, "UserConfig.ini").c_str();
  if (::GetFileAttributesA(m_strConfigFile) == INVALID_FILE_ATTRIBUTES) return;
  CKR_IniFile ini(m_strConfigFile);
  CString limit = ini.GetString("RISK", "Limit");
  if (limit.GetLength() > 9) limit = limit.Left(9);
  krframe::ParseRiskLimit(limit, m_nLimit1, m_nLimit2);
}

void COrderTradeFund::RefreshFund() {
  // Dashes are set before the read, so a failed one does not leave old figures on show. The
  // account and the delivery estimate are kept.
  m_fig.equity = m_fig.available = m_fig.margin = m_fig.optionValue = m_fig.risk1 = m_fig.risk2 = "-";
  const int rows = m_src.ReadFunds();
  const CKROptionAnsFun0301* funds = m_src.Funds();
  if (rows > 0 && krframe::FundTextsOf(funds, rows, m_fig)) {
    // The first row stands in when no row has currency '0'. With currencies '1' and '0', the
    // second row supplies the risk degree.
    const CKROptionAnsFun0301* row = funds;
    for (int i = 0; i < rows; ++i)
      if (funds[i].cCurrency == '0') {
        row = &funds[i];
        break;
      }
    const int r = krframe::RiskValue(row->dRiskDegree1);
    const krframe::TipDecision d = krframe::DecideRiskTip(r, m_nLastRisk, m_nLimit1, m_nLimit2);
    if (d.take) {
      CWnd* frame = GetParent();
      CWnd* main = frame ? frame->GetParent() : nullptr;
      if (!main) return;  // nowhere to tell: the value is taken again on the next refresh
      // Stored even when nothing is posted, since the next DecideRiskTip compares against it.
      m_nLastRisk = r;
      if (d.post) {
        ::PostMessageA(main->m_hWnd, WM_KR_RISKDEGREE, WPARAM(r), LPARAM(d.limit));
        KR_AddLogInfo(kFundLogModule, 6, "风险度提示:%d,阈值%d", r, d.limit);
      }
    }
  }
  Invalidate();
}

void COrderTradeFund::CalPutDeliveryFund() {
  double yuan = 0;
  const bool computed = m_src.PutDeliveryFund(true, yuan);
  m_fig.delivery = krframe::DeliveryText(computed, yuan);
  Invalidate();
}

void COrderTradeFund::OnTimer(UINT_PTR id) {
  if (id == kTimerFunds) {
    // A hidden strip, as in the board-only layout, reads nothing; the timer runs on and catches up
    // once it is visible.
    if (!IsWindowVisible()) return;
    FindTradeServer();  // the server found is kept until it has ended (a lost link and a new login on a new one)
    RefreshFund();
  } else if (id == kTimerEstimate) {
    if (IsWindowVisible()) CalPutDeliveryFund();
  } else {
    CDialogEx::OnTimer(id);
  }
}

void COrderTradeFund::OnPaint() {
  CPaintDC dc(this);
  DrawFundLine(&dc);
}

void COrderTradeFund::DrawFundLine(CDC* pDC) {
  CKR_MemDC dc(pDC);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, kFundBack);
  // The font is created on the first paint and kept for later ones.
  if (!m_font.GetSafeHandle())
    m_font.CreateFont(12, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "宋体");
  CFont* old = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  const std::string line = Line();
  CRect text = rc;
  text.OffsetRect(5, 3);
  dc.DrawText(line.c_str(), int(line.size()), &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  CRect hint = rc;
  // In a strip 400 wide the right-aligned hint ends at 397.
  hint.right -= 3;
  hint.top += 3;
  dc.DrawText(krframe::FundHint(), -1, &hint, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
  // The old font goes back in so that m_font is not left selected in a device context that is
  // about to end.
  dc.SelectObject(old);
}

void COrderTradeFund::OnSize(UINT nType, int cx, int cy) { CDialogEx::OnSize(nType, cx, cy); }

void COrderTradeFund::OnWindowPosChanged(WINDOWPOS* pPos) { CDialogEx::OnWindowPosChanged(pPos); }
