// The vertical panel of the asset window.
#include <cstring>

#include "AssetPanelRes.h"
#include "AssetPanelShared.h"
#include "KrAssetPanel.h"
#include "KrHeads.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LogSink.h"

namespace {
// The edits in the order m_edit holds them.
const int kEditIds[7] = {IDC_FUND_EQUITY, IDC_FUND_RISK2, IDC_FUND_MARGIN,  IDC_FUND_RISK1,
                         IDC_FUND_AVAILABLE, IDC_FUND_OPTION, IDC_FUND_DELIVERY};
// 220 bytes of login row, a 4-byte integer at 220 and one character at 224: 220 + 4 + 1 = 225.
const int kRequestSize = 225;
}  // namespace

// WM_KR_TRADEANSWER is the message RefreshFunds names in its request, so the answer comes back to
// OnMsgKRTradeCenter.
BEGIN_MESSAGE_MAP(CKRDialog_QueryFund, CDialogEx)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgKRTradeCenter)
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CKRDialog_QueryFund::CKRDialog_QueryFund(CWnd* pParent) : CDialogEx(IDD_FUND_PANEL, pParent) {}

CKRDialog_QueryFund::~CKRDialog_QueryFund() {
  delete[] m_pRequest;
  delete m_pTitle;
}

void CKRDialog_QueryFund::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  // m_edit follows the order of kEditIds, so a new edit needs its id there and the counts changed
  // in step.
  for (int i = 0; i < 7; ++i) DDX_Control(pDX, kEditIds[i], m_edit[i]);
}

BOOL CKRDialog_QueryFund::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // Must precede ShowDelivery, whose quote lookup subscribes only when this handle is set.
  m_src.m_notify = m_hWnd;
  m_pTitle = krassetui::LoadImageBeside("FundTitle.png");
  FindTradeServer();
  SetTimer(kTimerFunds, 1000, nullptr);
  SetTimer(kTimerEstimate, 5000, nullptr);
  ShowDelivery();
  return TRUE;
}

BOOL CKRDialog_QueryFund::PreTranslateMessage(MSG* pMsg) {
  // Keys typed in the edits pass through here too. Swallowing them stops the dialog handling from
  // turning Enter and Esc into OK and Cancel, which would close the panel.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

// Wraps the source's lookup so the painted account line follows it; with no account found the
// label stands alone.
int CKRDialog_QueryFund::FindTradeServer() {
  const int found = m_src.FindTradeServer();
  m_strAccount = "账号:" + m_src.m_strAccount;
  return found;
}

void CKRDialog_QueryFund::ShowFunds(int count, const CKROptionAnsFun0301* rows) {
  krasset::FundTexts t;
  // When no texts can be made the edits keep what they show.
  if (!krasset::PanelFundTexts(rows, count, t)) return;
  SetDlgItemText(IDC_FUND_EQUITY, t.equity.c_str());
  SetDlgItemText(IDC_FUND_AVAILABLE, t.available.c_str());
  SetDlgItemText(IDC_FUND_MARGIN, t.margin.c_str());
  SetDlgItemText(IDC_FUND_OPTION, t.optionValue.c_str());
  SetDlgItemText(IDC_FUND_RISK1, t.risk1.c_str());
  SetDlgItemText(IDC_FUND_RISK2, t.risk2.c_str());
}

// Rebuilds the request from zeros each time, so nothing of an earlier login remains. If the source
// has no entry with a login row, the first 220 bytes stay zero.
void CKRDialog_QueryFund::PrepareData0301() {
  delete[] m_pRequest;
  m_pRequest = new char[kRequestSize];
  std::memset(m_pRequest, 0, kRequestSize);
  m_nRequest = 1;
  if (const CKRZIVeravServerAccountInfo* e = m_src.OptionEntry())
    if (e->pLoginRows && e->nLoginCount > 0) std::memcpy(m_pRequest, e->pLoginRows, 220);
  const int32_t mode = 5;
  std::memcpy(m_pRequest + 220, &mode, sizeof mode);
  m_pRequest[224] = '0';
}

CString CKRDialog_QueryFund::CalPutDeliveryFund() {
  double yuan = 0;
  // False: this path never looks up a server, leaving that to RefreshFunds, and goes on with the
  // positions already held.
  const bool computed = m_src.PutDeliveryFund(false, yuan);
  return krasset::PanelDeliveryText(computed, yuan).c_str();
}

void CKRDialog_QueryFund::ShowDelivery() { SetDlgItemText(IDC_FUND_DELIVERY, CalPutDeliveryFund()); }

// Prefers rows the trade layer keeps and sends a request only when there are none. The answer
// arrives later as a message, so this method returns without new figures in that case.
void CKRDialog_QueryFund::RefreshFunds() {
  // Covers both a first lookup and a server that ended, which is how the panel recovers after a
  // new login.
  if (m_src.m_nOptionServer == -1 || m_src.TradeServerEnded()) FindTradeServer();
  const int count = m_src.ReadFunds();
  if (count > 0) {
    ShowFunds(count, m_src.Funds());
    return;
  }
  if (m_src.m_nOptionServer == -1) return;  // nobody to ask yet
  PrepareData0301();
  const int sent = KR_SendRequest(m_hWnd, 140301, WM_KR_TRADEANSWER, m_src.m_nOptionServer, m_pRequest, 1, nullptr,
                                  0, nullptr, 0);
  if (sent > 0)
    ++m_nRequests;
  else
    KR_AddLogInfo(krassetui::kLogModule, 5, "资金查询请求未发送:%d", sent);  // the next tick asks again
}

void CKRDialog_QueryFund::OnTimer(UINT_PTR id) {
  if (id == kTimerFunds) {
    // The flag keeps a tick and an answer from working on the fund buffer at once should messages
    // be processed inside the calls. Hidden panels skip the read.
    if (!IsWindowVisible() || m_bBusy) return;
    m_bBusy = TRUE;
    RefreshFunds();
    m_bBusy = FALSE;
  } else if (id == kTimerEstimate) {
    ShowDelivery();
  } else {
    CDialogEx::OnTimer(id);
  }
}

void CKRDialog_QueryFund::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialogEx::OnShowWindow(bShow, nStatus);
  if (!bShow) return;
  // Refreshes at once on showing instead of waiting up to 1 second for funds and 5 for the
  // estimate.
  RefreshFunds();
  ShowDelivery();
}

