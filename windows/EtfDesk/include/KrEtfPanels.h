// KrEtfPanels.h - the ETF desk's panels: the ETF selection panel (picker, units, quick links), the
// basket order panel and the basket detail view above it, the numeric edit and the single order panel,
// the query window with its six grids, five tabs and two trade bars, and the view that hosts it.
//
// The panels keep the user's choices and tell the main window (etfdesk::MainWnd()) what the user did;
// the main window fills them. Their rules (texts, sums, enabling, checks, layouts) are the portable
// KrEtfPanelRules.h. Templates are in src/EtfPanels.rc (ids in KrEtfPanelsRes.h). All of it runs on
// the thread that owns the module's windows.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "KrAfxView.h"
#include "KrHeads.h"  // before the data thread (its trade header uses the answer head)
#include "KrEtfDataThread.h"
#include "KrEtfGrids.h"
#include "KrEtfPanelRules.h"
#include "KrShellWidgets.h"
#include "KrEtfPanelsRes.h"
#include "KrEtfSkin.h"
#include "KrWidgetKit.h"
#include "LumeGrid.h"

// Messages of the panels.
#define WM_ETF_PICKED (WM_USER + 200)       // posted to the parent: 0 an ETF was chosen, 1 the picker's text emptied
#define WM_ETF_ORDER (WM_USER + 203)        // to the main window: 0 basket buy, 1 creation, 2 basket sell,
                                            // 3 redemption, 4 buy, 5 sell; lParam 102 for the two legs of a cross
#define WM_ETF_TRADE_PARAM (WM_USER + 206)  // to the main window: (6, 1) (6, 2) buy side, (7, 1) (7, 2) sell side
#define WM_ETF_BAR_COMMAND (WM_USER + 207)  // to the main window: a trade bar's code and parameter
#define WM_ETF_STOCK_FLAGS (WM_USER + 208)  // to the main window: "使用库存" or "按可用卖" clicked
#define WM_ETF_PRICE_PICK (WM_USER + 209)   // to the single order panel: wParam a snapshot, lParam the price kind
#define WM_ETF_CODE_SHOWN (WM_USER + 210)   // to the main window: wParam the code text, lParam its market number

// ---- the quick ETF list ----------------------------------------------------------------------------
// The module's quick ETF list: each entry a six-digit code and one blank ("510050 "). The settings
// dialog rebuilds it and saves it; the selection panel shows its first twelve entries.
CStringArray& QuickEtfList();
// Reads the list from the module's registry key "ETFComETFList-0", value "ComETFList"; a missing key
// leaves the list as it is (and never creates the key). TRUE when the value was read.
BOOL LoadQuickEtfList();
// Writes the list there; FALSE when the key cannot be opened for writing or the value not written.
BOOL SaveQuickEtfList();

// ---- numeric edit ---------------------------------------------------------------------------------
// An edit that takes digits and one decimal point, with at most m_nDecimals decimals and no more digits
// before the point than keep the value within m_fMax: the shell kit's numeric rule (KrNumEditKeyRefusal),
// whose refusals are said in the kit's tip under the field.
class CEditNumber : public CLMGEdit {
    DECLARE_DYNAMIC(CEditNumber)
public:
    CEditNumber();
    ~CEditNumber() override;
    // Shows the value with the edit's number of decimals.
    void SetNumber(float value);
    void SetDecimals(int n) { m_nDecimals = n; }
    void SetMaximum(float value) { m_fMax = value; }
    void SetMinimum(float value) { m_fMin = value; }

    // The kit's rules this edit types and pastes by.
    KrNumEditRules Rules() const;

