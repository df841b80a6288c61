// The settings window "交易设置", its tip dialog, numeric edit, scrolling containers and pages.
// Private to SettingsVault: the hub creates the window from its registration.
#pragma once

#include <string>
#include <vector>

#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrSettingsForm.h"
#include "KrSettingsWidgets.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "SettingsVault.h"
#include "XListCtrl.h"
#include "../res/SettingsVaultRes.h"

// ---- shared small classes -----------------------------------------------------------------------

// The tip dialog and the number field are exported (KrSettingsWidgets.h).

// Shows the tip modally over parent.
void KrShowSettingsTip(CWnd* parent, LPCSTR title, LPCSTR message);

// Column setup shared by the pages' lists: widths are (width - scroll bar - 2) * share / 64.
struct KrColumnSpec {
  const char* title;
  int share;
  int format;
};
void KrSetupList(CXListCtrl& list, const KrColumnSpec* cols, int count, DWORD extraStyle);

// Reads the modifier keys as they are now.
KrKeyMods KrReadKeyMods();

// ---- pages --------------------------------------------------------------------------------------

// Every page of the window (and the containers that hold two): the dialog manager's IDOK and IDCANCEL end no
// page. Enter in a page does nothing of its own; Esc does what the window's 取消 does.
class CKR_SettingsPage : public CDialogEx {
 public:
  using CDialogEx::CDialogEx;

 protected:
  void OnOK() override {}
  void OnCancel() override;
};

class CDialog_WindControl : public CKR_SettingsPage {
 public:
  CDialog_WindControl();
  ~CDialog_WindControl() override;
  void SetRecords(const KR_struWindContTrade* records, int count) { m_records.assign(records, records + count); }
  void Save();
  // The page's value of a field as the page shows it (for the confirm's put-back of empty fields).
  CString StoredText(int id) const;
  const std::vector<KR_struWindContTrade>& Records() const { return m_records; }

  KrRiskFields m_f;
  CEditEx m_edits[11];
  int m_nScrollPos;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<KR_struWindContTrade> m_records;
};

class CDialog_TradeSet : public CKR_SettingsPage {
 public:
  CDialog_TradeSet();
  ~CDialog_TradeSet() override;
  void SetRecord(const KR_struDefaultParam& r) { m_record = r; }
  // False (after the tip) when a sound file is not accepted.
  bool Save();
  // Empty quick-amount fields get the page's value back.
  void PutBackQuickAmounts();
  const KR_struDefaultParam& Record() const { return m_record; }

