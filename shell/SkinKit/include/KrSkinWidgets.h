// The skin widgets the login dialog and the main frames place on their hosts: the layered popup base
// and its two popups (the server tip and the account list), the text field, the drop-down menu, the
// select box, the picture, the label and the skin chooser. The geometry rules are pure functions so
// they can be checked without a window.
#pragma once

#include <vector>

#include "KrSkinHosts.h"

enum : UINT {
  KR_WM_POPUP_CLOSED = WM_USER + 1,  // a layered popup's close request, sent to its parent (wParam 0, lParam 0)
  KR_WM_SKIN_CHOOSER = WM_USER + 2,  // the skin chooser's reports (wParam 1001, 1002, or the popup codes)
  KR_WM_LOGIN_LIST = WM_USER + 13,   // the account list's reports as the login opens it
};

// The chooser's own background picture (the program's PNG resources).
enum : UINT { KR_RES_SKIN_CHOOSER_BK = 144, KR_RES_SERVER_TIP_BK = 141 };

// ---- pure rules

// The text-layer pass of a layered popup over 32-bit pixels (bytes blue, green, red, alpha): a pixel
// that is exactly magenta becomes black and keeps its alpha (0: transparent); any other pixel becomes
// opaque, pure black turned into (1, 0, 0) first so that it never meets the colour key.
void KrPopupTextPass(DWORD* px, size_t n);
// The last pass over the composed popup: pure black becomes (1, 0, 0) with its alpha kept. With
// bOpaqueGdi, pixels that GDI painted (alpha 0, colour not black) become opaque.
void KrPopupFinishPass(DWORD* px, size_t n, BOOL bOpaqueGdi);
// Source-over of premultiplied pixels with per-pixel alpha (the text layer over the face).
void KrPopupBlendOver(DWORD* dst, const DWORD* src, size_t n);
// The face of a popup without background picture: white inside a one-pixel RGB(0, 147, 209) frame.
void KrPopupPlainFace(DWORD* px, int w, int h);

// The server tip's rows: line i of the three goes to row rows[i] (0, 1, 2 counted from the top), or
// -1 when it is empty; each non-empty line takes the next free row.
void KrTipRows(const CString lines[3], int rows[3]);
// Row k of the tip drawn at (x, y).
CRect KrTipRowRect(int x, int y, int row);

// The text field's text rectangle and drop-button rectangle for a control rectangle.
CRect KrEditTextRect(const CRect& rc, int nButtonFrameW);
CRect KrEditButtonRect(const CRect& rc, int nButtonFrameW, int nButtonH);

// The menu's width after an entry of textWidth pixels; the layout of entries (id -1 = separator) in
// rects, returning the window height.
int KrMenuWidthFor(int nWidth, int nLeftMargin, int nTextWidth);
int KrMenuLayout(const std::vector<int>& ids, int nWidth, int nLeftMargin, int nItemHeight, std::vector<CRect>& rects);

// The select box's cell size and grid offset for a control of w x h.
struct KrSelectGrid {
  int cellW, cellH, x0, y0;
};
KrSelectGrid KrSelectGridOf(int w, int h, int nColumns, int nRows);
// The 84 colours of the chooser's palette, 12 a row, all with alpha 254.
const Gdiplus::ARGB* KrSkinPalette();
enum { KR_SKIN_PALETTE_SIZE = 84 };

// The account list's layout: row rectangles, the delete button on the hovered row, the window height.
int KrLoginListLayout(int nRows, int nHover, int nWidth, int nButtonW, int nButtonH, std::vector<CRect>& rows,
                      CRect& button);

// A title cut around the first occurrence of the highlight at or after nStart: FALSE (parts untouched)
// when the highlight is empty or does not occur there.
BOOL KrSplitHighlight(const CString& title, const CString& highlight, int nStart, CString parts[3]);

// ---- layered popup

// A borderless top-most popup composed off-screen and shown as a layered window; it closes when it loses
// activation and deletes itself once its window is gone. Subclasses supply the content hooks.
class CWndPopup : public CWnd {
 public:
  CWndPopup();
  ~CWndPopup() override;

  // 0 when the window was made, 1 when not; on 1 the caller deletes the object.
  int Create(const CRect& rc, UINT nNotifyMsg, CWnd* pParent);
  // Loads the server tip's picture (PNG 141) as the background; 0 when it is missing.
  int LoadSkin();
  // Composes the content and shows it.
  void DrawWindow();

  void SetKeepOpen(BOOL b) { m_bKeepOpen = b; }
  BOOL IsKeepOpen() const { return m_bKeepOpen; }
  Gdiplus::Image* BackgroundImage() const { return m_pBkImage; }
  CSize BackgroundSize() const { return CSize(m_nBkW, m_nBkH); }
  UINT NotifyMessage() const { return m_nNotifyMsg; }
  int ComposeCount() const { return m_nComposed; }