// wParam is the address of the answer's head, which is copied out; the rows are then fetched by
// its nPackId. The result is 1 on every path.
LRESULT CKRDialog_QueryFund::OnMsgKRTradeCenter(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  if (head.nResult != 0 || head.nFunNo != 140301 || m_bBusy) return 1;
  m_bBusy = TRUE;
  // The current buffer and its size go into KR_GetAns, and whatever pointer comes back is stored
  // again below, even after a failure, so m_src still owns it. A failed fetch counts as 0 rows.
  char* rows = m_src.m_pFunds;
  int count = m_src.m_nFunds;
  if (KR_GetAns(140301, m_src.m_nOptionServer, rows, count, count * int(sizeof(CKROptionAnsFun0301)), 0,
                head.nPackId) != 0 || !rows)
    count = 0;
  m_src.m_pFunds = rows;
  m_src.m_nFunds = count;
  if (count * int(sizeof(CKROptionAnsFun0301)) > m_src.m_nFundBytes)
    m_src.m_nFundBytes = count * int(sizeof(CKROptionAnsFun0301));
  ShowFunds(count, m_src.Funds());
  m_bBusy = FALSE;
  return 1;
}

void CKRDialog_QueryFund::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  if (m_pTitle) {
    Gdiplus::Graphics g(dc.GetSafeHdc());
    // Drawn 30 wider than the client: at 300 wide the image is stretched to 330 and its right end
    // is cut off.
    g.DrawImage(m_pTitle, Gdiplus::Rect(0, 0, rc.Width() + 30, int(m_pTitle->GetHeight())));
  }
  CFont normal, bold;
  krassetui::MakeFont(normal, 12, FW_NORMAL);
  krassetui::MakeFont(bold, 12, FW_BOLD);
  CFont* old = dc.SelectObject(&normal);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  const UINT fmt = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX;
  CRect account(12, 7, rc.right, 37), currency(162, 7, rc.right, 37);
  dc.DrawText(m_strAccount, &account, fmt);
  dc.DrawText(CString("币种:人民币"), &currency, fmt);
  dc.SelectObject(&bold);
  dc.SetTextColor(RGB(157, 10, 7));
  // The area reaches the right edge, so a press at (267, 17) switches, as does one beyond the text
  // at the same height.
  m_rcSwitch = CRect(262, 7, rc.right, 37);
  CRect sw = m_rcSwitch;
  dc.DrawText(CString(">> 横版"), &sw, fmt);
  // Restores the old font before the local ones are destroyed.
  dc.SelectObject(old);
}

// The switch is posted, so this handler finishes before the host hides itself together with the
// panel.
void CKRDialog_QueryFund::OnLButtonDown(UINT nFlags, CPoint point) {
  // The client and the window corner meet here (no border), so the point is relative to both.
  if (m_rcSwitch.PtInRect(point))
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, ID_FUND_TO_STRIP, 0);
  CDialogEx::OnLButtonDown(nFlags, point);
}