  KR_struDefaultParam m_record;
  KrOrderForm m_form;
  CEditEx m_quick[4];
  CEditEx m_maxEdit;  // the largest amount of one order: a paste goes through the one paste rule
  CComboBox m_buyMarket, m_buyLimit, m_sellMarket, m_sellLimit;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void UpdateModes();
  void OnBrowse(int sound);
  void OnListen(int sound);
  afx_msg void OnModeRadio();
  afx_msg void OnBrowse0() { OnBrowse(0); }
  afx_msg void OnBrowse1() { OnBrowse(1); }
  afx_msg void OnBrowse2() { OnBrowse(2); }
  afx_msg void OnListen0() { OnListen(0); }
  afx_msg void OnListen1() { OnListen(1); }
  afx_msg void OnListen2() { OnListen(2); }
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The ladder short-cut page and the rapid-order page: one list of the page's records, whose combo columns
// choose a record's prices and whose last column takes the key typed into it.
class CKR_KeyListPage : public CKR_SettingsPage {
 public:
  CKR_KeyListPage(UINT nIDTemplate, int listId) : CKR_SettingsPage(nIDTemplate), m_listId(listId) {}
  CXListCtrl m_list;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  virtual int RecordCount() const = 0;
  // A combo's choice (sel >= 0) and an ended edit (the list's id from the message), on a row of the records.
  virtual void ComboChosen(int row, int col, int sel) = 0;
  virtual void EditEnded(int row, int col, int listId) = 0;
  afx_msg LRESULT OnComboSelection(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEditEnd(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  int m_listId;
};

// A key page over records R. Each page's template, columns, choices and key capture are the specializations
// of these members in SettingsPages.cpp (the pages below are the only ones).
template <typename R>
class CKR_KeyPage : public CKR_KeyListPage {
 public:
  CKR_KeyPage();
  void SetRecords(const R* records, int count) { m_records.assign(records, records + count); }
  std::vector<R>& Records() { return m_records; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  int RecordCount() const override { return (int)m_records.size(); }
  void ComboChosen(int row, int col, int sel) override;
  void EditEnded(int row, int col, int listId) override;

  std::vector<R> m_records;
};
using CDialog_ShortCut = CKR_KeyPage<KR_struShortCut>;  // the ladder's keys
using CCQXradeSet = CKR_KeyPage<KR_struQXShortKey>;     // the rapid-order window's keys
template <>
CDialog_ShortCut::CKR_KeyPage();
template <>
CCQXradeSet::CKR_KeyPage();

// The option and stock hot-key pages share their lists and key handling.
class CKR_HotkeyPageBase : public CKR_SettingsPage {
 public:
  CKR_HotkeyPageBase(UINT nIDTemplate, int actionListId, int fineListId);
  std::vector<KR_struShortCutHotKeyTrd>& Records() { return m_records; }
  void SetRecords(const KR_struShortCutHotKeyTrd* records, int count) { m_records.assign(records, records + count); }
  CXListCtrl m_actions;
  CXListCtrl m_fine;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void FillLists();
  int FindAction(int action) const;
  afx_msg LRESULT OnEditEnd(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  std::vector<KR_struShortCutHotKeyTrd> m_records;
  std::vector<int> m_rowRecord;  // action list row -> record
  int m_actionListId, m_fineListId;
};

class CDlgHotkeyTrade : public CKR_HotkeyPageBase {
 public:
  CDlgHotkeyTrade();
  ~CDlgHotkeyTrade() override;
  void SetParam(const KR_struParamHotKeyTrd& p) { m_param = p; }
  void Save();
  KR_struParamHotKeyTrd m_param;
  CEditEx m_maxEdit;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};

class CDlgHotkeyStock : public CKR_HotkeyPageBase {
 public:
  CDlgHotkeyStock();
  ~CDlgHotkeyStock() override;
  void SetParam(const KR_struParamHotKeyStock& p) { m_param = p; }
  void Save();
  KR_struParamHotKeyStock m_param;
  CEditEx m_maxEdit;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};

// The lower option and stock pages: automatic amount and price, focus rules, common contracts.
struct KrParamPageIds {
  int sameBoth, autoAmount, fixedRadio, largestRadio, fixedEdit, spin, percentEdit, autoPrice, baseCombo, offsetCombo;
  int firstFocus[3], repeatFocus[3];
  int list;
  const char* codeTitle;
  int codeShare;
};

class CKR_ParamPageBase : public CKR_SettingsPage {
 public:
  CKR_ParamPageBase(UINT nIDTemplate, const KrParamPageIds& ids, bool stock);
  ~CKR_ParamPageBase() override;
  void SetCodes(const KR_struShortCutCode* records, int count) { m_codes.assign(records, records + count); }
  std::vector<KR_struShortCutCode>& Codes() { return m_codes; }
  // The common-contract check against the market's code list.
  bool CheckCodes();
  CXListCtrl m_list;
  CComboBox m_base, m_offset;
  CEditEx m_fixedEdit;  // the fixed amount (the spin's buddy): digits, pastes through the one paste rule

  // The parameter fields the lower page edits, at their places in the record.
  struct Values {
    int sameBoth = 0, autoAmount = 0, fixedAmount = 0, percent = 0, autoPrice = 0, base = 6, offset = 5, firstFocus = 0,
        repeatFocus = 0;
  };
  Values m_v;
  void LoadValues();   // members -> controls
  void StoreValues();  // controls -> members (as the save step writes them)

  // The fields both parameter records share by name.
  template <typename P>
  void ValuesFrom(const P& p, int sameBoth, int percent) {
    m_v.sameBoth = sameBoth;
    m_v.autoAmount = p.autoAmount;
    m_v.fixedAmount = p.fixedAmount;
    m_v.percent = percent;
    m_v.autoPrice = p.autoPrice;
    m_v.base = p.autoPriceBase;
    m_v.offset = p.autoPriceOffset;
    m_v.firstFocus = p.firstFocus;
    m_v.repeatFocus = p.repeatFocus;
  }
  // The save step: the box off writes 0 and amount 0; on, the chosen radio writes its kind (fixed: the
  // amount, largest: the percentage when the record has one); no radio leaves both.
  template <typename P>
  void ValuesInto(P& p, int* percent) {
    if (IsDlgButtonChecked(m_ids.autoAmount)) {
      if (m_v.autoAmount == 1) {
        p.autoAmount = 1;
        p.fixedAmount = m_v.fixedAmount;
      } else if (m_v.autoAmount == 2) {
        p.autoAmount = 2;
        if (percent) *percent = m_v.percent;
      }
    } else {
      p.autoAmount = 0;
      p.fixedAmount = 0;
    }
    p.autoPrice = m_v.autoPrice;
    p.firstFocus = m_v.firstFocus;
    p.repeatFocus = m_v.repeatFocus;
    if (m_v.autoPrice) {
      p.autoPriceBase = m_v.base;
      p.autoPriceOffset = m_v.offset;
    }
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnSpin(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  KrParamPageIds m_ids;
  bool m_stock;
  std::vector<KR_struShortCutCode> m_codes;
  int m_optionServer, m_stockServer;
  bool m_serversAsked;
};

class CDlgHotkey1Trade : public CKR_ParamPageBase {
 public:
  CDlgHotkey1Trade();
  void SetParam(const KR_struParamHotKeyTrd& p);
  void Save();
  KR_struParamHotKeyTrd m_param;
};

class CDlgHotkeyStock1 : public CKR_ParamPageBase {
 public:
  CDlgHotkeyStock1();
  void SetParam(const KR_struParamHotKeyStock& p);
  void Save();
  KR_struParamHotKeyStock m_param;
};

class CRateDlg : public CKR_SettingsPage {
 public:
  CRateDlg();
  ~CRateDlg() override;
  void SetRecords(const KR_struRateParam* records, int count) { m_records.assign(records, records + count); }
  void Save();
  std::vector<KR_struRateParam>& Records() { return m_records; }

 protected:
  BOOL OnInitDialog() override;

 private:
  std::vector<KR_struRateParam> m_records;
};

// ---- containers ---------------------------------------------------------------------------------

// A scrolling frame holding a top and a bottom page.
class CKR_PageContainer : public CKR_SettingsPage {
 public:
  CKR_PageContainer(UINT nIDTemplate, bool ladder, bool focusOnClick);
  void SetPages(CWnd* top, CWnd* bottom) {
    m_pTop = top;
    m_pBottom = bottom;
  }
  void LayoutPages();
  CWnd* m_pTop;
  CWnd* m_pBottom;

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  DECLARE_MESSAGE_MAP()

  bool m_ladder;
  bool m_focusOnClick;
};

class CCTopSpeed : public CKR_PageContainer {
 public:
  CCTopSpeed() : CKR_PageContainer(IDD_TOPSPEED, true, false) {}
};
class CHotkeySpeed : public CKR_PageContainer {
 public:
  CHotkeySpeed() : CKR_PageContainer(IDD_HOTKEYSPEED, false, true) {}
};
class CStockDlg : public CKR_PageContainer {
 public:
  CStockDlg() : CKR_PageContainer(IDD_STOCKDLG, false, true) {}
};

// Vertical scrolling by units of 3 pixels within the window's own range; returns the pixels moved.
int KrScrollBy(CWnd* wnd, UINT code, UINT thumbPos, int pageUnits);

// ---- the window ---------------------------------------------------------------------------------

class CDialog_SysSet : public CKR_DialogExt {
  DECLARE_DYNCREATE(CDialog_SysSet)
 public:
  CDialog_SysSet();
  ~CDialog_SysSet() override;

  CTabCtrl m_tab;
  CDialog_WindControl m_risk;
  CCQXradeSet m_rapid;
  CRateDlg m_rate;
  CCTopSpeed m_topSpeed;
  CDialog_TradeSet m_order;
  CDialog_ShortCut m_ladder;
  CHotkeySpeed m_hotkeySpeed;
  CDlgHotkeyTrade m_hotkey;
  CDlgHotkey1Trade m_hotkey1;
  CStockDlg m_stockDlg;
  CDlgHotkeyStock m_stock;
  CDlgHotkeyStock1 m_stock1;

  int m_bLadderWnd;
  int m_bHotkeyWnd;
  int m_bStockWnd;
  KR_struRegitWnd* m_pRegTable;
  int m_nRegCount;

  afx_msg void OnConfirm();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  afx_msg void OnDestroy();
  afx_msg void OnSelchangeTab(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg LRESULT OnSettingChanged(WPARAM, LPARAM) { return 1; }
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  void HideAllPages();
  void ShowGroup(const CString& tabText);
  bool CheckRiskFields();
  DECLARE_MESSAGE_MAP()
};
