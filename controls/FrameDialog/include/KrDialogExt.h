// FrameDialog: the skinned dialog frame most windows derive from (own title bar with close,
// maximise, minimise and pin glyphs, a one-pixel frame with resize edges, modal or modeless life,
// minimising to the main window or to a small bar), and the off-screen drawing context the
// self-painted controls use.
#pragma once

#include <initializer_list>

#include "KrAfx.h"
#include "KrExport.h"
#include "KrFrameRules.h"

#ifdef FRAMEDIALOG_BUILD
#define FRAMEDIALOG_API KR_DLL_EXPORT
#else
#define FRAMEDIALOG_API KR_DLL_IMPORT
#endif

// Sent to the application's main window when a dialog minimises in integration mode:
// wParam the dialog's window, lParam its window text (valid only during the call).
#define WM_KRDLG_MINIMIZE (WM_USER + 24)

// Template of the minimised bar, in FrameDialog's own resources.
#define IDD_KR_MINDIALOG 175

class CKR_DialogExt;

// The small bar that stands for a minimised dialog at the bottom of the screen.
class FRAMEDIALOG_API CMinDailog : public CDialogEx {
public:
    explicit CMinDailog(CKR_DialogExt* pOwner = nullptr);
    ~CMinDailog() override;

    CRect m_rcClose;    // client coordinates
    CRect m_rcRestore;  // client coordinates
    int m_nHover;       // 0 none, 1 close, 2 restore
    CKR_DialogExt* m_pOwner;

    // Creates the bar from FrameDialog's template.
    BOOL CreateBar(CWnd* pParent);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void DrawBar();

protected:
    void PostNcDestroy() override;
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* p);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class FRAMEDIALOG_API CKR_DialogExt : public CDialogEx {
    DECLARE_DYNCREATE(CKR_DialogExt)
public:
    CKR_DialogExt(UINT nIDTemplate, CWnd* pParent);
    explicit CKR_DialogExt(CWnd* pParent = nullptr);
    ~CKR_DialogExt() override;

    // Modeless creation from the template given to the constructor. Creating through the other
    // Create forms is modeless too: such a window deletes itself when it is destroyed.
    BOOL Create() override;
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr) override;
    BOOL DestroyWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Where the last window of a registered window (group, id) that the window hub opened stood when it was
    // destroyed during this run (its normal place: not minimised, not maximised). FALSE when none was.
    static BOOL GetLastPlace(int group, int wndId, RECT* rc);

    void DrawTitleBar(CDC* pDC);
    // Pins the window on top: 0, or -1 when it is pinned already or has no window.
    int OnSetWindowTop();
    void ClickExit();
    void ClickMax(CPoint point);
    void ClickMin();
    void ClickHelp();

    // The handlers, for derived windows to call from their own.
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcPaint();
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    // Maximised into the work area beside the bar (AfxWorkAreaFor), not over it.
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* p);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    // The least client size the window's layout needs, (0, 0) for none. With what the window's own
    // WM_GETMINMAXINFO answers, it holds every size the window takes while neither maximised nor minimised: the
    // trader's drag of an edge and a size set from outside alike (a saved layout, a caller's rectangle, a
    // restore to a place kept from before). A window whose least size comes from its children gives (0, 0)
    // until they are made, and calls HoldLeastSize() then.
    virtual CSize LeastClientSize() const { return CSize(0, 0); }
    // The least outer size the window takes, as its WM_GETMINMAXINFO answers it; (0, 0) without a window.
    CSize LeastSize() const;
    // Grows the window, where it stands, to its least size when it is smaller.
    void HoldLeastSize();
    // Places a child window of the layout without copying its old pixels to the new place (a copy carries
    // whatever stood over it before, a piece of a sibling or of another window, along with it), and has it
    // painted anew whole when it moved or changed its size. flags as SetWindowPos takes them.
    static void PlaceAnew(CWnd& child, int x, int y, int cx, int cy, UINT flags);
    // How far right and down a window's visible children reach in its client, with `margin` pixels more; (0, 0)
    // without a window or children. For a least size taken from controls that stay where a template put them;
    // the children in `except` (those the layout stretches over the client) are left out.
    static CSize ChildrenExtent(const CWnd& w, int margin = 4, std::initializer_list<HWND> except = {});

    // Module-wide state, for the program and tests to read.
    static int GetIntegration();
    static long long GetNextBarPosition();
    static CKR_DialogExt* GetLastMinimized();
    // Reads the integration switch from UserConfig.ini in the configuration folder (default 1).
    static void ReadIntegration();

    CMinDailog* GetMinBar() const { return m_pMinDlg; }
    BOOL IsPinned() const { return m_nPinned != 0; }
    int GetHover() const { return m_nHover; }
    BOOL IsModeless() const { return m_nModeless != 0; }
    int GetTitleHeight() const { return m_nTitleHeight; }
    // The client's top below the window's top, as the window stands now (0 while it is minimised).
    int ClientTopInWindow() const;

    UINT m_nTemplateId;
    int m_nTitleHeight;
    int m_nActive;
    CRect m_rcClose, m_rcMax, m_rcMin, m_rcHelp;  // relative to the window's top-left corner
    CRect m_rcLastClient;
    int m_nHover;
    int m_nPinned;
    CMinDailog* m_pMinDlg;
    int m_nModeless;
    int m_nDrawing;

protected:
    void PostNcDestroy() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void DrawFrame(CDC* pDC);
    void DrawGlyph(CDC* pDC, const CRect& rc, int image);
    void SetPinned(bool pinned, bool redraw);
    void ForgetMinimized();
    void CloseModeless();
    DECLARE_MESSAGE_MAP()
};

// Off-screen drawing over a paint DC: draw into this object, and its destructor copies the result
// to the target's clip box in one block. Over a printing DC it draws straight into the target.
class FRAMEDIALOG_API CKR_MemDC : public CDC {
public:
    explicit CKR_MemDC(CDC* pDC);
    ~CKR_MemDC() override;
    CKR_MemDC* operator->() { return this; }
    operator CKR_MemDC*() { return this; }
    const CRect& GetRect() const { return m_rect; }
    BOOL IsOffScreen() const { return m_bMemDC; }

private:
    CBitmap m_bitmap;
    HGDIOBJ m_oldBitmap;
    CDC* m_pDC;
    CRect m_rect;
    BOOL m_bMemDC;
    CKR_MemDC(const CKR_MemDC&) = delete;
    CKR_MemDC& operator=(const CKR_MemDC&) = delete;
};

// The settings pages' name for the same class.
typedef CKR_MemDC CBCMemDC;
