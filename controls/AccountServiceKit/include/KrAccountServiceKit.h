// AccountServiceKit: what the account service plug-ins (combination margin, exercise, fund and stock
// allocation, bank link) share, built once:
//   KrServiceRegister      KR_RegistWndInfo with a plug-in's row and the result that row returns;
//   KrServiceAppInit       the application's crash-dump filter where the row asks for it;
//   CKR_ServiceAccount     the bound trade account: the trade servers' account records read when none are
//                          held, the first of a trade type, its server id, the 220-byte common block and the
//                          shareholder row of an exchange; rebinding and release; held before each request
//                          (bound again once its server has ended or its account has no login);
//   KrServiceSend          one-row requests through the trade pipe with count and size arrays of length 1,
//                          of length 5, or none; sent only with a pack id above 0;
//   CKR_ServiceAnswer      the answer head copied first and read by name, the rows read into a buffer that is
//                          reused by the bytes it holds, and freed;
//   KrServiceLog           a log line as KR_AddLogInfo(module, level, "%s", text);
//   CKR_ServiceModuleScope a plug-in's module state switched in around its modal dialogs;
//   CKRDialog_MessageBox   the plug-ins' message box (template 6004 of this library);
//   KrServiceSendMarketRequest  a market request over QueryKit's market request head, its refusal logged;
//   CKR_ServiceOrderRef    the local order reference: QueryKit's builder over its terminal MAC text;
//   CKR_ServicePageHost    the page host of a service window: a tab strip over the window's pages, placed in
//                          its frame, with each window's look (least size, margin, repaint, strip fill);
//   CKR_ServicePageFrame   the registered window around such a host.
// The trade data layer sits above the controls: a window library binds the account reader once
// (KR_BindAccountServiceKit of KrAccountServiceLayers.h). The rules without windows are the portable core
// (KrAccountServiceCore.h).
#pragma once

#include <string>
#include <vector>

#include "KrAccountServiceCore.h"
#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrQueryKit.h"
#include "KrShellWidgets.h"

#ifdef ACCOUNTSERVICEKIT_BUILD
#define ACCOUNTSERVICEKIT_API KR_DLL_EXPORT
#else
#define ACCOUNTSERVICEKIT_API KR_DLL_IMPORT
#endif

// ---- registration and the application -------------------------------------------------------------------

// Registers the window of a service library (by its name in the plug-in table) with the hub:
// KR_RegistWndInfo(group, id, 1, title, title, module, cls, null). What the library's KR_RegistInit returns:
// the hub's answer or 0 as the row says; -1 for a library the table does not know.
ACCOUNTSERVICEKIT_API int KrServiceRegister(const char* library, HMODULE module, CRuntimeClass* cls);
// Installs the crash-dump filter when the library's row asks for it. Whether it was installed.
ACCOUNTSERVICEKIT_API bool KrServiceAppInit(const char* library);

// ---- the bound account ---------------------------------------------------------------------------------------

// One trade server's account records, copied from the trade data layer.
struct KrServiceAccountEntry {
  int server = -1;
  int kind = 0;                // trade type (10111 stock, 10114 option, ...)
  std::vector<char> login;     // 244-byte login answer rows
  std::vector<char> holders;   // 119-byte shareholder rows
};
struct KR_ServiceKitCalls {
  // The records of every trade server (KR_ZIVeravGetServerAccoutInfo with 0, the list freed at once). False
  // when the layer answered with an error.
  bool (*ReadAccounts)(std::vector<KrServiceAccountEntry>* out) = nullptr;
  // The state of a trade server (KR_ZIVeravGetServerState): -1 for one the layer does not know (ended). Without
  // it a held account is bound again before each request.
  int (*ServerState)(int server, int& state) = nullptr;
};
ACCOUNTSERVICEKIT_API void KR_BindServiceKit(const KR_ServiceKitCalls& calls);
ACCOUNTSERVICEKIT_API KR_ServiceKitCalls KR_ServiceKitBound();

class ACCOUNTSERVICEKIT_API CKR_ServiceAccount {
 public:
  explicit CKR_ServiceAccount(int tradeType);
  // Reads the records when none are held; when records are held and none is chosen, chooses the first of
  // the trade type and keeps its server id. Whether one is chosen.
  bool Bind();
  // Drops the records (count 0, index -1, server id -1) and binds again.
  bool Rebind();
  // Holds the account for a request: the bound record is kept while its server lives and its account is
  // logged in (a server only reconnecting is kept: the layer brings it back under the same id); otherwise,
  // when none is bound, its server has ended (a lost link and a new login on a new server, a switch of site)
  // or it was bound without a login or has none now, the records are read again. Whether a record of a
  // server whose account is logged in is held afterwards. Call it before each request.
  bool Hold();
  void Release();

