// The other edition's order box CKR_OrderBoxOld (template 23019): the order entry's steps on its own controls,
// with the side chosen by the buy and sell buttons (which show the best ask and bid with their volumes), the
// counter-party price written into the price edit by the first quote of a contract, the held position of the
// side ("持:"), prices picked in the bid/ask window (WM_KR_PRICEPICK) and the order sent by "下单" only.
// Window thread only.
#pragma once

#include "KrBidAskWnd.h"
#include "KrOrderBox.h"
#include "KrOtherBoxRules.h"

// The entry of the other edition: a side change never sends; the order goes only through SendOrder.
class CKR_OrderEntryOld : public CKR_OrderEntry {
 public:
  CKR_OrderEntryOld();
  ~CKR_OrderEntryOld() override;
  void BindHeld(CWnd* held) { m_held = held; }

  // The side buttons: the side, the limit price from the quote, 0202 and the held figure; nothing sent.
  void StartOrder(int side) override;
  // "下单": the order entry's send of the form with the chosen side.
  void SendOrder();
  // The trader's hand in the window since the last send: a key or a click into any of its fields (the layer's
  // AfxHandSince), a switch to another window, a pick of this one (its menu, its hot key, a link: a new order
  // begins where the pick put the focus), counted here. Once there was any, the answer of an order leaves the
  // focus and the text where they are; the answer that comes first gives the price the focus, with its whole text
  // selected.
  void TraderWorked() { ++m_nWork; }
  void Picked() { TraderWorked(); }
  // Whether an order's answer arriving now would give the price the focus.
  bool AnswerTakesFocus() const;
  LRESULT OnMarketAnswer(const __KR_AnsHead_Normal* head) override;
  LRESULT OnTradeAnswer(const __KR_AnsHead_Normal* head) override;

  // The limit price from the quote of the side, for "限价" and "限价FOK" with a snapshot held.
  void FillLimitPrice();
  // The held figure of the side from the kept position answer (140302).
  void RefreshHeld();
  // A step of the first-quote flag.
  void QuoteEvent(krother::QuoteEvent e) { krother::StepFirstQuote(m_nFirstQuote, e); }
  bool LimitTypeSelected() const;
  bool FourDecimals() const { return m_nFourDecimals != 0; }
  const char* CodeRecord() const { return m_nCodeRow ? m_codeRow : nullptr; }
  // The limit-up and limit-down prices of a snapshot's contract, from the basic information (as the bid/ask
  // window's footer shows them); 0 and 0 when the contract is not in it.
  void LimitsOf(const KRMD_struOptionSnapshot& snap, uint32_t& up, uint32_t& down) const {
    krbook::LimitPrices(reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_pBasic), m_pBasic ? m_nBasic : 0, snap, up,
                        down);
  }
  void ForgetContract();

  int FirstQuote() const { return m_nFirstQuote; }
  long long BestAsk() const { return m_llAsk; }
  long long BestBid() const { return m_llBid; }

 private:
  CWnd* m_held;
  bool m_bSending;
  // The count of the trader's switches and picks (TraderWorked) and the count the last send saw (-1: nothing
  // sent), with the layer's input mark of the send (AfxInputMark). An answer of an earlier order that comes after
  // a later send is judged by the later send: with no step since, the focus and the selection are still those
  // the later send left, which are those the answer gives.
  long long m_nWork, m_nWorkAtSend;
  ULONGLONG m_sentMark;
  int m_nFirstQuote;
  long long m_llAsk, m_llBid, m_llAskVol, m_llBidVol;
  char* m_pPositions;
  int m_nPositions, m_nPositionBytes;
};

class CKR_OrderBoxOld : public CKR_OrderBoxBase {
  DECLARE_DYNCREATE(CKR_OrderBoxOld)
 public:
  enum { IDD = 23019 };
  CKR_OrderBoxOld(CWnd* pParent = nullptr);
  ~CKR_OrderBoxOld() override;

  // The frame's calls.
  void SetContractCode(const char* tradeCode);
  void FillFromPosition(const CKROptionAnsFun0302& row);
  // The bid/ask window given the box's contract.
  void SetBidAskWindow(CKRWnd_BSHQ* window) { m_pBidAsk = window; }

  CKR_OrderEntryOld& Entry() override { return *m_entry; }
  // The frame was picked again (CKR_OrderEntryOld::Picked).
  void Picked() { m_entry->Picked(); }
  // A switch to another window (CKR_OrderEntryOld::TraderWorked).
  void TraderWorked() { m_entry->TraderWorked(); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override {}
  void LoadLooks();
  // After a contract change of this box: the held figure, the bid/ask window and (told) the quote board.
  void AfterContract(bool tellBoard);
  void TellBoard();
  // The held figure follows the open mode.
  void AfterOrderMode() override { m_entry->RefreshHeld(); }

  afx_msg LRESULT OnCodePick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPricePick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnChooser();
  void OnPriceTypeChange() override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  CKR_OrderEntryOld* m_entry;
  CKRWnd_BSHQ* m_pBidAsk;
  CStatic m_held;
  CEdit m_account;
};
