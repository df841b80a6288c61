// KrEtfDeskDlg.h - the ETF arbitrage window CEtfDeskDlg (window key 40000, 40010), the container and
// dispatcher of the desk: it starts the hub's delivery pool and the data thread, holds the quote board,
// the ETF selection panel and the frame with the splitter of the basket detail view (above) and the
// trade query view (below), turns hub notices into posted window messages, binds the basket grid and the
// arbitrage figures, fills the six trade grids from the module's record lists, places every order of the
// desk with its confirmations (CKRDialog_Message) and shuts everything down in order.
//
// Rules without windows (texts, formats, confirmations, layout, sort directions) are the portable
// KrEtfWindowRules.h. Everything here runs on the window thread, except OnHubMessage, which runs on the
// hub's delivery threads and only posts.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "KrDepthBoard.h"
#include "KrDialogExt.h"
#include "KrEtfMainRes.h"
#include "KrEtfPanels.h"
#include "KrEtfWindowRules.h"

// Messages of the main window besides the panels' (KrEtfPanels.h) and the grids' (KrEtfDesk.h).
#define WM_ETF_QUOTES (WM_USER + 201)        // hub 10088: nothing to do
#define WM_ETF_TRADE_DATA (WM_USER + 202)    // hub 10090: wParam the kind 0-4
#define WM_ETF_TRADE_LOG (WM_USER + 205)     // hub 10092: wParam time text, lParam line text
#define WM_ETF_ORDER_ANSWER (WM_USER + 212)  // hub 10093: wParam a copy of the code (freed by the window), lParam 1/0
#define WM_ETF_STOCK_QUOTE (WM_USER + 213)   // hub 10094: wParam a copy of the snapshot (freed by the window)
#define WM_ETF_ORDER_UNSENT (WM_USER + 214)  // data thread: wParam a copy of the text (freed by the window)

// The module's registration of the window with the hub: KR_RegistWndInfo (40000, 40010, 1, "交易",
// "ETF", module, CEtfDeskDlg, null). 0 whatever the hub answers.
int KR_EtfDeskRegister(HMODULE module);

// Posts hub id 10089 five times (kinds 3, 0, 1, 2, 4): positions, cancellable orders, orders, fills, funds.
void RequestAllTradeData();

// The order confirmation: a message over a coloured background, "下单" (IDOK) and "取消" (IDCANCEL).
class CKRDialog_Message : public CDialogEx {
    DECLARE_DYNAMIC(CKRDialog_Message)
public:
    enum { IDD = IDD_ETF_MESSAGE };
    explicit CKRDialog_Message(CWnd* pParent = nullptr);
    ~CKRDialog_Message() override;
    // The message becomes "\n" followed by the text; the kind picks the background (KrEtfWindowRules.h).
    void SetInfo(const CString& text, const CString& title, int kind);
    BOOL OnInitDialog() override;
    // Grows the dialog when the message needs more lines than its text area holds.
    void FitText();

    CString m_strTitle;
    CString m_strMessage;
    int m_nKind;
    COLORREF m_colours[3];
    CBrush m_brushes[3];
    CFont m_font;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};

// The 不交易 check cell of the basket detail grid: a left click toggles it and tells the main window.
class CKR_NOTradeCheckItem : public CLMGGridCheckItem {
    DECLARE_DYNAMIC(CKR_NOTradeCheckItem)
public:
    CKR_NOTradeCheckItem();
    ~CKR_NOTradeCheckItem() override;
    BOOL OnClickValue(UINT uiMsg, CPoint point) override;
};

// ---- the module's trade record lists ------------------------------------------------------------------
struct EtfCancellableEntry {
    CKRStockAnsFun0304 row;
    bool selected;
};
struct EtfTradeLists {
    std::vector<EtfCancellableEntry> ordinary, etf;  // cancellable orders
    std::vector<CKRStockAnsFun0303> orders;
    std::vector<CKRStockAnsFun0306> fills;
    std::vector<CKRStockAnsFun0302> positions;
    std::vector<std::pair<CString, CString>> log;  // (time, line), oldest first
};
EtfTradeLists& ModuleTradeLists();

class CEtfDeskDlg : public CKR_DialogExt, public CLMGWorkspace {
    DECLARE_DYNCREATE(CEtfDeskDlg)
public:
    enum { IDD = IDD_ETF_MAIN };
    enum { kTimerBasket = 1, kTimerOnce = 2, kTimerStock = 3, kTimerFigures = 4 };
    enum { kColumnWidth = 200, kBoardId = 32041, kFrameBoxStyle = 0x40000005 };
    // Controls of the panels the window reads and writes.
    enum {
        kListLink = 1068, kUnitsEdit = 1055,                                                   // selection panel
        kBuyMode = 1001, kBuyOffset = 1002, kSellMode = 1007, kSellOffset = 1008, kUseStock = 1076,
        kSellAvailable = 1010,                                                                 // basket order panel
        kSingleConfirm = 1076, kSingleCode = 1086, kSinglePrice = 1074, kSingleQuantity = 1073,
        kSingleClearAfter = 1007,                                                              // single order panel
    };
    CEtfDeskDlg();
    ~CEtfDeskDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;

