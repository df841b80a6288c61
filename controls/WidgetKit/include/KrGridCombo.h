// WidgetKit's two small shared classes: the system's thin grid base over the grid kit, and the combo
// box that cannot be typed into. Window libraries derive from them rather than keeping copies.
#pragma once

#include <set>

#include "GridCtrl.h"
#include "KrAfx.h"
#include "KrListRules.h"  // WIDGETKIT_API

// One head of a fixed row for CKR_GridCtrl::SetFixedRowHeads: text, format and text colour.
struct KR_GridHeadItem {
  CString text;
  UINT format = DT_CENTER;
  COLORREF color = 0;
};

// The system's grid base: the kit's grid plus the helpers the grids' constructors and dressers use.
class WIDGETKIT_API CKR_GridCtrl : public CGridCtrl {
  DECLARE_DYNCREATE(CKR_GridCtrl)
 public:
  CKR_GridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
  ~CKR_GridCtrl() override;
  // Empties the selected-cell set (no repaint).
  void ResetSelection();
  // Gives the four default cells (normal, fixed column, fixed row, corner) the height `value`.
  void InitDefaultCells(int value = 20);
  // Dressing helpers; each returns 1, or 0 when the index is out of range.
  // Back colour of the column's cells below the fixed rows.
  int SetColumnBackColor(int column, COLORREF colour);
  // Back colour of the row's cells right of the fixed columns.
  int SetRowBackColor(int row, COLORREF colour);
  // Font of the row's cells right of the fixed columns.
  int SetRowFont(int row, const LOGFONTA& font);
  // A fixed row's first nine cells take the heads' texts (each redrawn), formats and text colours; only with
  // at least nine columns and outside virtual mode.
  int SetFixedRowHeads(int row, const KR_GridHeadItem heads[9]);

 protected:
  DECLARE_MESSAGE_MAP()
};

// A combo box whose key-downs are emptied (key code and flags 0) before the usual translation, except the
// keys of its pass set (Tab and Escape unless an edition sets its own): it is chosen with the mouse only.
class WIDGETKIT_API CKRComboBox : public CComboBox {
 public:
  CKRComboBox();
  ~CKRComboBox() override;
  void SetPassKeys(const std::set<UINT>& keys) { m_passKeys = keys; }
  const std::set<UINT>& GetPassKeys() const { return m_passKeys; }
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  std::set<UINT> m_passKeys;
  DECLARE_MESSAGE_MAP()
};

// The order boxes' price-type list: the same combo box letting Tab, Enter, Up and Down through, so the list
// changes by the arrow keys and the mouse and never by typed characters.
class CKRComboBoxEx : public CKRComboBox {
 public:
  CKRComboBoxEx() { SetPassKeys({VK_TAB, VK_RETURN, VK_UP, VK_DOWN}); }
};
