// LumeGrid.h - skinned dialogs and controls drawn through a switchable visual manager, the
// shared colours and brushes (globalData), the workspace base of a main window and the registry
// arrays of a module.
//
// Nothing here starts under the loader lock: the shared colours and brushes and the default
// manager are made on first use and released when the process ends.
//
// Visual managers: every skinned window draws through CLMGVisualManager::GetInstance(). A module
// makes its own manager current with SetDefaultManager(RUNTIME_CLASS(...)); the named chain of
// manager classes (XP, 2003, VS2005, VS2008, VS2010) shares one look, so a module derives from
// the one it likes and overrides what it draws differently.
#pragma once
#include "KrAfx.h"
#include "KrExport.h"

#ifdef LUMEGRID_BUILD
#define LUMEGRID_API KR_DLL_EXPORT
#else
#define LUMEGRID_API KR_DLL_IMPORT
#endif

class CLMGGridCtrl;
class CLMGButton;
class CLMGScrollBar;

// ---------------------------------------------------------------------------------------------
// Shared colours and brushes. A manager may change them (the dialog colour above all); the
// brushes are handed out as they are, so answering WM_CTLCOLOR never makes a GDI object.
// ---------------------------------------------------------------------------------------------
class LUMEGRID_API CLMGGlobalData {
public:
    CLMGGlobalData();
    ~CLMGGlobalData();
    CLMGGlobalData(const CLMGGlobalData&) = delete;
    CLMGGlobalData& operator=(const CLMGGlobalData&) = delete;

    // Takes every colour from the system again and remakes the brushes; the dialog colour becomes
    // the button face.
    void UpdateSysColors();
    // The dialog background colour and its brush (brDlgBack).
    void SetDlgBackColor(COLORREF clr);
    BOOL IsHighContrastMode() const { return m_bIsBlackHighContrast || m_bIsWhiteHighContrast; }

    COLORREF clrBtnFace, clrBtnShadow, clrBtnDkShadow, clrBtnLight, clrBtnHilite, clrBtnText, clrGrayedText;
    COLORREF clrWindowFrame, clrHilite, clrTextHilite, clrWindow, clrWindowText;
    COLORREF clrCaptionText, clrMenuText, clrActiveCaption, clrInactiveCaption;
    COLORREF clrActiveCaptionGradient, clrInactiveCaptionGradient, clrActiveBorder, clrInactiveBorder, clrHotLight;
    COLORREF clrDlgBack;  // dialog background

    CBrush brBtnFace;  // the face brush
    CBrush brDlgBack;  // the dialog brush
    CBrush brHilite, brWindow, brLight, brShadow, brDkShadow, brWindowText;

    int m_nBitsPerPixel;
    BOOL m_bIsBlackHighContrast, m_bIsWhiteHighContrast;
};

// The process's one object, made on first use.
LUMEGRID_API CLMGGlobalData& LMGGetGlobalData();
#define globalData (LMGGetGlobalData())

// ---------------------------------------------------------------------------------------------
// Visual managers
// ---------------------------------------------------------------------------------------------
// State bits of a push button as the manager draws it.
#define LMG_BS_PRESSED 0x0001
#define LMG_BS_HOT 0x0002
#define LMG_BS_FOCUSED 0x0004
#define LMG_BS_DISABLED 0x0008
#define LMG_BS_DEFAULT 0x0010

// The theme part of a manager: the root of the chain, nothing of its own.
class LUMEGRID_API CLMGWinXPThemeManager : public CObject {
    DECLARE_DYNCREATE(CLMGWinXPThemeManager)
public:
    CLMGWinXPThemeManager();
    ~CLMGWinXPThemeManager() override;
};

class LUMEGRID_API CLMGVisualManager : public CLMGWinXPThemeManager {
    DECLARE_DYNCREATE(CLMGVisualManager)
public:
    CLMGVisualManager();
    ~CLMGVisualManager() override;