 protected:
  virtual void DrawTextLayer(CDC& dc, const CRect& rc) { (void)dc, (void)rc; }
  virtual void DrawImageLayer(CDC& dc, const CRect& rc) { (void)dc, (void)rc; }
  virtual void InitContent() {}
  virtual BOOL OnPopupMouseMove(int x, int y) { return (void)x, (void)y, FALSE; }
  virtual BOOL OnPopupLButtonDown(int x, int y) { return (void)x, (void)y, FALSE; }
  virtual BOOL OnPopupLButtonUp(int x, int y) { return (void)x, (void)y, FALSE; }

  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {}
  afx_msg LRESULT OnNcHitTest(CPoint) { return HTCLIENT; }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
  afx_msg void OnMouseHover(UINT, CPoint);
  afx_msg void OnMouseLeave();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint pt);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg void OnClose();
  afx_msg LRESULT OnCaptureChangedMsg(WPARAM, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CPoint CursorInClient() const;
  // A press that ends without its release coming here: the mouse is let go and the content hears a
  // release outside the window.
  void EndPress();

  BOOL m_bTracking;
  BOOL m_bButtonDown;
  BOOL m_bCaptured;
  Gdiplus::Image* m_pBkImage;
  int m_nBkW, m_nBkH;
  CFont m_font;
  int m_nX, m_nY;
  UINT m_nNotifyMsg;
  BOOL m_bKeepOpen;

  // The composed 32-bit pixels (top-down rows of the client width) while DrawImageLayer runs, else null.
  DWORD* ComposedPixels() const { return m_pComposing; }

 private:
  struct Surface;
  BOOL m_bSelfDelete;  // the window was made: the object goes with it
  int m_nComposed;
  // The two composition surfaces, kept while the window keeps its size: a hover change recomposes
  // without allocating and touching fresh pixel memory.
  Surface* m_pFace;
  Surface* m_pText;
  DWORD* m_pComposing;
};

// The server tip beside a status light: up to three lines (name, address, port); empty lines let the
// following ones move up. It never reacts to the mouse and stays open until its owner hides it.
class CSerInfoTip : public CWndPopup {
 public:
  CSerInfoTip();
  ~CSerInfoTip() override;

  CString m_strSummary;  // one line for the owner, not drawn
  CString m_strName;
  CString m_strAddress;
  CString m_strPort;

 protected:
  void DrawTextLayer(CDC& dc, const CRect& rc) override;
  void DrawImageLayer(CDC& dc, const CRect& rc) override;
  BOOL OnPopupMouseMove(int, int) override { return FALSE; }
  BOOL OnPopupLButtonDown(int, int) override { return FALSE; }
  BOOL OnPopupLButtonUp(int, int) override { return FALSE; }

 private:
  void DrawLines(CDC& dc, int x, int y, BOOL bTransparent);
  CFont m_tipFont;
};

// The account drop-down list under the login's account field.
class CLoginList : public CWndPopup {
 public:
  CLoginList();
  ~CLoginList() override;

  void AddPendingRow(LPCSTR lpszTitle, LPCSTR lpszText, int nImageResId, LPCSTR lpszImagePath);
  BOOL LoadButtonImage();
  int AddRow(LPCSTR lpszTitle, LPCSTR lpszText, int nImageResId, LPCSTR lpszImagePath);
  BOOL GetItemText(int nIndex, CString& text) const;
  BOOL DeleteItem(int nIndex);

  void SetWidth(int w) { m_nWidth = w; }
  int GetWidth() const { return m_nWidth; }
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetHoverIndex() const { return m_nHover; }
  int GetButtonState() const { return m_nButtonState; }
  int GetHeight() const { return m_nHeight; }
  CRect GetRowRect(int i) const { return m_rows[i].rc; }
  CRect GetButtonRect() const { return m_rcButton; }

 protected:
  void InitContent() override;
  void DrawTextLayer(CDC& dc, const CRect& rc) override;
  void DrawImageLayer(CDC& dc, const CRect& rc) override;
  BOOL OnPopupMouseMove(int x, int y) override;
  BOOL OnPopupLButtonDown(int x, int y) override;
  BOOL OnPopupLButtonUp(int x, int y) override;

 private:
  struct Row {
    CString title, text;
    int nImageResId;
    CString imagePath;
    Gdiplus::Image* pImage;
    CSize imageSize;
    CRect rc;
  };
#pragma pack(push, 1)
  struct PendingRow {
    int nImageResId;
    char title[256];
    char text[256];
    char imagePath[256];
  };
#pragma pack(pop)
  static_assert(sizeof(PendingRow) == 4 + 3 * 256, "pending row record");
  void Layout();
  void Notify(WPARAM code, int index);

