// The stage rules of the two position classes and the worker cycle.
#include <cstring>

#include "EtfLedgerCore.h"
#include "ToolBox.h"

namespace {

bool Post(CKRETFFamily* fam, INT_PTR code) {
  if (!fam || !fam->m_hMainWnd || fam->m_nMainMsg == 0) return false;
  return PostMessageA(fam->m_hMainWnd, static_cast<UINT>(fam->m_nMainMsg), static_cast<WPARAM>(code), 0) != FALSE;
}

// The 13 steps of the cycle, each followed by its pause: the refresh of the cancellable, fill and order
// rows (1 to 3), the valuation (4), the settling of the plan records' pieces (5), the cancel time-out
// (6), the progress (7), the resend (8), the creation or redemption check (9), the trade summary (10),
// the completion (11), the log (12) and the file (13).
int Cycle(CKRETFPosBase& p, int (*pause)(CKRETFPosBase&)) {
  for (int step = 1; step <= 13; ++step) {
    // A step runs under the info lock, so a copy of the position's information handed out meanwhile is
    // never half written; the pause does not hold it.
    p.StepBegin();
    if (step == 1) p.RefreshRevocEntrust();
    if (step == 2) p.RefreshBusiness();
    if (step == 3) p.RefreshEntrust();
    if (step == 4) p.RecalcBasket(0);
    if (step == 5) p.SettlePieces();
    if (step == 6) p.ExpireCancels();
    if (step == 7) p.UpdateProgress();
    if (step == 8) p.ReEntrust();
    if (step == 9) p.CheckExchangeDone();
    if (step == 10) p.UpdateTradeSum(0);
    if (step == 11) p.CheckFinished();
    if (step == 12) p.FlushLog();
    if (step == 13) {
      int sent;
      {
        CKRCriticalLock lock(p.m_locks[KR_ETFLOCK_SENT]);
        sent = static_cast<int>(p.m_sent.size());
      }
      if (sent != p.m_nSavedSent) p.SavePosition();
    }
    p.StepEnd();
    pause(p);
  }
  return 0;
}

}  // namespace

// ---- arbitrage ----------------------------------------------------------------------------------------
int CKRETFPosManage::GetStage() {
  const int s = m_info.nStage;
  return s >= 0 && s <= 7 ? s : 0;
}
// The stage and the kind are written under the info lock (the worker's steps hold it; a step that calls these
// holds it already).
int CKRETFPosManage::SetStage(int step) {
  CKRCriticalLock infoLock(Lock(KR_ETFLOCK_INFO));
  if (step >= 0 && step <= 7) m_info.nStage = step;
  return 0;
}
bool CKRETFPosManage::CanOrderBasket(int side) {
  return side == 0 ? m_info.nStage == 0 : (side == 1 ? m_info.nStage == 4 : false);
}
bool CKRETFPosManage::CanOrderEtf(int side) {
  return side == 0 ? m_info.nStage == 3 : (side == 1 ? m_info.nStage == 0 : false);
}
bool CKRETFPosManage::CanExchange(int direction) {
  return direction == 0 ? m_info.nStage == 1 : (direction == 1 ? m_info.nStage == 2 : false);
}
bool CKRETFPosManage::IsBasketFixed() {
  if (m_info.nKind == 0) return m_info.nStage != 0;
  if (m_info.nKind == 1) return m_info.nStage == 6 || m_info.nStage == 7;
  return false;
}
bool CKRETFPosManage::IsSellFromUnits() {
  const int s = m_info.nStage;
  return m_info.nKind == 1 && (s == 0 || s == 2 || (s == 4 && m_info.nProgress < 10000));
}
bool CKRETFPosManage::IsSelfTradeStep() {
  return false;
}
bool CKRETFPosManage::IsLegDone() {
  return m_info.nProgress == 10000 && (m_info.nStage == 5 || m_info.nStage == 6);
}
int CKRETFPosManage::UndoExchange() {
  CKRCriticalLock infoLock(Lock(KR_ETFLOCK_INFO));
  if (m_info.nStage == 3)
    m_info.nStage = 1;
  else if (m_info.nStage == 4)
    m_info.nStage = 2;
  m_info.nKind = 100;
  return 0;
}
int CKRETFPosManage::GetTradeSides(int& basketBuy, int& basketSell, int& etfBuy, int& etfSell) {
  basketBuy = basketSell = etfBuy = etfSell = 0;
  if (m_info.nKind == 0) basketBuy = etfSell = 1;
  if (m_info.nKind == 1) basketSell = etfBuy = 1;
  return 0;
}
int CKRETFPosManage::GetCaption(std::string& text) {
  text.clear();
  if (m_info.nKind == 0) text = "新建溢价套利头寸";
  if (m_info.nKind == 1) text = "新建折价套利头寸";
  return 0;
}
int CKRETFPosManage::PostNotify(INT_PTR code) {
  if (!Post(m_pFamily, code)) delete[] reinterpret_cast<char*>(code);
  return 0;
}
int CKRETFPosManage::RunCycle() {
  return Cycle(*this, [](CKRETFPosBase& p) { return static_cast<CKRETFPosManage&>(p).StepWait(); });
}

