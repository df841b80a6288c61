// The option position pane of the combination-margin window.
#include <windows.h>

#include <cstring>

#include "KrComboMarginDesk.h"
#include "KrQueryColumns.h"

namespace krcombo {

// Fills the table's first 16 entries from the column list and returns 16, the count the caller
// must use. The remaining 24 entries stay zeroed apart from their alignment. The parameter is a
// reference to an array of exactly 40, so sizeof covers the whole table and not just a pointer.
int CKRWnd_QueryHold::FillHeads(KRLISTCTRL_HEAD (&heads)[40]) {
  const krquery::ListColumn columns[] = {
      {"序", 31000, 0, 0, 0, 30, 1, 2},           {"合约编码", 31005, 60, 16, 0, 80, 5, 2},
      {"合约名称", 31005, 100, 40, 0, 120, 5, 2}, {"类别", 31209, 230, 1, 0, 48, 5, 2},
      {"预估行权盈亏", 31003, 351, 8, 2, 100, 2, 2}, {"成本价", 31010, 319, 8, 4, 60, 3, 2},
      {"合约成本", 31003, 327, 8, 2, 80, 0, 2},   {"参考盈亏", 31218, 343, 8, 2, 80, 2, 2},
      {"可用数", 31006, 247, 8, 2, 50, 3, 2},     {"总持仓", 31006, 255, 8, 0, 60, 3, 2},
      {"市值", 31003, 335, 8, 2, 80, 0, 2},       {"持仓保证金", 31003, 311, 8, 2, 90, 0, 2},
      {"现价", 31010, 279, 8, 4, 60, 3, 2},       {"前持仓", 31006, 231, 8, 0, 60, 3, 2},
      {"今开仓", 31006, 287, 8, 0, 60, 3, 2},     {"今平仓", 31006, 295, 8, 0, 60, 3, 2},
  };
  std::memset(heads, 0, sizeof heads);
  for (KRLISTCTRL_HEAD& h : heads) h.nAlign = 2;
  const int n = sizeof columns / sizeof columns[0];
  for (int i = 0; i < n; ++i) heads[i] = krquery::ListHead(columns[i]);
  return n;
}

void CKRWnd_QueryHold::CalcHoldProfit() {
  krhold::HoldMarket m;
  m.basics = m_basics.data(), m.basicCount = static_cast<int>(m_basics.size());
  m.options = m_optionSnaps.data(), m.optionCount = static_cast<int>(m_optionSnaps.size());
  m.underlyings = m_underSnaps.data(), m.underlyingCount = static_cast<int>(m_underSnaps.size());
  // The rate table is the one input passed as an explicit null when it is empty; the others go
  // with their counts.
  m.rates = m_rates.empty() ? nullptr : m_rates.data();
  m.selfCalc = m_nSelfCalc;
  krcombo::CalcHoldProfit(m_holds.data(), static_cast<int>(m_holds.size()), m);
}

// The result points into the list's own records, so it must not be kept once the list is given
// other data. The index is checked against both the rows shown and the records held, and a miss
// gives null.
const krhold::HoldRow* CKRWnd_QueryHold::GetListRow(int index) {
  char* records = nullptr;
  int count = 0;
  m_list.GetListDataPiont(records, count);
  if (!records || index < 0 || index >= m_list.GetListItems() || index >= count) return nullptr;
  return reinterpret_cast<const krhold::HoldRow*>(records) + index;
}

// Returns 1 only after a double click was passed on. The empty-code warning comes before the click
// test, so a single click on such a row shows it too.
LRESULT CKRWnd_QueryHold::RowClick(int row, bool doubleClick) {
  const krhold::HoldRow* r = GetListRow(row);
  if (!r) return 0;
  if (r->szTradeCode[0] == 0) {
    MessageBox("点击行合约交易代码为空", "提示", MB_OK | MB_ICONWARNING);
    return 0;
  }
  if (!doubleClick) return 0;  // nobody is told of a single click in this window
  CWnd* parent = GetParent();
  CWnd* window = parent ? parent->GetParent() : nullptr;
  if (!window) return 0;
  window->SendMessage(WM_KRCM_PICK, (WPARAM)row, (LPARAM)r->nMarket);
  return 1;
}

BOOL CKRWnd_QueryHold::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->code == LVN_COLUMNCLICK && hdr->hwndFrom == m_list.m_hWnd) {
    const int column = reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem;
    // Columns with sort kind 0 do not sort: their header click is consumed here and the base class
    // never sees it. The range tests must stay ahead of the m_heads access.
    if (column >= 0 && column < m_nHeads && column < 40 && m_heads[column].nSortKind == 0) {
      if (pResult) *pResult = 0;
      return TRUE;
    }
  }
  return ::CKRWnd_QueryHold::OnNotify(wParam, lParam, pResult);
}

// The view borrows the vectors' memory, so it is built anew for each lookup; refilling m_holds or
// m_basics would leave an old one dangling.
HoldView CKRWnd_QueryHold::View() const {
  HoldView v;
  v.rows = m_holds.data();
  v.rowCount = static_cast<int>(m_holds.size());
  v.basics = m_basics.data();
  v.basicCount = static_cast<int>(m_basics.size());
  return v;
}

const krhold::HoldRow* CKRWnd_QueryHold::FindHoldRow(const std::string& contract, int exchange, char kind) const {
  return krcombo::FindHoldRow(View(), contract, exchange, kind);
}

const krhold::BasicInfo* CKRWnd_QueryHold::FindBasicInfo(const std::string& contract,
                                                        const std::string& underlying) const {
  return krcombo::FindBasicInfo(View(), contract, underlying);
}

}  // namespace krcombo