  Gdiplus::Image* m_pButtonImage;
  std::vector<DWORD> m_buttonPixels;  // the strip as premultiplied pixels, for the composition
  int m_nButtonW, m_nButtonH;
  CRect m_rcButton;
  int m_nButtonState;
  std::vector<Row> m_rows;
  int m_nHover;
  int m_nWidth;
  int m_nHeight;
  std::vector<PendingRow> m_pending;
  CFont m_rowFont;
};

// ---- skin controls

// A text field drawn from images that opens a real edit control over its text area while the user
// edits; optionally a password field (asterisks shown, the real text kept apart and wiped when dropped).
class CEditEx : public CControlBaseFont {
 public:
  CEditEx(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CString& strText, BOOL bPassword, BOOL bVisible,
          BOOL bDisabled, const CRect& rc);
  ~CEditEx() override;

  BOOL SetBkImage(LPCSTR lpszType = "PNG");
  BOOL SetButtonImage(LPCSTR lpszType = "PNG");
  CString GetText() const;
  // The typed text of a password field (open editor or kept text); the text of any other field.
  CString GetRealText() const;
  void SetText(const CString& s);
  void BeginEdit(UINT nId, BOOL bEditable);
  void BeginEdit() { BeginEdit(1111, TRUE); }
  void EndEdit();
  virtual BOOL ResetDrop();

  void Draw(CDC& dc, const CRect& rcUpdate) override;
  void SetRect(const CRect& rc) override;
  void SetDisable(BOOL b) override;
  BOOL PointTest(CPoint pt) override;
  BOOL OnMouseMove(UINT, CPoint) override;
  BOOL OnLButtonDown(UINT, CPoint) override;
  BOOL OnLButtonUp(UINT, CPoint) override;

  BOOL IsPassword() const { return m_bPassword; }
  BOOL IsDropped() const { return m_bDropped; }
  int GetButtonState() const { return m_nButtonState; }
  BOOL IsHover() const { return m_nHover != 0; }
  CRect GetTextRect() const { return m_rcText; }
  CRect GetButtonRect() const;
  CEdit* GetEditor() const { return m_pEdit; }

  int m_nMaxLen;  // the longest text the editor takes: -1 no limit, 0 nothing; set by the owner

 private:
  BOOL ChangedSince(int nOldState, int nOldHover);
  void ReportAndEdit(UINT nCode, BOOL bOnButton);
  static void Wipe(CString& s);

  CString m_strText;
  Gdiplus::Image* m_pBkImage;
  Gdiplus::Image* m_pButtonImage;
  int m_nBkW, m_nBkH, m_nButtonW, m_nButtonH;
  BOOL m_bPassword;
  BOOL m_bDropped;
  BOOL m_bPressed;
  int m_nButtonState;
  int m_nHover;
  CRect m_rcText;
  CFont m_editFont;
  CEdit* m_pEdit;
  CString m_strRealText;
};

// One entry of the skin menu: plain or check item, drawn from the frame cache.
class CMenuItem : public CControlBaseFont {
 public:
  CMenuItem(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, const CString& strText, int nLeftMargin,
            BOOL bCheckItem, BOOL bVisible = TRUE, BOOL bDisabled = FALSE);
  ~CMenuItem() override;
  BOOL SetImage(UINT nResId, LPCSTR lpszType = "PNG");
  int GetState() const { return m_nState; }
  BOOL IsTicked() const { return m_bTicked; }
  BOOL IsCheckItem() const { return m_bCheckItem; }

  void Draw(CDC& dc, const CRect& rcUpdate) override;
  void SetDisable(BOOL b) override;
  BOOL OnMouseMove(UINT, CPoint) override;
  BOOL OnLButtonDown(UINT, CPoint) override;
  BOOL OnLButtonUp(UINT, CPoint) override;

 private:
  Gdiplus::Image* m_pImage;
  int m_nImageW, m_nImageH;
  int m_nState;
  BOOL m_bTicked;
  BOOL m_bDown;
  BOOL m_bCheckItem;
  int m_nLeftMargin;
};

// The record a menu posts with each report; the receiver deletes it.
struct KR_MenuSelection {
  int nId;
  BYTE bCheckItem;
  BYTE bTicked;
  KR_MenuSelection(int id, BYTE check, BYTE ticked);
  ~KR_MenuSelection();
  KR_MenuSelection(const KR_MenuSelection&) = delete;
  KR_MenuSelection& operator=(const KR_MenuSelection&) = delete;
  static int Alive();  // records made and not yet deleted (for tests)
};

