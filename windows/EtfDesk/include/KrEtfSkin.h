// KrEtfSkin.h - the ETF desk's one look: the panel dialog base, the ETF picker (a combo whose drop
// list shows the ETFs of one market at a time under market tabs), the image-drawn tab strip of the
// query window, the module's visual manager with image scroll bars, and the skin images they load.
//
// Skin images sit in config\Skin beside the program (not in the numbered theme folders). Each is
// loaded once per module with GDI+ (the module starts GDI+ in its InitInstance; a test keeps a
// KrGdipScope); a missing or unreadable file logs one line and leaves an image that draws nothing.
// All of it runs on the thread that owns the module's windows.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KrEtfDesk.h"
#include "KrEtfDeskCore.h"
#include "KrGdiPlus.h"
#include "LumeGrid.h"

namespace etfdesk {

enum SkinImageId {
    kSkinTab,           // Tab.jpg: the tab strip's base line; the picker's market tab
    kSkinTabNormal,     // index_108.png: an unselected tab
    kSkinTabSelected,   // index_110.png: the selected tab and the extra label
    kSkinThumbH,        // ScrollBarThumbImg.png
    kSkinThumbV,        // ScrollBarThumbVImg.png
    kSkinArrowLeft,     // sh1.png
    kSkinArrowRight,    // sh2.png
    kSkinArrowUp,       // sv1.png
    kSkinArrowDown,     // sv2.png
    kSkinImageCount
};
typedef std::shared_ptr<Gdiplus::Bitmap> SkinImage;
// The image (null when its file is missing); loaded on first request and kept for the module's life.
SkinImage GetSkinImage(SkinImageId id);
// The file name under config\Skin.
const char* SkinFileName(SkinImageId id);
// The folder the images load from: <program folder>\config\Skin.
CString SkinFolder();
// Tests: load the images again from another folder (objects made before keep the old ones).
void ReloadSkinImages(const CString& folder);
// Draws the image's part (sx, sy, sw, sh) stretched into (dx, dy, dw, dh); nothing for a null image.
void DrawSkinPart(Gdiplus::Graphics& g, const SkinImage& img, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                  int sh);
// Draws an image across dest in three slices: its `end`-pixel ends as they are, its middle
// stretched (the long axis is horizontal unless vertical).
void DrawSkinThreeSlice(Gdiplus::Graphics& g, const SkinImage& img, const CRect& dest, int end, bool vertical);

}  // namespace etfdesk

// The base of every panel: the visual manager's look; Enter never closes a panel or presses its
// default button. A panel (a child dialog) is part of its window: Esc in it (the dialog manager's IDCANCEL)
// and IDOK never end it, only a dialog box of its own ends so. Tab and Shift+Tab in a panel of the desk's
// window walk the window's one ring (WM_ETF_TAB_RING); a panel elsewhere walks its own controls.
class LmDialog : public CLMGDialog {
    DECLARE_DYNAMIC(LmDialog)
public:
    LmDialog();
    explicit LmDialog(UINT nIDTemplate, CWnd* pParent = nullptr);
    ~LmDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    // Tab or Shift+Tab handed to the ring of the window the panel lies in; false when no such window took it.
    bool TabToWindowRing(bool back);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};

// The picker's drop list: market tabs over the rows of the selected market, a thumb at the right.
class LmListboxForCombo : public CListBox {
    DECLARE_DYNAMIC(LmListboxForCombo)
public:
    struct Item {
        CString text, group, extra;
    };
    LmListboxForCombo();
    ~LmListboxForCombo() override;