    // ---- basket binding
    void LoadBasketGrid();
    void RefreshBasketQuotes();
    void RefreshArbitrageFigures();
    // Writes live basket rows into the grid rows of their codes (RefreshBasketQuotes' second half).
    void ApplyBasketRows(const std::vector<etfdesk::ListParam>& rows);
    // The grid row of a constituent's code (the map LoadBasketGrid makes; rows keep their object when the
    // grid is sorted), or null.
    CLMGGridRow* BasketRowOf(const CString& code) const;

    // ---- trade grids
    void RefreshTradeKind(int kind);

    // The stops of Tab in the window, one ring in this order: the ETF picker's controls, the single order's fields
    // and buttons as the panel shows them (the amount links and check boxes its own walk skips left out), the
    // basket grid and the basket order panel's controls, then the query window's grids of its tab, each
    // cancellable list with its trade bar; shown and enabled ones only.
    std::vector<HWND> TabStops() const;
    // Moves the focus to the next (back: the previous) stop of the ring, the focus's own stop left behind; an edit
    // reached so has its whole text selected. False when the window has no stop.
    bool MoveInTabRing(bool back);

    // The ETF code the selection panel shows (selected item, else the pending code; before the blank).
    CString CurrentEtfCode();

    // The parts (null before OnCreate made them or after the close).
    CBasketDetailGridView* BasketView() const { return m_pBasketView; }
    CTradeQueryView* QueryView() const { return m_pQueryView; }
    CTradeQuerydlg* QueryDlg() const { return m_pQueryView ? &m_pQueryView->m_dlg : nullptr; }
    CBasketOderPanelDlg* BasketPanel() const;
    CSinglePenDlg* SinglePanel() const;
    CTwoHeaderGridCtrl* BasketGrid() const { return m_pBasketView ? &m_pBasketView->m_BasketDetailGrid : nullptr; }

    CKRWnd_BSHQ m_QuoteBoard;
    CSelectEtfKindDlg m_SelectPanel;
    int m_nColumnWidth;
    int m_nPanelHeight;  // the ETF selection panel's: its template's height, at least 240

    // The hub's subscriber: posts the message of the id to the window in nUser.
    static int OnHubMessage(int nMsg, WPARAM wParam, LPARAM lParam, INT_PTR nUser);

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT OnEtfChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnQuotes(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeDataChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlaceOrder(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGridCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeLog(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeParamChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBatchOrderCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStockFlagsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowQuoteCode(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGridRefresh(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOrderAnswer(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOrderUnsent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStockQuote(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWndExit(WPARAM wParam, LPARAM lParam);
    // Tab and Shift+Tab the dialog manager hands the window (the focus in the ETF picker, or anywhere the window's
    // own walk takes the key): the next or previous stop of TabStops, the focus's own stop left behind.
    afx_msg LRESULT OnNextDlgCtl(WPARAM wParam, LPARAM lParam);
    // The same for Tab typed in a panel (WM_ETF_TAB_RING): 1 when the focus moved.
    afx_msg LRESULT OnTabRing(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Order placement.
    LRESULT PlaceBasketOrder(int kind);
    LRESULT PlaceSingleOrder(int kind, bool cross);
    // Runs the confirmation modally with the module's resources current: true for "下单".
    bool Confirm(const etfdesk::OrderConfirmation& c);
    // The rows of the cancellable list whose ticked grid rows' contract numbers they carry.
    std::vector<CKRStockAnsFun0304> TickedRows(bool etf);

    void Layout();
    CSize LeastClientSize() const override;
    void SaveLayouts();
    // Closes the views, the splitter and the frame (each once); safe to call again.
    void ReleaseViews();
    void Unsubscribe();
    // Frees the copies that posted hub messages still carry in the queue.
    void DropPendingCopies();
    CString BasketCell(CLMGGridRow* row, const char* title);

    CKR_FrameWnd* m_pFrame;
    CSplitterWnd* m_pSplitter;
    CBasketDetailGridView* m_pBasketView;
    CTradeQueryView* m_pQueryView;
    bool m_bSubscribed;
    bool m_bStarted;
    // A constituent's grid row and the limit state its "状态" cell shows (the text is written on a change).
    struct BasketSlot {
        CLMGGridRow* row;
        int status;
    };
    std::map<std::string, BasketSlot, std::less<>> m_BasketRowOfCode;
    // Both sides' figures as last shown (written to the panel only when they change).
    etfdesk::EtfResult m_shownFigures[2];
    bool m_bFiguresShown;
    // The code of the ETF whose basket the grid shows (the figures are asked for it); empty when none.
    CString m_strBasketEtf;
    // The sell half of the cross order last confirmed, sent as it was confirmed when the panel asks for it.
    bool m_bCrossSell = false;
    CString m_strCrossCode;
    etfdesk::PriceParam m_crossSell;
};