// The drop-down menu of skin items.
class CMenuEx : public CDlgPopup {
 public:
  CMenuEx(LPCSTR lpszFont, int nFontSize, int nFontStyle);
  void SetMenuWidth(int nWidth);
  BOOL ShowAt(int nWidth, CWnd* pParent, UINT nNotifyMsg, int nCentreX, int nTop);
  int AddMenuItem(const CString& strText, UINT nId, int nImageResId = -1, int nInsertIndex = -1,
                  BOOL bCheckItem = FALSE);
  int GetMenuWidth() const { return m_nWidth; }
  int GetMenuHeight() const { return m_nHeight; }
  CMenuItem* Item(int i) const { return static_cast<CMenuItem*>(m_vecControls[i]); }
  int ItemCount() const { return static_cast<int>(m_vecControls.size()); }

  void InitUI(const CRect&) override {}
  LRESULT OnControlMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  CString m_strFont;
  int m_nFontSize;
  int m_nFontStyle;
  int m_nLeftMargin;
  int m_nItemHeight;
  int m_nWidth;
  int m_nHeight;
};

// The record a select box reports with (valid only during the report).
struct KR_SelectRecord {
  int nColour;  // 1 colour cell, 0 picture cell
  Gdiplus::ARGB clr;
  int nIndex;
};

// A grid of colour swatches or small pictures; the user picks one cell.
class CSelectBox : public CControlBase {
 public:
  CSelectBox(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, int nColumns, int nRows,
             BOOL bPictureMode, Gdiplus::ARGB clrGrid, Gdiplus::ARGB clrHover, Gdiplus::ARGB clrSelect);
  ~CSelectBox() override;
  BOOL AddImage(UINT nResId, LPCSTR lpszType = "PNG");
  void LoadPalette();

  int PictureCount() const { return static_cast<int>(m_images.size()); }
  int ColourCount() const { return static_cast<int>(m_colours.size()); }
  Gdiplus::ARGB Colour(int i) const { return m_colours[i]; }
  CPoint HoverCell() const { return CPoint(m_nHoverCol, m_nHoverRow); }
  CPoint SelectedCell() const { return CPoint(m_nSelCol, m_nSelRow); }
  KrSelectGrid Grid() const;

  void Draw(CDC& dc, const CRect& rcUpdate) override;
  BOOL OnMouseMove(UINT, CPoint) override;
  BOOL OnLButtonDown(UINT, CPoint) override;

 private:
  CRect CellSquare(const KrSelectGrid& g, int c, int r) const;
  BOOL m_bPictureMode;
  std::vector<Gdiplus::Image*> m_images;
  std::vector<CSize> m_sizes;
  std::vector<Gdiplus::ARGB> m_colours;
  int m_nColumns, m_nRows;
  Gdiplus::ARGB m_clrGrid, m_clrHover, m_clrSelect;
  int m_nHoverCol, m_nHoverRow;
  int m_nSelCol, m_nSelRow;
};

// A PNG placed by alignment (mode 0) or stretched as a nine-grid (mode 3).
class CPicture : public CControlBase {
 public:
  CPicture(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc);
  ~CPicture() override;
  BOOL SetImage(UINT nResId, LPCSTR lpszType = "PNG");
  BOOL SetImageFile(LPCSTR lpszPath);
  void SetAlign(int h, int v) { m_nHAlign = h, m_nVAlign = v; }
  void SetDrawMode(int nMode, int nCorner = 0) { m_nDrawMode = nMode, m_nCorner = nCorner; }
  CSize ImageSize() const { return CSize(m_nImageW, m_nImageH); }
  // Where mode 0 puts the image inside the control.
  CPoint ImageOffset() const;

  void Draw(CDC& dc, const CRect& rcUpdate) override;

 private:
  Gdiplus::Image* m_pImage;
  int m_nImageW, m_nImageH;
  int m_nVAlign;
  int m_nHAlign;
  int m_nDrawMode;
  int m_nCorner;
};

// A label drawn with GDI+: an optional icon before the text and one run of the text in a second colour.
class CStaticText : public CControlBaseFont {
 public:
  CStaticText(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, const CString& strText,
              Gdiplus::ARGB clrText, LPCSTR lpszFont = "宋体", int nFontSize = 12, int nFontStyle = 0,
              BOOL bVisible = TRUE);
  ~CStaticText() override;
  BOOL SetIcon(UINT nResId, LPCSTR lpszType = "PNG");

  void Draw(CDC& dc, const CRect& rcUpdate) override;

  Gdiplus::Image* m_pIcon;
  int m_nIconW, m_nIconH;
  BYTE m_bFillBk;
  Gdiplus::ARGB m_clrFill;
  Gdiplus::ARGB m_clrHighlight;
  CString m_strHighlight;
  int m_nHighlightStart;
};

// ---- skin chooser

class CDlgSkin : public CDlgPopup {
 public:
  CDlgSkin() : m_bPicturePage(TRUE) {}
  BOOL IsPicturePage() const { return m_bPicturePage; }

  void InitUI(const CRect& rcClient) override;
  LRESULT OnControlMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL m_bPicturePage;
};
