// The order and fill panes.
#include <cstring>

#include "KrQueryDeckPanes.h"
#include "KrWindowKeys.h"

namespace {

struct Column {
  const char* title;
  int code, offset, length, decimals, width, sort, align;
};

// Orders of the day (464-byte rows).
const Column kOrderColumns[] = {
    {"时间", 31002, 348, 4, 0, 60, 1, 2},      {"类别", 31213, 334, 4, 0, 60, 1, 2},
    {"合约编码", 31005, 92, 16, 0, 80, 5, 2},  {"合约名称", 31005, 132, 40, 0, 120, 5, 0},
    {"委托数量", 31006, 352, 8, 0, 60, 3, 1},  {"成交数量", 31006, 368, 8, 0, 60, 3, 1},
    {"撤单数量", 31006, 384, 8, 0, 60, 3, 1},  {"委托价格", 31217, 360, 8, 4, 60, 3, 1},
    {"成交均价", 31010, 376, 8, 4, 60, 3, 1},  {"委托状态", 31203, 333, 1, 0, 50, 5, 2},
    {"合同号", 31009, 260, 24, 0, 50, 5, 2},   {"标的代码", 31005, 172, 24, 0, 80, 5, 2},
    {"日期", 31001, 344, 4, 0, 80, 1, 2},      {"股东代码", 31005, 44, 16, 0, 120, 5, 2},
    {"备注", 31005, 400, 64, 0, 80, 5, 2},     {"序", 31000, 0, 0, 0, 30, 1, 2},
};

// Fills of the day (424-byte rows).
const Column kFillColumns[] = {
    {"时间", 31002, 372, 4, 0, 60, 1, 2},      {"类别", 31212, 358, 4, 0, 60, 1, 2},
    {"合约编码", 31005, 92, 16, 0, 80, 5, 2},  {"合约名称", 31005, 132, 40, 0, 120, 5, 0},
    {"委托数量", 31006, 376, 8, 0, 60, 3, 1},  {"成交数量", 31006, 392, 8, 0, 60, 3, 1},
    {"撤单数量", 31006, 408, 8, 0, 60, 3, 1},  {"委托价格", 31010, 384, 8, 4, 60, 3, 1},
    {"成交均价", 31010, 400, 8, 4, 60, 3, 1},  {"成交状态", 31202, 357, 1, 0, 80, 5, 2},
    {"合同号", 31009, 260, 24, 0, 50, 5, 2},   {"标的代码", 31005, 172, 24, 0, 80, 5, 2},
    {"日期", 31001, 368, 4, 0, 80, 1, 2},      {"股东代码", 31005, 44, 16, 0, 120, 5, 2},
    {"成交编号", 31005, 332, 24, 0, 80, 5, 2}, {"序", 31000, 0, 0, 0, 30, 1, 2},
};

// The 40 heads of a pane: all zero and centred, the first n from the table.
template <size_t N>
int FillHeads(KRLISTCTRL_HEAD (&heads)[40], const Column (&cols)[N]) {
  std::memset(heads, 0, sizeof heads);
  for (KRLISTCTRL_HEAD& h : heads) h.nAlign = 2;
  for (size_t i = 0; i < N; ++i) {
    KRLISTCTRL_HEAD& h = heads[i];
    lstrcpynA(h.szTitle, cols[i].title, sizeof h.szTitle);
    h.nFormat = cols[i].code;
    h.nOffset = cols[i].offset;
    h.nLength = cols[i].length;
    h.nDecimals = cols[i].decimals;
    h.nWidth = cols[i].width;
    h.nSortKind = cols[i].sort;
    h.nAlign = cols[i].align;
  }
  return (int)N;
}

// Sends the plain query (a subscription to the kept query, or a request) or the forced one.
bool SendPaneQuery(CKR_QueryPaneBase& pane, CKROptionReqFun0303& query, int mode, int plain, int forced,
                   bool useForced, bool* subscribed) {
  *subscribed = false;
  if (!pane.FindOptionServer()) return false;  // the server and its current login block, every time
  query = krquery::QueryRow(pane.LoginBlock(), mode);
  char* row = reinterpret_cast<char*>(&query);
  if (useForced) {
    int counts[1] = {1}, sizes[1] = {(int)sizeof query};
    return pane.SendTradeRequest(forced, row, 1, counts, 1, sizes, 1);
  }
  const bool sent = pane.SendTradeRequest(plain, row, 1);
  // A kept query answers through the layer's change notices; what it holds now is shown at once.
  *subscribed = sent;
  return sent;
}

}  // namespace

