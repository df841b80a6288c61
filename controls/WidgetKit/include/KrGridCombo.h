// WidgetKit's two small shared classes: the system's thin grid base over the grid kit, and the combo
// box that cannot be typed into. Window libraries derive from them rather than keeping copies.
#pragma once

#include <set>

#include "GridCtrl.h"
#include "KrAfx.h"
#include "KrListRules.h"  // WIDGETKIT_API

// The system's grid base: the kit's grid plus two helpers the grids' constructors use.
class WIDGETKIT_API CKR_GridCtrl : public CGridCtrl {
  DECLARE_DYNCREATE(CKR_GridCtrl)
 public:
  CKR_GridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
  ~CKR_GridCtrl() override;
  // Empties the selected-cell set (no repaint).
  void ResetSelection();
  // Gives the four default cells (normal, fixed column, fixed row, corner) the height `value`.
  void InitDefaultCells(int value = 20);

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
