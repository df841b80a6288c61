// The builder window's order sender: the option account the legs are ordered for, the order reference, the
// order row of one leg, the one request 140200 that carries all rows, and the handling of its answers.
//
// The builder window (CKR_SelfHelpStrategy) owns one sender for its life and calls, on its own thread only:
//   - HoldOptionAccount() when it starts and before each order road builds its rows;
//   - for "一键下单": krbuilder::CheckLegsForOrder(..., Account(), risk, [&]{ return MakeOrderReference(); }),
//     its refusal shown with ShowRefusal, then CKR_EntrustSureDlg and on IDOK EntrustOrder(this window, rows);
//   - for a triggered watch: krbuilder::PlanMonitoredOrder(...) and EntrustOrder, or ShowRefusal of the plan;
//   - from its WM_KR_TRADEANSWER (1825) handler: OnOrderAnswer(this window, wParam, OrderSuccessTip).
// PrepareData0200Single, FindShareholder and MakeOrderReference are the row steps those functions take, for
// the single rows the window prepares itself.
#pragma once

#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrComboBuilderWidgets.h"
#include "KrComboOrderRules.h"
#include "KrQueryHoldCore.h"
#include "KrQueryKit.h"
#include "TradeRecOptionOrder.h"

class COMBOBUILDER_API CKR_LegOrderSender {
 public:
  CKR_LegOrderSender();
  ~CKR_LegOrderSender();
  CKR_LegOrderSender(const CKR_LegOrderSender&) = delete;
  CKR_LegOrderSender& operator=(const CKR_LegOrderSender&) = delete;

  // The first option trade server (kind 10114) and its account rows, looked up now. False when there is none.
  bool FindOptionAccount();
  // The option trade server held, kept while the trade data layer knows it and its account is logged in; after
  // a lost link and a new login on a new server (or a switch of site) it is looked up again. Whether one is
  // held. The order roads call it before they build their rows.
  bool HoldOptionAccount();
  int ServerId() const { return m_nServerId; }
  int AccountIndex() const { return m_nAccountIndex; }
  // The account block and shareholder rows of the current account (all null before FindOptionAccount).
  krbuilder::OrderAccount Account() const;

  // The next order reference: four characters of the first network adapter's address (a counter when there
  // is none), then the local time, as every order window makes it.
  std::string MakeOrderReference();
  // The index of the current account's first shareholder row of a trade market (kept for the next row); -1.
  int FindShareholder(int tradeMarket);
  // The order row of one leg with a fresh reference. 1 done; 0 failed (a shareholder failure is logged).
  int PrepareData0200Single(int mdMarket, CKROptionReqFun0200& row, const krbuilder::KR_struLegGridRow& leg, int side,
                            int priceType, long long quantity, long long price);

  // Sends the rows as one request 140200 answered to notify with WM_KR_TRADEANSWER, after the last look every
  // option order window takes (KrOptionOrderRowsSendable), and writes one order line per row (module 40009;
  // names and decimals from md). 0 sent; -1 nothing to send or refused: then "发送委托失败!" (caption "提示")
  // shows over owner and a level-6 line is written.
  int EntrustOrder(CWnd* owner, HWND notify, const CKROptionReqFun0200* rows, int count,
                   const krbuilder::OrderMarketData& md);
  // The risk check of a leg through RiskGate's seven-argument call (a 256-byte text, the contract unit, 0).
  static krbuilder::LegRiskCheck RiskCheck();
  // A refusal of the checks: its level-6 lines and its box (error or warning icon, caption "提示").
  static void ShowRefusal(CWnd* owner, const std::string& box, krbuilder::BoxIcon icon,
                          const std::vector<std::string>& logs);

  // A trade answer (wParam: the layer's copy of the answer head, never freed here). Only 140200 is handled:
  // its rows are read into the sender's reused buffer and logged, the sound of its result plays and the boxes
  // of krbuilder::PlanOrderAnswer show over owner, in row order. The number of boxes shown; -1 for another
  // answer.
  int OnOrderAnswer(CWnd* owner, WPARAM wParam, bool successTip);
  // The rows of the last answer read, and its buffer's byte size (grown to the largest answer, reused).
  const CKROptionAnsFun0200* AnswerRows(int& count) const;
  int AnswerBytes() const { return m_nAnswerBytes; }

 private:
  CKRZIVeravServerAccountInfo* m_pAccounts;
  int m_nAccountCount;
  int m_nAccountIndex;
  int m_nServerId;
  int m_nHolderIndex;
  CKR_QueryOrderRows m_refs;
  char* m_pAnswer;
  int m_nAnswerBytes;
  int m_nAnswerRows;
  // The rows of each request sent that no answer has answered yet: those whose outcome the transport cannot
  // tell (the rest of the request never came, or its link went first) are named to the trader.
  krhold::WaitingOrders m_waiting;
};
