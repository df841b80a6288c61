// The settings window's tip dialog and number field, exported for the windows that show the same tip or
// take numbers the same way (the option calculator). One class each; a caller gives its own template and
// label ids and the module holding them, and picks the number field's options.
//   CKR_Tip_Dlg: a modal message under a title with 确定 (and 取消 when asked for) on a grey ground.
//   CEditEx:     a CEdit that filters typed characters by its digit limits and tidies its text when it
//                loses the focus; optionally a range tip for a refused digit and a white frame. A paste
//                (Ctrl+V, Shift+Insert, the context menu) goes through the one paste rule held to the same
//                typing rule: taken whole or refused whole with its reason shown under the field.
// (The shell's corner tip of the same name and SkinKit's CEditEx are other classes.)
#pragma once

#include <string>

#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrSettingsForm.h"
#include "SettingsVault.h"

class SETTINGSVAULT_API CKR_Tip_Dlg : public CKR_DialogExt {
 public:
  // idTemplate and idLabel 0: this library's own template and label; module: the module holding the
  // caller's template (null: the resource module current when DoModal runs).
  explicit CKR_Tip_Dlg(CWnd* pParent = nullptr, UINT idTemplate = 0, UINT idLabel = 0, HINSTANCE module = nullptr);
  ~CKR_Tip_Dlg() override;
  void SetTipText(LPCSTR text) { m_strMessage = text; }
  void SetTipTitle(LPCSTR text) { m_strTitle = text; }
  INT_PTR DoModal() override;

  CString m_strMessage;
  CString m_strTitle;
  COLORREF m_crBack;
  CBrush m_brBack;
  CFont m_font;
  CStatic m_text;
  int m_bShowCancel;
  UINT m_nLabelId;
  HINSTANCE m_hResModule;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};

// The test for a digit typed over a selection: the text left of the selection and the limits; FALSE
// refuses. Null: the settings window's own test.
typedef BOOL (*KR_EditPrefixTest)(const std::string& prefix, int intDigits, int decDigits);
// The owner's look at a typed character before any rule (parent: the edit's parent): TRUE discards it.
typedef BOOL (*KR_EditOwnerFilter)(CWnd* parent, UINT ch);
// A whole character rule in place of the settings window's: TRUE lets the character in.
typedef BOOL (*KR_EditCharTest)(const std::string& text, int selStart, int selEnd, UINT ch, int limited, int intDigits,
                                int decDigits);
// The focus-loss tidy in place of the settings window's: the text the edit then shows.
typedef std::string (*KR_EditFocusRule)(const std::string& text);

class SETTINGSVAULT_API CEditEx : public CEdit {
 public:
  CEditEx();
  // limited: decimal mode (a '.' may be typed; at most intDigits before it and decDigits after it);
  // otherwise digits only.
  void SetLimits(int limited, int intDigits, int decDigits) {
    m_nLimited = limited;
    m_nIntDigits = intDigits;
    m_nDecDigits = decDigits;
  }
  int m_nLimited;
  int m_nIntDigits;
  int m_nDecDigits;
  BOOL m_bRangeTip;               // a digit refused at the integer limit shows the range tip (settings: on)
  BOOL m_bWhiteFrame;             // a one-pixel white frame inside the window rectangle (settings: on)
  KR_EditPrefixTest m_pfnPrefix;  // the selection test (null: the settings window's)
  KR_EditOwnerFilter m_pfnOwnerFilter;  // asked first (null: none)
  KR_EditCharTest m_pfnCharTest;        // the character rule (null: the settings window's)
  KR_EditFocusRule m_pfnFocusRule;      // the focus-loss tidy (null: the settings window's)
  COLORREF m_crFrame;                   // the frame's colour when drawn (white)
  int m_nFrameInset;                    // the frame's distance inside the window rectangle (0)

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnPaint();
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // The typing rule's word on one character over the text and selection (the caller's tests when set).
  KrEditVerdict Verdict(const std::string& text, int selStart, int selEnd, UINT nChar) const;
  // The same word with the reason the field says, held to a text limit of limit characters (0: none).
  KrNumEditVerdict Judge(const std::string& text, int selStart, int selEnd, UINT nChar, int limit) const;
  static struct KrPasteVerdict PasteJudge(const std::string& text, int selStart, int selEnd, const std::string& pasted,
                                          const void* context);
  DECLARE_MESSAGE_MAP()
};