    void AddGroup(LPCSTR name);
    void AddItem(LPCSTR text, LPCSTR group, LPCSTR extra);
    int GetGroupCount() const { return (int)m_groups.size(); }
    int GetGroupItemCount(int group) const;
    int GetSelectedGroup() const { return m_nSelGroup; }
    void SelectGroup(int group);
    int GetScrollPosition() const { return m_nScrollPos; }
    int GetSelectionLine() const { return m_nSelLine; }
    const std::vector<Item>& GetItems() const { return m_items; }
    // Where the market tabs were last painted (client coordinates).
    const std::map<int, CRect>& GetTabRects() const { return m_tabRects; }
    // Whether the last paint showed the thumb, and the text of the row it drew in red.
    BOOL IsThumbShown() const { return m_bThumbShown; }
    const CString& GetHighlightText() const { return m_strHighlight; }
    // The list index of the row painted under y in the selected group, or -1.
    int ItemIndexAt(int y) const;
    void RepaintNow();
    HWND m_hCombo = nullptr;  // the combo that owns the list

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CDC* pDC);
    // Returns TRUE when the list window must not see the click.
    BOOL OnDown(CPoint pt);
    void OnMove(UINT nFlags, CPoint pt);
    void OnWheel(short delta);
    int ClientHeight() const;
    int Skip() const;
    std::vector<int> GroupItems(int group) const;  // list indexes of the group's items
    void ChooseItem(int index);

    std::vector<Item> m_items;
    std::vector<CString> m_groups;
    std::map<int, int> m_groupCounts;
    std::map<int, CRect> m_tabRects;
    int m_nSelGroup;
    int m_nScrollPos;
    int m_nSelLine;
    int m_nStripWidth;
    BOOL m_bPressed;
    BOOL m_bThumbShown;
    CString m_strHighlight;
    CFont m_font;
    etfdesk::SkinImage m_tab, m_thumb;
};

// The ETF picker: an editable combo (6 characters) whose list is an LmListboxForCombo filled on
// the first drop-down with the ETFs of Shenzhen ("深市") and then Shanghai ("沪市"). The list draws
// its own thumb: make the combo without WS_VSCROLL.
class LmComboBox : public CLMGComboBox {
    DECLARE_DYNAMIC(LmComboBox)
public:
    LmComboBox();
    ~LmComboBox() override;
    void SetEtfSource(etfdesk::EtfListSource pfn) { m_pfnSource = pfn; }
    LmListboxForCombo& GetDropList() { return m_list; }
    CEdit& GetEditBox() { return m_edit; }

protected:
    void PreSubclassWindow() override;
    void OnDropDown() override;
    void SubclassParts();
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    LmListboxForCombo m_list;
    CEdit m_edit;
    etfdesk::EtfListSource m_pfnSource;
};

// The query window's tab strip, painted from images; the native tabs only keep the selection.
class LmTabCtrl : public CTabCtrl {
    DECLARE_DYNAMIC(LmTabCtrl)
public:
    LmTabCtrl();
    ~LmTabCtrl() override;
    void AddTab(int nIndex, LPCSTR lpszTitle, INT_PTR value);
    CString GetTabTitle(int nIndex) const;
    int GetStripHeight() const { return m_nHeight; }
    // Where the tabs were last painted, and the extra label (empty when it was not drawn).
    const std::map<int, CRect>& GetTabRects() const { return m_tabRects; }
    const CRect& GetExtraLabelRect() const { return m_rcExtra; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CDC* pDC);

    int m_nHeight;
    std::map<int, CString> m_titles;
    std::map<int, CRect> m_tabRects;
    std::map<int, INT_PTR> m_values;
    CRect m_rcExtra;
    etfdesk::SkinImage m_tab, m_normal, m_selected;
};

// The module's visual manager: the light grey dialog colour and brush, a calmer palette after a
// system colour change, and scroll bars drawn from the skin images.
class LmWinThemeManager : public CLMGVisualManagerVS2010 {
    DECLARE_DYNCREATE(LmWinThemeManager)
public:
    LmWinThemeManager();
    ~LmWinThemeManager() override;

    void OnUpdateSystemColors() override;
    CBrush& GetDlgBackBrush(CWnd* pDlg) override;
    void OnFillDialogBackground(CDC* pDC, CWnd* pDlg, const CRect& rect) override;
    void OnScrollBarFillBackground(CDC* pDC, CLMGScrollBar* pBar, const CRect& rect, BOOL bHorz, BOOL bHighlighted,
                                   BOOL bPressed, BOOL bFirst, BOOL bDisabled) override;
    void OnScrollBarDrawThumb(CDC* pDC, CLMGScrollBar* pBar, const CRect& rect, BOOL bHorz, BOOL bHighlighted,
                              BOOL bPressed, BOOL bDisabled) override;
    void OnScrollBarDrawButton(CDC* pDC, CLMGScrollBar* pBar, const CRect& rect, BOOL bHorz, BOOL bHighlighted,
                               BOOL bPressed, BOOL bFirst, BOOL bDisabled) override;

protected:
    void SetCalmPalette();
    etfdesk::SkinImage m_thumbH, m_thumbV, m_left, m_right, m_up, m_down;
};