    // Makes a new manager of the class current (null: the plain manager) and deletes the old one:
    // the shared colours are first taken from the system again, then the new manager is made (its
    // constructor may change them), then every window of the process is repainted. A class that is
    // not a manager changes nothing.
    static void SetDefaultManager(CRuntimeClass* pRTI);
    // The current manager; a plain one when none was set.
    static CLMGVisualManager* GetInstance();
    // Deletes the current manager now (the next GetInstance makes a plain one). A module whose own
    // manager class is current calls it from its exit: at process end LumeGrid deletes only
    // managers of its own classes.
    static void DestroyInstance();

    // The system's colours changed: the base takes them again into globalData.
    virtual void OnUpdateSystemColors();

    // Dialogs and the colours of their children.
    virtual CBrush& GetDlgBackBrush(CWnd* pDlg);
    virtual void OnFillDialogBackground(CDC* pDC, CWnd* pDlg, const CRect& rect);
    virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    // Buttons (uiState: LMG_BS_*), check boxes (nState 0 clear, 1 ticked, 2 undetermined).
    virtual void OnDrawPushButton(CDC* pDC, const CRect& rect, CLMGButton* pButton, UINT uiState);
    virtual COLORREF GetButtonTextColor(CLMGButton* pButton, UINT uiState);
    virtual void OnDrawCheckBox(CDC* pDC, const CRect& rect, BOOL bHighlighted, int nState, BOOL bEnabled);

    // Combo boxes and edits.
    virtual void OnDrawComboBorder(CDC* pDC, const CRect& rect, BOOL bDisabled, BOOL bDropped, BOOL bHighlighted);
    virtual void OnDrawComboDropButton(CDC* pDC, const CRect& rect, BOOL bDisabled, BOOL bDropped,
                                       BOOL bHighlighted);
    virtual void OnDrawEditBorder(CDC* pDC, const CRect& rect, BOOL bDisabled, BOOL bFocused);

    // Grids: header cells, row headers and the select-all corner.
    virtual void OnFillGridHeaderBackground(CLMGGridCtrl* pGrid, CDC* pDC, const CRect& rect);
    virtual void OnDrawGridHeaderItemBorder(CLMGGridCtrl* pGrid, CDC* pDC, const CRect& rect, BOOL bPressed);
    virtual void OnFillGridRowHeaderBackground(CLMGGridCtrl* pGrid, CDC* pDC, const CRect& rect);
    virtual void OnDrawGridRowHeaderItemBorder(CLMGGridCtrl* pGrid, CDC* pDC, const CRect& rect, BOOL bPressed);
    virtual void OnFillGridSelectAllAreaBackground(CLMGGridCtrl* pGrid, CDC* pDC, const CRect& rect, BOOL bPressed);
    virtual void OnDrawGridSelectAllAreaBorder(CLMGGridCtrl* pGrid, CDC* pDC, const CRect& rect, BOOL bPressed);
    virtual COLORREF GetGridHeaderTextColor(CLMGGridCtrl* pGrid);

    // Scroll bars of the visual style: the track, the thumb and the two arrow buttons (bFirst: the
    // up or left one).
    virtual void OnScrollBarFillBackground(CDC* pDC, CLMGScrollBar* pBar, const CRect& rect, BOOL bHorz,
                                           BOOL bHighlighted, BOOL bPressed, BOOL bFirst, BOOL bDisabled);
    virtual void OnScrollBarDrawThumb(CDC* pDC, CLMGScrollBar* pBar, const CRect& rect, BOOL bHorz,
                                      BOOL bHighlighted, BOOL bPressed, BOOL bDisabled);
    virtual void OnScrollBarDrawButton(CDC* pDC, CLMGScrollBar* pBar, const CRect& rect, BOOL bHorz,
                                       BOOL bHighlighted, BOOL bPressed, BOOL bFirst, BOOL bDisabled);