  int TradeType() const { return m_nTradeType; }
  int Count() const { return static_cast<int>(m_entries.size()); }
  int Index() const { return m_nIndex; }
  int ServerId() const { return m_nServer; }
  // The bound record with its login and shareholder rows; null when none is bound.
  const KrServiceAccountEntry* Record() const { return m_nIndex >= 0 ? &m_entries[m_nIndex] : nullptr; }
  // The bound record's common block: the first 220 bytes of its first login row, zeros without one (or
  // without a bound record).
  void CommonBlock(char out[krservice::kCommonSize]) const;
  // The bound record's first shareholder row of the exchange (119 bytes) and its index; null when none.
  const char* HolderRow(int market, int* index = nullptr) const;

 private:
  int m_nTradeType;
  std::vector<KrServiceAccountEntry> m_entries;
  int m_nIndex;
  int m_nServer;
};

// ---- requests and answers -------------------------------------------------------------------------------------

// Shapes of the count and size arrays of a one-row request.
enum KrServiceShape { KR_SERVICE_NO_ARRAYS = 0, KR_SERVICE_ARRAYS_1 = 1, KR_SERVICE_ARRAYS_5 = 5 };
// KR_SendRequest(wnd, funNo, 1825, server, row, 1, counts, n, sizes, n) with counts {1, 0, ...} and sizes
// {rowSize, 0, ...} of length shape (null arrays with 0). Whether it was sent (a pack id above 0).
ACCOUNTSERVICEKIT_API bool KrServiceSend(HWND wnd, int funNo, int server, const void* row, int rowSize,
                                         int shape = KR_SERVICE_ARRAYS_1);

class ACCOUNTSERVICEKIT_API CKR_ServiceAnswer {
 public:
  CKR_ServiceAnswer();
  ~CKR_ServiceAnswer();
  CKR_ServiceAnswer(const CKR_ServiceAnswer&) = delete;
  CKR_ServiceAnswer& operator=(const CKR_ServiceAnswer&) = delete;

  // Copies the 205-byte head a posted answer points at and reads it. False for a null head.
  bool TakeHead(WPARAM wParam);
  const krservice::AnsHead& Head() const { return m_head; }
  // Reads the rows of group part of the taken answer (its function and pack id) from the server into the
  // kept buffer, handing back the bytes it holds. The row count; 0 when the pipe has none.
  int Fetch(int server, int rowSize, int part = 0);
  template <typename T>
  const T* Rows() const { return reinterpret_cast<const T*>(m_pRows); }
  int Count() const { return m_nCount; }
  int BytesHeld() const { return m_nBytes; }
  // Frees the buffer.
  void Release();

 private:
  krservice::AnsHead m_head;
  char* m_pRows;
  int m_nCount;
  int m_nBytes;
};

// ---- market requests and the order reference ----------------------------------------------------------------

// Sends count code records of size bytes as a market request of kind (1101, 1104, 1105, 1200 ...) to the market
// server, answered with 1925 to wnd; the head is QueryKit's (one local clock reading). A refused send of the
// exercise pages' kinds is logged at level 6 under logModule naming caller and line. Whether it was sent.
ACCOUNTSERVICEKIT_API bool KrServiceSendMarketRequest(HWND wnd, int server, int kind, const void* codes, int count,
                                                      int size, int logModule, const char* caller, int line);

// A form's local order reference: the last four characters of the terminal's MAC text (or the form's own
// running counter) and the local time, every byte kept in 1..255 (QueryKit's one builder).
using CKR_ServiceOrderRef = CKR_QueryOrderRows;

// ---- logging and module state ------------------------------------------------------------------------------------

ACCOUNTSERVICEKIT_API void KrServiceLog(int module, int level, const char* text);

// Switches a plug-in's module state in for the scope (its templates and resources are found), as around the
// plug-in's modal dialogs: CKR_ServiceModuleScope scope(AfxGetStaticModuleState());
class ACCOUNTSERVICEKIT_API CKR_ServiceModuleScope {
 public:
  explicit CKR_ServiceModuleScope(AFX_MODULE_STATE* state);
  ~CKR_ServiceModuleScope();
  CKR_ServiceModuleScope(const CKR_ServiceModuleScope&) = delete;
  CKR_ServiceModuleScope& operator=(const CKR_ServiceModuleScope&) = delete;

 private:
  AFX_MAINTAIN_STATE2* m_pState;
};

// ---- the message box -------------------------------------------------------------------------------------------

enum : UINT {
  KR_IDD_SERVICE_MESSAGE = 6004,
  KR_IDC_SERVICE_MESSAGE_TEXT = 6001,
  KR_IDC_SERVICE_MESSAGE_OK = 6000,
  KR_IDC_SERVICE_MESSAGE_CANCEL = 6005,
};

