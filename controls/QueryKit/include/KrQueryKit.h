// QueryKit: what the query panes of every subsystem share.
//   CKR_ListQueryTrade  the query list: the record list of WidgetKit with a pane kind that gives its owner
//                       formats (31201-31218), its right-click menu, row click messages and the copy;
//   CKR_QueryPaneBase   a pane window holding one query list, with the common rules of the panes: the
//                       option trade and market server lookup, the login block, answer acceptance, list
//                       creation, colours and placement;
//   order-row helpers   the account fields and reference of an order row, the terminal's MAC text, the
//                       trade sounds and the order, answer and cancel-answer log lines;
//   KrQueryMarketHead   the market request head as the query windows fill it.
// The rules without windows are QueryKitCore (KrQueryKitCore.h).
#pragma once

#include <vector>

#include "KrAfx.h"
#include "KrExport.h"
#include "KrHeads.h"
#include "KrMarketHead.h"
#include "KrQueryKitCore.h"
#include "KrWidgetKit.h"
#include "TradeRecOptionOrder.h"

#ifdef QUERYKIT_BUILD
#define QUERYKIT_API KR_DLL_EXPORT
#else
#define QUERYKIT_API KR_DLL_IMPORT
#endif

// Sent to the pane after the list's own handling of a left press or a double click on a row: wParam the row.
#define WM_KRQUERY_ROWCLICK 32517
#define WM_KRQUERY_ROWDBLCLK 32518

// ---- the layers above the kit -------------------------------------------------------------------------

// The trade data layer and the settings store sit above the controls, so the kit reaches them through this
// table, which a window library binds before it creates panes (KR_BindQueryKitLayers of KrQueryKitLayers.h,
// from its application object or its window). Unbound, the panes find no server and no sound plays.
struct KR_QueryKitCalls {
  // The first trade server of the kind: its id, the first 220 bytes of its login rows (empty when it has
  // none yet) and its 119-byte account records. False when there is none.
  bool (*FindTradeServer)(int kind, int* server, std::vector<char>* login, std::vector<char>* accounts);
  // The first order-default settings record (880 bytes). False when there is none.
  bool (*FirstDefaultParam)(std::vector<char>* record);
  // The trade server's link state (-1 for a server the layer does not know: never made, or ended). Unbound,
  // a server found is kept.
  int (*ServerState)(int server, int& state);
};
QUERYKIT_API void KR_BindQueryKit(const KR_QueryKitCalls& calls);
QUERYKIT_API KR_QueryKitCalls KR_QueryKitBound();

// ---- the query list -------------------------------------------------------------------------------------

class QUERYKIT_API CKR_ListQueryTrade : public CKR_Com_ListCtrl {
  DECLARE_DYNCREATE(CKR_ListQueryTrade)

 public:
  CKR_ListQueryTrade();
  ~CKR_ListQueryTrade() override;

  // The pane kind (krquery::PaneKind), set once after the list is created.
  void SetPaneKind(int kind) { m_nPaneKind = kind; }
  int GetPaneKind() const { return m_nPaneKind; }
  // The contract-list edition (the contract list and risk alert windows): its own texts for the codes
  // 31201-31214 (no colours; other codes are the list's own), the owner-drawn menu in the query look with
  // "复制" and, for kinds 8 and 4, "刷新" (32501), and a right press that leaves the selection alone.
  void SetContractEdition(bool on) { m_bContractEdition = on; }
  bool IsContractEdition() const { return m_bContractEdition; }

  // Owner formats 31201-31218 by the pane kind; -1 for a negative row, else 0.
  int OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                        unsigned long& crText, unsigned long& crBack) override;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnQueryCommand(UINT nId);
  DECLARE_MESSAGE_MAP()
  // The contract-list edition's menu at a client point.
  void ShowEditionMenu(CPoint point);

  int m_nPaneKind;
  bool m_bContractEdition = false;
};

// ---- the pane base ------------------------------------------------------------------------------------

class QUERYKIT_API CKR_QueryPaneBase : public CWnd {
  DECLARE_DYNCREATE(CKR_QueryPaneBase)

 public:
  enum { kOptionTradeType = 10114, kOptionMarketType = 10213, kStockMarketType = 10211 };
  CKR_QueryPaneBase();
  ~CKR_QueryPaneBase() override;

  CKR_ListQueryTrade& List() { return m_list; }
  // The option trade server's handle: -1 until found, and again once the server found has ended or had no
  // login block when it was found (after a lost link and a new login on a new server, or a switch of site), so
  // the panes' "none yet: find it" steps find the server there is now. A server the trade data layer did not
  // know when it was found is kept.
  int OptionServer() const;

  // Finds the option trade server (the first record of type 10114) and keeps its login block and account
  // records. True when found with a login block.
  bool FindOptionServer();
  // The kept login block (220 bytes), or null before FindOptionServer succeeded.
  const char* LoginBlock() const { return m_login.empty() ? nullptr : m_login.data(); }
  // The option server's 119-byte account records and their count (null when none).
  const char* AccountRecords(int& count) const;
  // The first market server of a type (10213 option, 10211 stock); -1 when none.
  static int FindMarketServer(int type);
  // The market server of a type a pane holds, found again once the market data layer no longer knows it (a
  // switch of site or a new login ends it and makes a new one): held while known, else FindMarketServer(type).
  static int HoldMarketServer(int held, int type);