    // The palette of the look; a manager may set it (in its constructor or on a colour change).
    COLORREF m_clrFaceLight, m_clrFaceDark;                    // button gradient, top and bottom
    COLORREF m_clrHighlight, m_clrHighlightDn, m_clrHighlightChecked;  // hot, pressed, ticked fills
    COLORREF m_clrHighlightBorder;                             // border of a hot or focused part
    COLORREF m_clrBorder;                                      // border of buttons, boxes and combos
    COLORREF m_clrHeaderLight, m_clrHeaderDark, m_clrHeaderBorder;  // grid headers
    COLORREF m_clrScrollTrack, m_clrScrollThumb, m_clrScrollThumbHot, m_clrScrollThumbPressed;
    COLORREF m_clrArrow;                                       // arrow glyphs

protected:
    void FillGradient(CDC* pDC, const CRect& rect, COLORREF top, COLORREF bottom, BOOL bHorz = FALSE);
    void DrawArrow(CDC* pDC, const CRect& rect, int nDirection, COLORREF clr);  // 0 up, 1 down, 2 left, 3 right
};

class LUMEGRID_API CLMGVisualManagerXP : public CLMGVisualManager {
    DECLARE_DYNCREATE(CLMGVisualManagerXP)
};
class LUMEGRID_API CLMGVisualManager2003 : public CLMGVisualManagerXP {
    DECLARE_DYNCREATE(CLMGVisualManager2003)
};
class LUMEGRID_API CLMGVisualManagerVS2005 : public CLMGVisualManager2003 {
    DECLARE_DYNCREATE(CLMGVisualManagerVS2005)
};
class LUMEGRID_API CLMGVisualManagerVS2008 : public CLMGVisualManagerVS2005 {
    DECLARE_DYNCREATE(CLMGVisualManagerVS2008)
};
class LUMEGRID_API CLMGVisualManagerVS2010 : public CLMGVisualManagerVS2008 {
    DECLARE_DYNCREATE(CLMGVisualManagerVS2010)
};

// ---------------------------------------------------------------------------------------------
// The skinned dialog
// ---------------------------------------------------------------------------------------------
class LUMEGRID_API CLMGDialog : public CDialogEx {
    DECLARE_DYNAMIC(CLMGDialog)
public:
    CLMGDialog();
    explicit CLMGDialog(UINT nIDTemplate, CWnd* pParent = nullptr);
    ~CLMGDialog() override;

    // With the style on, the background and the colours of the children (but those whose ids are
    // listed) come from the current manager. bNCArea is kept for the classic signature: the frame
    // stays the system's.
    void EnableVisualManagerStyle(BOOL bEnable = TRUE, BOOL bNCArea = FALSE,
                                  const CList<UINT, UINT>* plstNonSubclassedItems = nullptr);
    BOOL IsVisualManagerStyle() const { return m_bVisualManagerStyle; }

    BOOL OnInitDialog() override;
    INT_PTR DoModal() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSysColorChange();
    BOOL IsExcluded(CWnd* pWnd) const;

    BOOL m_bVisualManagerStyle;
    BOOL m_bVisualManagerNCArea;
    std::vector<UINT> m_excluded;
    DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------------------------
// Skinned controls
// ---------------------------------------------------------------------------------------------
// An edit whose border is the manager's.
class LUMEGRID_API CLMGEdit : public CEdit {
    DECLARE_DYNAMIC(CLMGEdit)
public:
    CLMGEdit();
    ~CLMGEdit() override;

protected:
    afx_msg void OnNcPaint();
    afx_msg void OnSetFocus(CWnd* pOld);
    afx_msg void OnKillFocus(CWnd* pNew);
    DECLARE_MESSAGE_MAP()
};

// A push button or check box drawn by the manager. The caption may hold "\n" breaks: each line is
// drawn centred, one under the other, empty lines included ("\n买入\n篮子" is three lines).
// Check boxes keep their own state (BM_GETCHECK / BM_SETCHECK answer as usual; automatic kinds
// toggle on a click). Other button kinds stay the system's.
class LUMEGRID_API CLMGButton : public CButton {
    DECLARE_DYNAMIC(CLMGButton)
public:
    CLMGButton();
    ~CLMGButton() override;

