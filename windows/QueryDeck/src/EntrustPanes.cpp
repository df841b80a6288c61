// The order and fill panes.
#include <cstring>

#include "KrQueryDeckPanes.h"
#include "KrWindowKeys.h"
#include "KrQueryDayColumns.h"

namespace {

// Shows the day's orders and the day's fills as two thin panes over one shared row pane. Each
// derived constructor hands the base a PaneShape and a function that fills the column heads;
// OnCreate builds the list from them and sends the first query. Plain queries show the kept rows
// at once and forced ones wait for an answer message, and both end in ShowRows. The fill pane has
// its own ShowRows and Refresh.
int OrderHeads(KRLISTCTRL_HEAD (&heads)[40]) {
  return krquery::MakeDayListHeads(heads, krquery::kDayOrderColumns);
}
int FillHeadsOfFills(KRLISTCTRL_HEAD (&heads)[40]) {
  return krquery::MakeDayListHeads(heads, krquery::kDayFillColumns);
}

}  // namespace

// ---- rows of the day -----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKRWnd_QueryDayRows, CKR_QueryPaneBase)

BEGIN_MESSAGE_MAP(CKRWnd_QueryDayRows, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
END_MESSAGE_MAP()

CKRWnd_QueryDayRows::CKRWnd_QueryDayRows(const PaneShape& shape, int (*fillHeads)(KRLISTCTRL_HEAD (&)[40]))
    : m_shape(shape), m_fillHeads(fillHeads), m_nShown(0) {
  std::memset(&m_query, 0, sizeof m_query);
  std::memset(m_heads, 0, sizeof m_heads);
}

int CKRWnd_QueryDayRows::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  const int n = m_fillHeads(m_heads);
  if (!CreateList(m_shape.kind, m_heads, n, m_shape.rowSize)) return -1;
  // The result is not checked: without a server the pane is still created, with an empty list.
  SendQuery(false);
  return 0;
}

// Returns false when no server is found or the request is not sent. After a forced query the list
// is unchanged until OnTradeAnswer gets the rows.
bool CKRWnd_QueryDayRows::SendQuery(bool forced) {
  if (!FindOptionServer()) return false;  // the server and its current login block, every time
  m_query = krquery::QueryRow(LoginBlock(), m_shape.mode);
  char* row = reinterpret_cast<char*>(&m_query);
  if (forced) {
    int counts[1] = {1}, sizes[1] = {(int)sizeof m_query};
    return SendTradeRequest(m_shape.forcedQuery, row, 1, counts, 1, sizes, 1);
  }
  // A kept query answers through the layer's change notices; what it holds now is shown at once.
  if (!SendTradeRequest(m_shape.plainQuery, row, 1)) return false;
  ShowRows(AnswerRows(), ReadKeptRows(m_shape.plainQuery));
  return true;
}

void CKRWnd_QueryDayRows::ShowRows(const char* rows, int count) {
  m_list.SetListDataPiont(count > 0 ? const_cast<char*>(rows) : nullptr, count);
}

LRESULT CKRWnd_QueryDayRows::OnTradeAnswer(WPARAM wParam, LPARAM) {
  const int n = TakeAnswer(wParam, m_shape.plainQuery);
  // A negative count leaves the list as it is, while 0 goes on to ShowRows and empties it.
  if (n < 0) return 0;
  ShowRows(AnswerRows(), n);
  ++m_nShown;
  return 0;
}

void CKRWnd_QueryDayRows::Refresh() { SendQuery(true); }

LRESULT CKRWnd_QueryDayRows::OnRefresh(WPARAM, LPARAM) {
  Refresh();
  return 0;
}

// ---- orders --------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRWnd_QueryEntrust, CKRWnd_QueryDayRows)

BEGIN_MESSAGE_MAP(CKRWnd_QueryEntrust, CKRWnd_QueryDayRows)
  ON_MESSAGE(kRefreshCmd, OnRefresh)
  ON_MESSAGE(WM_KRQUERY_REFRESHENTRUST, OnRefreshEntrust)
END_MESSAGE_MAP()

CKRWnd_QueryEntrust::CKRWnd_QueryEntrust()
    : CKRWnd_QueryDayRows(PaneShape{krquery::kPaneOrder, kPlainQuery, kForcedQuery, 0, (int)sizeof(CKROptionAnsFun0303),
                               kRefreshCmd},
                          &OrderHeads) {}

LRESULT CKRWnd_QueryEntrust::OnRefreshEntrust(WPARAM, LPARAM) {
  // A hidden pane sends nothing here, so a burst of these messages costs no requests.
  if (IsWindowVisible()) SendQuery(false);
  return 0;
}

// ---- fills ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRWnd_QueryBusiness, CKRWnd_QueryDayRows)

BEGIN_MESSAGE_MAP(CKRWnd_QueryBusiness, CKRWnd_QueryDayRows)
  ON_MESSAGE(kRefreshCmd, OnRefresh)
END_MESSAGE_MAP()

CKRWnd_QueryBusiness::CKRWnd_QueryBusiness()
    : CKRWnd_QueryDayRows(PaneShape{krquery::kPaneFill, kPlainQuery, kForcedQuery, 5, (int)sizeof(CKROptionAnsFun0306),
                               kRefreshCmd},
                          &FillHeadsOfFills) {}

void CKRWnd_QueryBusiness::ShowRows(const char* rows, int count) {
  // Rows the client's own trade data layer made are not the server's fills.
  m_shownRows = krquery::ShownFills(rows, count);
  // The size is in bytes: with 200-byte records, 600 bytes would make 3 rows.
  const int n = (int)(m_shownRows.size() / sizeof(CKROptionAnsFun0306));
  m_list.SetListDataPiont(n > 0 ? m_shownRows.data() : nullptr, n);
}

void CKRWnd_QueryBusiness::Refresh() {
  // Old fills are gone while the answer is under way, and stay gone if the query can't be sent.
  ShowRows(nullptr, 0);  // emptied first
  SendQuery(true);
}