    int m_nDecimals;
    float m_fMax;
    float m_fMin;  // kept for callers; no input check reads it

protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    // A paste (Ctrl+V, Shift+Insert, the context menu) is taken whole or refused whole with a beep.
    afx_msg LRESULT OnPaste(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// ---- ETF selection panel ---------------------------------------------------------------------------
// A picker that can be filled at once (the panel fills it when it starts).
class CEtfPickerCombo : public LmComboBox {
public:
    void FillNow() { OnDropDown(); }
};

class CSelectEtfKindDlg : public LmDialog {
    DECLARE_DYNCREATE(CSelectEtfKindDlg)
public:
    enum { IDD = IDD_ETF_SELECTPANEL };
    CSelectEtfKindDlg(CWnd* pParent = nullptr);
    ~CSelectEtfKindDlg() override;
    BOOL OnInitDialog() override;

    // Fills the twelve quick-code links from the quick ETF list (padding the list when it is short).
    void RefreshQuickLinks();
    // Selects the ETF of the code (see etfdesk::FindEtfItem); posts WM_ETF_PICKED (0, 0) when found.
    bool SelectEtfByCode(const CString& code);
    int GetUnitCount();
    // The code of the last ETF found by code and one blank, empty otherwise.
    CString m_strPendingCode;

    CEtfPickerCombo m_combo;
    CLMGButton m_btnBuy, m_btnSell;
    CNumEdit m_units{KR_NUMEDIT_ORDER};
    CLinkCtrl m_quickLinks[etfdesk::kQuickLinkCount];
    CString m_quickTexts[etfdesk::kQuickLinkCount];  // the links' texts as last set
    // The ids of the quick links in list order.
    static const UINT kQuickLinkIds[etfdesk::kQuickLinkCount];

    // The modal dialogs of the two links; the settings and list dialogs install theirs (a test its own).
    typedef void (*LinkDialogFn)(CWnd* pParent);
    static LinkDialogFn s_pfnListDialog;
    static LinkDialogFn s_pfnSettingDialog;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnLinkClicked(UINT id);
    void OnComboEdited();
    void OnComboSelected();
    void OnUnitsChanged();
    void ClearSelection();
    std::vector<std::string> ComboItems();
    bool m_bBound;
    DECLARE_MESSAGE_MAP()
};

// ---- basket order panel and detail view -------------------------------------------------------------
class CBasketOderPanelDlg : public LmDialog {
    DECLARE_DYNCREATE(CBasketOderPanelDlg)
public:
    enum { IDD = IDD_ETF_BASKETPANEL };
    CBasketOderPanelDlg(CWnd* pParent = nullptr);
    ~CBasketOderPanelDlg() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // (price-mode code, tick offset) of the side of an order kind (0, 1 buy; 2, 3 sell); other kinds
    // leave out untouched.
    void GetPriceSetting(int kind, int out[2]);
    BOOL GetSellByAvailable();
    void ShowBuyCount(int n);
    void ShowBasketBuyPrice(double v);
    void ShowBuyAmount(double v);
    void ShowPremium(double v);
    void ShowIopv(double v);
    void ShowSellCount(int n);
    void ShowBasketSellPrice(double v);
    void ShowSellAmount(double v);
    void ShowDiscount(double v);
    static CString SubstitutionFlagText(char flag);
    // How far the panel's controls reach from its left edge, with the template's right margin, in this
    // display's font (its template measured in dialog units); 0 before the panel exists.
    int ControlsWidth() const;

    std::map<CString, int> m_PriceModes;
    std::map<CString, int> m_PriceOffsets;
    CLMGComboBox m_buyMode, m_buyOffset, m_sellMode, m_sellOffset;
    CKR_Com_Label m_labels[6];  // 1003, 1011, 1013, 1014, 1009, 1012
    CLMGButton m_buttons[4];    // 1005, 1004, 1018, 1017
    CFont m_buttonFont;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Sets a control's text when it differs; bNow repaints it at once.
    void SetTextIfChanged(UINT id, const std::string& text, bool bNow);
    bool m_bBound;
    DECLARE_MESSAGE_MAP()
};

class CBasketDetailGridView : public CView {
    DECLARE_DYNCREATE(CBasketDetailGridView)
public:
    CBasketDetailGridView();
    ~CBasketDetailGridView() override;
    void OnDraw(CDC* pDC) override;

    CTwoHeaderGridCtrl m_BasketDetailGrid;
    CBasketOderPanelDlg m_Panel;
    // Column title to column index (a repeated title keeps its first column).
    std::map<CString, int> m_TitleToColumn;
    enum { kGridId = 2343 };

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};

// ---- single order panel --------------------------------------------------------------------------------
class CSinglePenDlg : public LmDialog {
    DECLARE_DYNCREATE(CSinglePenDlg)
public:
    enum { IDD = IDD_ETF_SINGLEPEN };
    CSinglePenDlg(CWnd* pParent = nullptr);
    ~CSinglePenDlg() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The check state of check box 1076 of the panel given ("确认下单" here, "使用库存" on the basket panel).
    static BOOL GetOptionCheck(CWnd* pPanel);
    void FillOrder(const CString& code, const CString& quantity, const CString& price);
    void RefreshStockInfo();
    void ShowStockInfo();

    // Whether the arrows, Tab and Enter pass over the control (the amount links and the two check boxes).
    bool IsSkipped(HWND h) const;

    StockInfo m_info;
    CEditNumber m_price;
    // The quantity: the shell kit's numeric edit, digits only, nine at most; a paste is taken whole or refused.
    CNumEdit m_quantity{KR_NUMEDIT_ORDER};
    CLMGButton m_btnBuy, m_btnSell;
    CSpinButtonCtrl m_priceSpin, m_quantitySpin;
    std::vector<UINT> m_skip;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg LRESULT OnPricePick(WPARAM wParam, LPARAM lParam);
    void OnCodeChanged(bool bTell);
    void OnPriceChanged();
    void OnAmountLink(UINT id);
    void ClearLabels();
    void SetLabel(UINT id, const CString& text);
    CString Text(UINT id);
    // The next (or previous) control of the tab order outside the skip list; its text selected for an edit.
    void MoveFocus(bool forward);
    bool m_bBound;
    CString m_lastCode;  // the code text last handled
    DECLARE_MESSAGE_MAP()
};

// ---- query window -------------------------------------------------------------------------------------
class CTradeBarDlg : public LmDialog {
    DECLARE_DYNAMIC(CTradeBarDlg)
public:
    CTradeBarDlg(UINT nIDTemplate, UINT idAll, UINT idChase, UINT idCancel, int allCode, int chaseCode,
                 int cancelCode);
    ~CTradeBarDlg() override;
    // (price source code, price offset) from the two combos' shown texts.
    void GetPriceModes(int out[2]);
    std::map<CString, int> m_PriceModes;
    std::map<CString, int> m_PriceOffsets;
    CLMGComboBox m_source, m_offset;
    UINT m_idAll, m_idChase, m_idCancel;
    int m_allCode, m_chaseCode, m_cancelCode;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool m_bBound;
    DECLARE_MESSAGE_MAP()
};

class CTradeBarDlgS : public CTradeBarDlg {
    DECLARE_DYNCREATE(CTradeBarDlgS)
public:
    enum { IDD = IDD_ETF_TRADEBAR_S };
    CTradeBarDlgS();
};

class CTradeBarDlgE : public CTradeBarDlg {
    DECLARE_DYNCREATE(CTradeBarDlgE)
public:
    enum { IDD = IDD_ETF_TRADEBAR_E };
    CTradeBarDlgE();
};

class CTradeQuerydlg : public LmDialog {
    DECLARE_DYNCREATE(CTradeQuerydlg)
public:
    enum { IDD = IDD_ETF_QUERY };
    CTradeQuerydlg(CWnd* pParent = nullptr);
    ~CTradeQuerydlg() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Shows the windows of the current tab.
    void ShowTab();
    void Layout();

    LmTabCtrl m_Tab;
    CVirtualGridCtrl m_SGrid, m_EGrid, m_EntrustGrid, m_TransactionGrid, m_PositionGrid, m_LogGrid;
    CStatic m_Funds;
    CFont m_fundsFont;
    CTradeBarDlgS m_BarS;
    CTradeBarDlgE m_BarE;
    CSinglePenDlg m_Panel;
    // Column titles to indexes (m_SGrid and m_EGrid share one map).
    std::map<CString, int> m_UnfinishedColumns, m_EntrustColumns, m_TransactionColumns, m_PositionColumns,
        m_LogColumns;
    enum { kFundsId = 11532 };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg LRESULT OnGridDblClk(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    CString CellText(CVirtualGridCtrl& grid, int row, const std::map<CString, int>& columns, const char* title);
    bool m_bBound;
    DECLARE_MESSAGE_MAP()
};

class CTradeQueryView : public CView {
    DECLARE_DYNCREATE(CTradeQueryView)
public:
    CTradeQueryView();
    ~CTradeQueryView() override;
    void OnDraw(CDC* pDC) override;
    CTradeQuerydlg m_dlg;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