    // CLR_DEFAULT: the manager's text colour.
    void SetTextColor(COLORREF clr, BOOL bRedraw = TRUE);
    COLORREF GetTextColor() const { return m_clrText; }
    BOOL IsCheckBox() const { return m_nKind == kindCheck || m_nKind == kindAutoCheck || m_nKind == kindAuto3State || m_nKind == kind3State; }
    BOOL IsSkinned() const { return m_nKind != kindNative; }
    BOOL IsHot() const { return m_bHot; }

    // The caption's lines, split at each "\n" ("\r" dropped).
    static void SplitCaption(LPCSTR lpszText, CStringArray& lines);

protected:
    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Draws one caption line in its own band; the base centres it.
    virtual void OnDrawTextLine(CDC* pDC, const CRect& rectLine, const CString& line, COLORREF clr, UINT uFormat);
    // Draws the caption lines centred in the rectangle, the block centred vertically.
    void DrawCaption(CDC* pDC, const CRect& rect, COLORREF clr, UINT uFormat);
    afx_msg BOOL OnClickedReflect();

    enum { kindNative, kindPush, kindCheck, kindAutoCheck, kind3State, kindAuto3State };
    int m_nKind;
    int m_nCheck;
    BOOL m_bDefault;
    BOOL m_bHot;
    COLORREF m_clrText;
    DECLARE_MESSAGE_MAP()
};

// A combo box (drop list or drop-down) whose border and drop button are the manager's. Before its
// list opens, the reflected CBN_DROPDOWN reaches OnDropDown (a subclass fills its list there);
// the parent still hears CBN_DROPDOWN afterwards.
class LUMEGRID_API CLMGComboBox : public CComboBox {
    DECLARE_DYNAMIC(CLMGComboBox)
public:
    CLMGComboBox();
    ~CLMGComboBox() override;

protected:
    virtual void OnDropDown() {}
    afx_msg BOOL OnDropDownReflect();
    afx_msg BOOL OnCloseUpReflect();
    afx_msg void OnThemeChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
    afx_msg void OnMouseLeave();
    void DrawSkin(CDC* pDC);
    BOOL m_bHot;
    DECLARE_MESSAGE_MAP()
};

// A scroll bar control. With the visual style on (SetVisualStyle(1)), the bar is drawn by the
// manager (track, thumb and arrows; normal, hot and pressed) and takes the mouse itself, sending
// the usual WM_HSCROLL / WM_VSCROLL codes to its parent.
class LUMEGRID_API CLMGScrollBar : public CScrollBar {
    DECLARE_DYNAMIC(CLMGScrollBar)
public:
    CLMGScrollBar();
    ~CLMGScrollBar() override;

    void SetVisualStyle(int nStyle, BOOL bRedraw = TRUE);
    int GetVisualStyle() const { return m_nVisualStyle; }
    BOOL IsHorizontal() const;

    enum { partNone = 0, partFirstButton, partSecondButton, partFirstTrack, partSecondTrack, partThumb };
    // The parts in client coordinates; the thumb is empty when there is no room or nothing to scroll.
    void GetParts(CRect& first, CRect& second, CRect& track, CRect& thumb) const;
    int HitTestPart(CPoint pt) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CDC* pDC);
    void SendScroll(UINT nCode, int nPos = 0);
    int PosFromThumb(int thumbStart) const;
    BOOL IsActive() const;  // enabled with something to scroll

    int m_nVisualStyle;
    int m_nHotPart;
    int m_nPressedPart;
    int m_nTrackPos;      // thumb position while it is dragged
    int m_nDragOffset;    // where in the thumb the drag was taken
    BOOL m_bTracking;     // dragging the thumb
};

// ---------------------------------------------------------------------------------------------
// The workspace part of a main window: an empty second base class.
// ---------------------------------------------------------------------------------------------
class CLMGWorkspace {
public:
    CLMGWorkspace() {}
    ~CLMGWorkspace() {}
};

