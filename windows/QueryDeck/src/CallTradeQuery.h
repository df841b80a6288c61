// The plug-in window "交易查询": a frame dialog holding one query deck. At most MultiQue of them are open at
// once (UserConfig.ini of the hub's configuration folder, section SYSTEM, default 4).
#pragma once

#include "KrDialogExt.h"
#include "KrQueryDeck.h"

class QUERYDECK_API CKRDialog_CallTradeQuery : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKRDialog_CallTradeQuery)

 public:
  enum { kDeckId = 10000, kMinWidth = 600, kMinHeight = 200 };
  CKRDialog_CallTradeQuery();
  ~CKRDialog_CallTradeQuery() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CKRQueryDeck& Deck() { return m_deck; }
  // Plug-in windows open now.
  static int OpenCount();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* pInfo);
  afx_msg LRESULT OnWndInit(WPARAM, LPARAM);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
  void PlaceDeck();

  CKRQueryDeck m_deck;
  bool m_bCounted;
};
