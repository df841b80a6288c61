// The cancel strip under a list of cancellable option orders: "全撤" and "全追" as image buttons, and the price
// kind and price choice of the re-orders a chase sends. The cancellable-order pane of QueryDeck places it
// below its list; other query views use the same class. The strip's rules (lists, codes, type and choice)
// are QueryKitCore's (KrQueryCancelCore.h). A view with other lists or messages derives a variant: its own
// template (with the same control ids, in its own resources), lists, images and posted messages.
#pragma once

#include "KrAfx.h"
#include "KrPngButton.h"
#include "KrQueryCancelCore.h"
#include "KrQueryKit.h"

// Posted to the strip's parent (wParam 0, lParam 0) by "全追" and "全撤".
#define WM_KR_CHASEALL 34001
#define WM_KR_CANCELALL 34002

// Template and control ids of the strip.
#define KR_IDD_QUERYCANCEL 13001
#define KR_IDC_CANCEL_ALL 13002
#define KR_IDC_CHASE_ALL 13004
#define KR_IDC_PRICE_KIND 13007
#define KR_IDC_PRICE_CHOICE 13010

// The strip's image buttons: ShellWidgets' PngButton over a grey fill, its caption centred in black with its
// top at (height - 12) / 2. The strip is "config\icon\image_allcancel.png" (four states).
class QUERYKIT_API OTPngButton : public PngButton {
 public:
  OTPngButton();
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
};

class QUERYKIT_API CKRDialog_Cancel : public CDialogEx {
 public:
  explicit CKRDialog_Cancel(CWnd* pParent = nullptr);
  ~CKRDialog_Cancel() override;

  // Creates the strip (modeless, the kit's template) as a child of parent. A variant with its own template
  // creates it from its own module's resources.
  virtual BOOL CreateStrip(CWnd* parent);

  // The price type and price choice the boxes set (1 and 1002 at start).
  int PriceType() const { return m_price.priceType; }
  int PriceChoice() const { return m_price.choice; }
  CComboBox& KindBox() { return m_kind; }
  CComboBox& ChoiceBox() { return m_choice; }
  OTPngButton& CancelAllButton() { return m_btnCancelAll; }
  OTPngButton& ChaseAllButton() { return m_btnChaseAll; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  // A variant's strip on its own template.
  CKRDialog_Cancel(UINT templateId, CWnd* pParent);

  // What a variant changes: the button pictures, the two lists, what a pick in them sets, and the messages
  // the buttons post to the parent (the kit's: WM_KR_CANCELALL and WM_KR_CHASEALL with 0, 0).
  virtual void LoadImages();
  virtual void FillLists();
  virtual void KindPicked(int item);
  virtual void ChoicePicked(int item);
  virtual void PostAll(bool chase);

  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnKindChange();
  afx_msg void OnChoiceChange();
  afx_msg void OnCancelAll();
  afx_msg void OnChaseAll();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  // Fills the choice box with the limit or the market list and selects an item.
  void FillChoices(bool market, int select);

  OTPngButton m_btnCancelAll, m_btnChaseAll;
  CComboBox m_kind, m_choice;
  krquery::StripPrice m_price;
};