// ---- self-help ----------------------------------------------------------------------------------------
int CKRETFSP1Manage::GetStage() {
  const int s = m_info.nStage;
  if (s == 8) return 0;
  if (s >= 9 && s <= 14) return s - 8;
  if (s >= 15 && s <= 21) return 7;
  return 0;
}
int CKRETFSP1Manage::SetStage(int step) {
  CKRCriticalLock infoLock(Lock(KR_ETFLOCK_INFO));
  if (step >= 0 && step <= 6) {
    m_info.nStage = 8 + step;
  } else if (step == 7) {
    const int s = m_info.nStage;
    m_info.nStage = s >= 9 && s <= 14 ? s + 7 : 15;
  }
  return 0;
}
bool CKRETFSP1Manage::CanOrderBasket(int) {
  return m_info.nStage == 8;
}
bool CKRETFSP1Manage::CanOrderEtf(int) {
  return m_info.nStage == 8;
}
bool CKRETFSP1Manage::CanExchange(int) {
  return m_info.nStage == 8;
}
bool CKRETFSP1Manage::IsBasketFixed() {
  return m_info.nStage != 8;
}
bool CKRETFSP1Manage::IsSellFromUnits() {
  return m_info.nStage == 8;
}
bool CKRETFSP1Manage::IsSelfTradeStep() {
  const int s = m_info.nStage;
  return s == 9 || s == 10 || s == 13 || s == 14;
}
bool CKRETFSP1Manage::IsLegDone() {
  return m_info.nProgress == 10000 && m_info.nStage >= 9 && m_info.nStage <= 14;
}
int CKRETFSP1Manage::UndoExchange() {
  CKRCriticalLock infoLock(Lock(KR_ETFLOCK_INFO));
  if (m_info.nStage == 11 || m_info.nStage == 12) m_info.nStage = 8;
  m_info.nKind = 100;
  return 0;
}
int CKRETFSP1Manage::GetTradeSides(int& basketBuy, int& basketSell, int& etfBuy, int& etfSell) {
  basketBuy = basketSell = etfBuy = etfSell = 1;
  return 0;
}
int CKRETFSP1Manage::GetCaption(std::string& text) {
  text = "新建自助套利头寸";
  return 0;
}
int CKRETFSP1Manage::PostNotify(INT_PTR code) {
  if (!Post(m_pFamily, code)) delete[] reinterpret_cast<char*>(code);
  return 0;
}
int CKRETFSP1Manage::RunCycle() {
  return Cycle(*this, [](CKRETFPosBase& p) { return static_cast<CKRETFSP1Manage&>(p).StepWait(); });
}