// ---- orders --------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRWnd_QueryEntrust, CKR_QueryPaneBase)

BEGIN_MESSAGE_MAP(CKRWnd_QueryEntrust, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(kRefreshCmd, OnRefresh)
  ON_MESSAGE(WM_KRQUERY_REFRESHENTRUST, OnRefreshEntrust)
END_MESSAGE_MAP()

CKRWnd_QueryEntrust::CKRWnd_QueryEntrust() : m_nShown(0) { std::memset(&m_query, 0, sizeof m_query); }

int CKRWnd_QueryEntrust::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  const int n = FillHeads(m_heads, kOrderColumns);
  if (!CreateList(krquery::kPaneOrder, m_heads, n, sizeof(CKROptionAnsFun0303))) return -1;
  SendQuery(false);
  return 0;
}

bool CKRWnd_QueryEntrust::SendQuery(bool forced) {
  bool subscribed = false;
  const bool sent = SendPaneQuery(*this, m_query, 0, kPlainQuery, kForcedQuery, forced, &subscribed);
  if (subscribed) ShowKeptRows();
  return sent;
}

void CKRWnd_QueryEntrust::ShowKeptRows() {
  const int n = ReadKeptRows(kPlainQuery);
  m_list.SetListDataPiont(n > 0 ? AnswerRows() : nullptr, n);
}

LRESULT CKRWnd_QueryEntrust::OnTradeAnswer(WPARAM wParam, LPARAM) {
  const int n = TakeAnswer(wParam, kPlainQuery);
  if (n < 0) return 0;
  m_list.SetListDataPiont(n > 0 ? AnswerRows() : nullptr, n);
  ++m_nShown;
  return 0;
}

LRESULT CKRWnd_QueryEntrust::OnRefresh(WPARAM, LPARAM) {
  SendQuery(true);
  return 0;
}

LRESULT CKRWnd_QueryEntrust::OnRefreshEntrust(WPARAM, LPARAM) {
  if (IsWindowVisible()) SendQuery(false);
  return 0;
}

// ---- fills ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRWnd_QueryBusiness, CKR_QueryPaneBase)

BEGIN_MESSAGE_MAP(CKRWnd_QueryBusiness, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(kRefreshCmd, OnRefresh)
END_MESSAGE_MAP()

CKRWnd_QueryBusiness::CKRWnd_QueryBusiness() : m_nShown(0) { std::memset(&m_query, 0, sizeof m_query); }

int CKRWnd_QueryBusiness::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  const int n = FillHeads(m_heads, kFillColumns);
  if (!CreateList(krquery::kPaneFill, m_heads, n, sizeof(CKROptionAnsFun0306))) return -1;
  SendQuery(false);
  return 0;
}

bool CKRWnd_QueryBusiness::SendQuery(bool forced) {
  bool subscribed = false;
  const bool sent = SendPaneQuery(*this, m_query, 5, kPlainQuery, kForcedQuery, forced, &subscribed);
  if (subscribed) ShowKeptRows();
  return sent;
}

void CKRWnd_QueryBusiness::ShowRows(const char* rows, int count) {
  // Rows the client's own trade data layer made are not the server's fills.
  m_shownRows = krquery::ShownFills(rows, count);
  const int n = (int)(m_shownRows.size() / sizeof(CKROptionAnsFun0306));
  m_list.SetListDataPiont(n > 0 ? m_shownRows.data() : nullptr, n);
}

void CKRWnd_QueryBusiness::ShowKeptRows() {
  const int n = ReadKeptRows(kPlainQuery);
  ShowRows(AnswerRows(), n);
}

LRESULT CKRWnd_QueryBusiness::OnTradeAnswer(WPARAM wParam, LPARAM) {
  const int n = TakeAnswer(wParam, kPlainQuery);
  if (n < 0) return 0;
  ShowRows(AnswerRows(), n);  // an answer without rows empties the list
  ++m_nShown;
  return 0;
}

LRESULT CKRWnd_QueryBusiness::OnRefresh(WPARAM, LPARAM) {
  m_shownRows.clear();
  m_list.SetListDataPiont(nullptr, 0);
  SendQuery(true);
  return 0;
}
