// KrAfxView.h - frame windows, views and the static splitter.
//
// A CFrameWnd is a plain (often child) window whose client is filled by its pane: the child whose
// id is AFX_IDW_PANE_FIRST follows the frame's size. A CView is a child window that paints through
// OnDraw; views are created by run-time class (a CCreateContext names the class) and delete
// themselves when their window ends. Views here never take part in a frame's view activation:
// mouse activation and clicks get the default window handling.
//
// CSplitterWnd (static only): CreateStatic, then CreateView for each pane. Pane ids are
// firstId + 16 * row + col (0xE900, 0xE901, ... 0xE910, ...). Every row but the last takes its
// ideal height, the last row the rest (the same for columns); a bar of m_cxSplitterGap pixels lies
// between neighbours and is moved by dragging it.
#pragma once
#include "KrAfxWin.h"

#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF
#ifndef WM_INITIALUPDATE
#define WM_INITIALUPDATE 0x0364  // sent to each view by CFrameWnd::InitialUpdateFrame
#endif

class CDocument;
class CFrameWnd;
class CView;

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;  // the view to create
    CDocument* m_pCurrentDoc = nullptr;        // kept for the caller; this library has no documents
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class KRAFX_API CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;  // CW_USEDEFAULT placement for a top-level frame

    // lpszClassName: a class the caller registered (null: this library's default class). A child
    // frame (WS_CHILD in dwStyle) gets id 0; a top-level one may have a menu resource.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // Creates the view named by the context as a child of this frame. Null when it fails.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // Sends WM_INITIALUPDATE to every view below the frame, then shows the frame when asked.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pView, BOOL bNotify = TRUE);
    // Sizes the pane (the child AFX_IDW_PANE_FIRST) to the client area.
    virtual void RecalcLayout(BOOL bNotify = TRUE);

    // A frame created with new deletes itself when its window ends; a frame that lives inside
    // another object sets this to FALSE first.
    BOOL m_bAutoDelete;

protected:
    virtual BOOL OnCreateClient(LPCREATESTRUCTA lpcs, CCreateContext* pContext);
    void PostNcDestroy() override;
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    CView* m_pViewActive;
    DECLARE_MESSAGE_MAP()
};

class KRAFX_API CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnInitialUpdate();  // the base repaints the view
    virtual void OnPrepareDC(CDC*) {}

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    // Views are made by CreateObject and end with their window.
    BOOL m_bAutoDelete;

protected:
    void PostNcDestroy() override;
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnPaint();
    afx_msg LRESULT OnInitialUpdateMsg(WPARAM, LPARAM);
    CDocument* m_pDocument;
    DECLARE_MESSAGE_MAP()
};

class KRAFX_API CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // Creates the pane's view by its run-time class; sizeInit gives the ideal width (of the
    // column) and height (of the row).
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return (int)m_nFirstId + 16 * row + col; }
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    // Places the panes and bars in the client area by the rule at the top of this header.
    virtual void RecalcLayout();
    // The bar between row (or column) i and i + 1, in client coordinates.
    CRect GetRowBarRect(int i) const;
    CRect GetColumnBarRect(int i) const;

    int m_cxSplitterGap;  // bar width between columns
    int m_cySplitterGap;  // bar height between rows

protected:
    struct Info {
        int nIdealSize = 0;
        int nMinSize = 0;
        int nCurSize = 0;
    };
    static void Layout(std::vector<Info>& infos, int total, int gap);
    // -1 none; otherwise row bar index, or 1000 + column bar index.
    int HitBar(CPoint pt) const;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
    afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint pt);
    afx_msg LRESULT OnCaptureChanged(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    int m_nRows, m_nCols;
    UINT m_nFirstId;
    std::vector<Info> m_rows, m_cols;
    int m_nDragBar;    // bar being dragged (as HitBar), -1 when none
    int m_nDragOffset; // where in the bar the drag was taken
};