// "提示" with a text and "确定" (and "取消" when m_nShowCancel is set). m_nResult: 0, 1 after OK, 2 after
// Cancel; DoModal runs it with this library's template and returns the result.
class ACCOUNTSERVICEKIT_API CKRDialog_MessageBox : public CKR_DialogExt {
 public:
  explicit CKRDialog_MessageBox(CWnd* pParent = nullptr);
  ~CKRDialog_MessageBox() override;
  // The text, set through "%s".
  void SetText(const char* text);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  CString m_strText;
  int m_nResult;
  int m_nShowCancel;

 protected:
  afx_msg void OnOk();
  afx_msg void OnCancelButton();
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()
};

// Shows the message box with the text over parent (may be null). Its result (1 OK, 2 Cancel, 0 closed).
ACCOUNTSERVICEKIT_API int KrServiceMessage(CWnd* parent, const char* text);

// ---- the page host ---------------------------------------------------------------------------------------------

// What differs between the service windows' page hosts; each window library gives its own.
struct KrServicePageLook {
  LONG minWidth = 600, minHeight = 400;  // the frame's least tracking size
  int stripGap = 1;                       // the strip is the host's width less this many pixels
  bool stripRepaints = true;              // the strip repaints when the host is resized (else SWP_NOREDRAW)
  bool stripFilled = false;               // the strip's background is filled with stripFill
  COLORREF stripFill = 0;
  bool needsStrip = false;                // without its strip the host's creation fails (else it stays empty)
  DWORD hostStyle = 0;                    // added to the host's WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN
  UINT stripId = 32000;
};

// One page of the host: its window object (a member of the host's subclass), its tab text and control id.
struct KrServicePage {
  CWnd* wnd;
  const char* title;
  UINT id;
};

// The page host of a service window (a CWnd child of its frame, caption "行权操作"): on WM_CREATE it makes the
// tab strip (tabs at the top, the wide look) and, in order, each page of Pages() as a child of the strip
// (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, (0, 0, 1000, 400)); only when every page exists are they added to
// the strip in that order, the first made active. A page that fails ends the making; the pages made so far
// stay as windows. Its strip follows its size: (0, 0, width - stripGap, height).
// The frame calls CreateIn from OnInitDialog (with its own module state current: the pages come from its
// templates), PlaceIn from WM_WINDOWPOSCHANGED and LimitTracking from WM_GETMINMAXINFO, each after the
// default handling. A subclass owns the pages and calls DestroyStrip first in its destructor, while its
// pages still live.
class ACCOUNTSERVICEKIT_API CKR_ServicePageHost : public CWnd {
 public:
  explicit CKR_ServicePageHost(const KrServicePageLook& look) : m_look(look) {}
  ~CKR_ServicePageHost() override;

  CCoolTabCtrl& Strip() { return m_tab; }
  const KrServicePageLook& Look() const { return m_look; }

  // Adds WS_CLIPCHILDREN to the frame and makes the host over the frame's whole client area with id. Whether
  // the host exists.
  BOOL CreateIn(CWnd* frame, UINT id);
  // The host at (1, 0) with the frame's client width less 1 and its height, not activated nor reordered.
  void PlaceIn(CWnd* frame);
  // Raises the least tracking size to the look's.
  void LimitTracking(MINMAXINFO* info) const;

 protected:
  // The pages, in the order they are made and added (called once, from WM_CREATE).
  virtual std::vector<KrServicePage> Pages() = 0;
  void DestroyStrip();

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  DECLARE_MESSAGE_MAP()

  KrServicePageLook m_look;
  CCoolTabCtrl m_tab;
};

// The registered window of a service library that shows its pages in a page host: OnInitDialog makes the host
// (with the library's module state current: the pages come from its templates) and posts itself WM_SETFOCUS;
// every move places the host; the frame keeps the host's least tracking size; Enter and Escape are
// swallowed and F1 gives no help. A subclass passes its host member and destroys its window first in its
// destructor.
class ACCOUNTSERVICEKIT_API CKR_ServicePageFrame : public CKR_DialogExt {
  DECLARE_DYNAMIC(CKR_ServicePageFrame)

 public:
  // pages: the library's own module state (its AfxGetStaticModuleState()); hostId: the host's control id.
  CKR_ServicePageFrame(UINT idd, AFX_MODULE_STATE* pages, CKR_ServicePageHost& host, UINT hostId);
  // False when the host could not be made.
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* pInfo);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  AFX_MODULE_STATE* m_pPageState;
  CKR_ServicePageHost& m_rHost;
  UINT m_nHostId;
};
