// What the login dialog asks of the data layers, the trade pipe and the window hub, and how it starts
// its window timers. The defaults forward to the real libraries; tests put in their own (a layer that
// is not served yet, a clock they advance).
#pragma once

#include "KrAccountStore.h"
#include "KrAfx.h"
#include "KrQuoteStore.h"

class CKR_LoginLinks {
 public:
  virtual ~CKR_LoginLinks() {}
  // Trade data layer.
  virtual int TradeCreate(int kind, CKRZIVeravServerInfo* list, int count, int preferred);
  virtual int TradeEnd(int id);
  virtual int TradeState(int id, int& state);
  virtual int TradeAccounts(CKRZIVeravServerAccountInfo*& list, int& count);
  virtual int TradeSpeed(CKRZIVeravServerInfo* list, int count, char* head);
  virtual int TradeSpeedRows(char* head, char*& rows, int& count);
  virtual int TradeLink(int id, CKRZIVeravServerInfo& entry);
  virtual int TradeMaintain(int kind, int* funNos, int count);
  // Market data layer.
  virtual int MarketCreate(int kind, CKRRADorivuServerInfo* list, int count, int preferred);
  virtual int MarketSpeed(CKRRADorivuServerInfo* list, int count, char* head);
  virtual int MarketSpeedRows(char* head, char*& rows, int& count);
  virtual int MarketEnd(int handle);
  virtual int MarketState(int handle, int& state);
  virtual int MarketAccounts(CKRRADorivuServerAccountInfo*& list, int& count);
  virtual int MarketLink(int handle, CKRRADorivuServerInfo& entry);
  // Trade pipe.
  virtual int Send(HWND notify, int funNo, UINT answerMsg, int server, char* rows, int count, int* counts, int nCounts,
                   int* sizes, int nSizes);
  virtual int GetAns(int funNo, int server, char*& buffer, int& count, int bytesHeld, int part, __int64 packId);
  // Window hub.
  virtual int SetLoginAccount(const char* account);
  virtual int HubInit();

  // The process-wide default (the real libraries).
  static CKR_LoginLinks* Default();
};

// Window timers: the dialog's own SetTimer/KillTimer by default.
class CKR_TimerSource {
 public:
  virtual ~CKR_TimerSource() {}
  virtual void Start(HWND hWnd, UINT_PTR id, UINT ms) { ::SetTimer(hWnd, id, ms, nullptr); }
  virtual void Stop(HWND hWnd, UINT_PTR id) { ::KillTimer(hWnd, id); }
  static CKR_TimerSource* Default();
};