// ---------------------------------------------------------------------------------------------
// Registry arrays of a module, under HKCU\Software\<the calling module's registry key>\<key>
// (HKLM with bAdmin). The registry key is the one the module's application set with
// SetRegistryKey (its application name when it set none).
//
//   CLMGRegistrySP sp;
//   CLMGRegistry& reg = sp.Create(FALSE, TRUE);
//   if (reg.Open("SettingFunDlg-0")) reg.Read("CheckBoxInfo", switches);
//
// Stored forms: integer arrays as REG_BINARY of a 32-bit count and the little-endian values;
// string arrays as REG_BINARY of a count and, per text, a 32-bit length and its GBK bytes. A value
// of another type or whose size disagrees with what it says reads as missing (FALSE) and leaves
// the array untouched.
// ---------------------------------------------------------------------------------------------
class LUMEGRID_API CLMGRegistry {
public:
    CLMGRegistry(AFX_MODULE_STATE* pModuleState, BOOL bAdmin, BOOL bReadOnly);
    ~CLMGRegistry();
    CLMGRegistry(const CLMGRegistry&) = delete;
    CLMGRegistry& operator=(const CLMGRegistry&) = delete;

    // Opens (read-only: never creates) the key below the module's root. FALSE when it cannot.
    BOOL Open(LPCSTR lpszKey);
    void Close();
    BOOL IsOpen() const { return m_hKey != nullptr; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    // The full path of the last key opened or asked for ("Software\KR_ETF\SettingFunDlg-0").
    const CString& GetKeyPath() const { return m_keyPath; }

    BOOL Read(LPCSTR lpszValue, CArray<int, int>& values);
    BOOL Read(LPCSTR lpszValue, CUIntArray& values);
    BOOL Read(LPCSTR lpszValue, CDWordArray& values);
    BOOL Read(LPCSTR lpszValue, CStringArray& values);
    BOOL Read(LPCSTR lpszValue, int& value);
    BOOL Read(LPCSTR lpszValue, CString& value);
    BOOL Write(LPCSTR lpszValue, const CArray<int, int>& values);
    BOOL Write(LPCSTR lpszValue, const CUIntArray& values);
    BOOL Write(LPCSTR lpszValue, const CDWordArray& values);
    BOOL Write(LPCSTR lpszValue, const CStringArray& values);
    BOOL Write(LPCSTR lpszValue, int value);
    BOOL Write(LPCSTR lpszValue, LPCSTR value);
    BOOL DeleteValue(LPCSTR lpszValue);


private:
    BOOL ReadBinary(LPCSTR lpszValue, std::vector<BYTE>& data);
    BOOL WriteBinary(LPCSTR lpszValue, const std::vector<BYTE>& data);
    BOOL ReadInts(LPCSTR lpszValue, std::vector<int>& out);
    CString RootPath() const;

    AFX_MODULE_STATE* m_pModuleState;
    BOOL m_bAdmin;
    BOOL m_bReadOnly;
    HKEY m_hKey;
    CString m_keyPath;
};

class LUMEGRID_API CLMGRegistrySP {
public:
    CLMGRegistrySP();
    ~CLMGRegistrySP();
    CLMGRegistrySP(const CLMGRegistrySP&) = delete;
    CLMGRegistrySP& operator=(const CLMGRegistrySP&) = delete;

    // A registry object for the module that calls (its application's registry key); a second
    // Create replaces the first object.
    CLMGRegistry& Create(BOOL bAdmin, BOOL bReadOnly) { return CreateFor(AfxGetStaticModuleState(), bAdmin, bReadOnly); }
    CLMGRegistry& CreateFor(AFX_MODULE_STATE* pModuleState, BOOL bAdmin, BOOL bReadOnly);
    CLMGRegistry* operator->() const { return m_pRegistry; }
    CLMGRegistry* Get() const { return m_pRegistry; }

private:
    CLMGRegistry* m_pRegistry;
};

#include "LMGGridCtrl.h"