  // Takes a trade answer whose head copy is wParam when its function is funNo: reads its rows (KR_GetAns with
  // the head's pack id into the pane's reused buffer). The row count (0 when the answer has none), or -1 when
  // the answer is not the pane's or failed without rows. A failed answer with rows (a later part failed after
  // the first ones came), or a failure of the answer whose rows the pane shows, gives those rows and tells
  // the trader once per answer that the list is incomplete ("查询结果不完整: " and the answer's text).
  int TakeAnswer(WPARAM wParam, int funNo);
  // The pack id of the last answer that told the trader its list is incomplete (0 when none did).
  __int64 IncompleteAnswer() const { return m_nIncompletePack; }
  // Reads the current rows of a query the trade data layer keeps (KR_GetAns with pack id 0) into the same
  // buffer. The row count (0 when none).
  int ReadKeptRows(int funNo);
  // The rows of the last answer taken or read.
  char* AnswerRows() { return m_pAnswer; }

  // Sends a request of the pane through the trade pipe, answered with WM_KR_TRADEANSWER to the pane. Whether
  // it counts as sent (the pipe answered above 0: a pack id, or 1 for a subscription to a kept query).
  bool SendTradeRequest(int funNo, char* rows, int count, int* counts = nullptr, int nCounts = 0,
                        int* sizes = nullptr, int nSizes = 0);
  // The pack id of the last request SendTradeRequest sent (its answers carry it); 0 before any.
  long long LastPackId() const { return m_llLastPack; }

 protected:
  // Creates the list (report, grid lines, full-row selection, sortable header, the panes' colours) with the
  // columns and sets its pane kind. virtualList: an owner-data list.
  bool CreateList(int kind, KRLISTCTRL_HEAD* heads, int count, int recordSize, bool virtualList = true);
  // Places the list at (left + 1, top), width - 2, full height, and shows it.
  virtual void PlaceList();
  int ReadRows(int funNo, __int64 packId);
  // Logs a failed answer whose rows are shown and tells the trader, once per answer, in a message box.
  void ReportIncomplete(const __KR_AnsHead_Normal& head);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  DECLARE_MESSAGE_MAP()

  CKR_ListQueryTrade m_list;
  int m_nServer;
  bool m_bServerKnown = false;  // the layer knew m_nServer when it was found
  long long m_llLastPack = 0;
  std::vector<char> m_login;
  std::vector<char> m_accounts;  // 119-byte records
  char* m_pAnswer;               // the pipe's buffer, reused
  int m_nAnswerBytes;
  int m_nAnswerRows;
  int m_nRowSize;  // the list's record size
  __int64 m_nShownPack = 0;       // the answer whose rows the buffer holds
  __int64 m_nIncompletePack = 0;  // the last answer reported incomplete
};

// ---- order-row helpers --------------------------------------------------------------------------------

// The terminal's MAC text: the adapter with IP address 127.0.0.1, else the first with an IP address and a
// gateway (neither empty nor 0.0.0.0); 12 upper-case hexadecimal digits into mac (13 bytes), or empty.
QUERYKIT_API void KR_QueryGetTerminalMac(char mac[13]);

// One pane's order rows: the account fields and the pane's local reference (its own running counter when
// the terminal has no MAC text).
class QUERYKIT_API CKR_QueryOrderRows {
 public:
  CKR_QueryOrderRows();
  // Makes the pane's next reference (one per batch of rows) into ref (24 bytes, zero-terminated).
  void MakeOrderRef(char ref[24]);
  // The last reference made.
  const char* OrderRef() const { return m_szRef; }
  // Fills the account fields of a row whose exchange is set, from the pane's option server, and stamps the
  // current reference. Whether an account record of the row's exchange was found.
  bool FillAccount(CKR_QueryPaneBase& pane, CKROptionReqFun0200& row);
  // The year byte's base (KRComBaseTool_MakeOrderRef's yearBase; 2010 by default, 256 for the year's low byte).
  void SetYearBase(int base) { m_nYearBase = base; }
  // The adapter that gives the MAC text (KRComBaseTool_GetAdapterMacRule: the adapter with matchIp, else the
  // fallback rule's). By default the terminal's (KR_QueryGetTerminalMac); set before the first reference.
  void SetAdapterRule(const char* matchIp, int fallbackRule);

 private:
  char m_szMac[13];
  bool m_bMacRead;
  int m_nCounter;
  char m_szRef[24];
  int m_nYearBase = 2010;
  bool m_bOwnRule = false;
  char m_szMatchIp[16] = {};
  int m_nFallbackRule = 0;
};

// Plays a trade sound (krquery::kSoundFill 1000, kSoundOrderSent 1001, kSoundOrderFailed 1002) from the first
// order-default settings record, when its flag is on and its path set. Whether a sound was started.
QUERYKIT_API bool KR_QueryPlayTradeSound(int kind);
// Log lines: one per order row sent (level 2, the text set's module), per 140200 answer row and per 140201
// answer row (module 50001, level 7).
QUERYKIT_API void KR_QueryLogEntrustOrder(const CKROptionReqFun0200& row, const char* contractName, int decimals,
                                          int textSet);
QUERYKIT_API void KR_QueryLogEntrustAnswer(int count, const CKROptionAnsFun0200* rows);
QUERYKIT_API void KR_QueryLogCancelAnswer(int count, const CKROptionAnsFun0201* rows);

// ---- market request head --------------------------------------------------------------------------------

// The 101-byte market request head of one group of count records of size bytes, answered with 1925 to wnd,
// dated by one local clock reading.
QUERYKIT_API __KR_ReqHead_Normal KrQueryMarketHead(int kind, int count, int size, HWND wnd);
