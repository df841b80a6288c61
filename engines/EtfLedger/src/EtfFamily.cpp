// The two families of positions: registries, creation with its limit, loading and saving of the
// position files, removal, and the calls of the exports that do not trade.
#include <cstdio>
#include <cstring>

#include "EtfLedgerCore.h"
#include "KrAfx.h"
#include "KrErrorLog.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {

// 256u << 20 is 268435456 bytes, which also fits a DWORD, so the size cast for ReadFile below
// loses nothing.
const size_t kMaxFileBytes = 256u << 20;  // far beyond any position; a larger file is not one of ours

// A file that cannot be opened, is over the limit or reads short gives false. An empty file counts
// as success and leaves an empty vector.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  HANDLE h =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 && static_cast<uint64_t>(size.QuadPart) <= kMaxFileBytes;
  if (ok) {
    out.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    ok = out.empty() || (ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) && got == out.size());
  }
  CloseHandle(h);
  return ok;
}

// The tail needs at least one character before it and the comparison is case-sensitive: for
// ".xyz", "a.xyz" passes while ".xyz", "a.XYZ" and "a.xyz.bad" do not.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// m_cs guards the registry and m_qcs the answer queue. They are separate so that QueueAnswer need
// not wait while Apply works on a position under m_cs.
CKRETFFamily::CKRETFFamily(int selfHelp) : m_nSelfHelp(selfHelp) {
  InitializeCriticalSection(&m_cs);
  InitializeCriticalSection(&m_qcs);
}

CKRETFFamily::~CKRETFFamily() {
  DeleteCriticalSection(&m_qcs);
  DeleteCriticalSection(&m_cs);
}

CKRETFFamily& CKRETFFamily::Arbitrage() {
  static CKRETFFamily* f = new CKRETFFamily(0);  // lives as long as the process
  return *f;
}

CKRETFFamily& CKRETFFamily::SelfHelp() {
  static CKRETFFamily* f = new CKRETFFamily(1);
  return *f;
}

// Gives a position that is neither registered nor running. The caller still has to name its files,
// start its worker and put it into the registry; null means that memory ran out.
CKRETFPosBase* CKRETFFamily::NewPosition(int isNew) {
  CKRETFPosBase* p = m_nSelfHelp ? static_cast<CKRETFPosBase*>(new (std::nothrow) CKRETFSP1Manage(isNew))
                                 : static_cast<CKRETFPosBase*>(new (std::nothrow) CKRETFPosManage(isNew));
  if (p) {
    p->m_pFamily = this;
    p->m_info.nStage = m_nSelfHelp ? 8 : 0;
  }
  return p;
}

void CKRETFFamily::Destroy(CKRETFPosBase* pos) {
  delete pos;  // stops its worker first
}

// The registry is filled under the lock before the answer thread starts, so the first answer
// applied already finds the loaded positions. A repeated call returns 0 without loading or
// starting anything again.
int CKRETFFamily::Init(const char* dir) {
  if (!dir) return -1;
  {
    CKRCriticalLock lock(m_cs);
    if (m_nInit) return 0;
    m_dir.assign(dir, strnlen(dir, 259));
    // The results are ignored because an existing folder also makes the call fail. Only the last
    // path component is created, so the parent of dir must exist.
    CreateDirectoryA(m_dir.c_str(), nullptr);
    CreateDirectoryA((m_dir + "\\ETFLog").c_str(), nullptr);
    LoadFiles();
    m_nInit = 1;
  }
  StartAnswerThread();
  KrEtfStartFeeds();
  return 0;
}

// Ends what Init began and saves the positions. m_nInit is cleared first, so a second call returns
// at once and a later Init loads the files afresh.
int CKRETFFamily::Exit() {
  {
    CKRCriticalLock lock(m_cs);
    if (!m_nInit) return 0;
    m_nInit = 0;
  }
  // The answer thread and the feeds take the registry lock: they stop before it is taken.
  StopAnswerThread();
  KrEtfStopFeeds();
  {
    CKRCriticalLock queueLock(m_qcs);
    // Answers still waiting are discarded, not applied; left in the queue, they would be handed
    // out after the next Init.
    m_answers.clear();
  }
  CKRCriticalLock lock(m_cs);
  for (auto& kv : m_registry) {
    if (!kv.second) continue;
    // The worker is stopped before the save, so that the state being written is not meant to
    // change under it.
    kv.second->StopPositionThread();
    kv.second->SavePosition();
    Destroy(kv.second);
  }
  m_registry.clear();
  return 0;
}

// Returns the number of positions loaded, 0 when no file matches. It writes to the registry
// without taking the lock itself, so the caller must hold m_cs, as Init does.
int CKRETFFamily::LoadFiles() {
  // The names first: loading saves renamed duplicates into the same folder.
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  const std::string ext = std::string(".") + Extension();
  HANDLE f = FindFirstFileA((m_dir + "\\*" + ext).c_str(), &fd);
  if (f == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = fd.cFileName;
    // The Windows pattern can match more than the exact ending, so the name is checked again.
    // Files already renamed to ".bad" fail this check.
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && EndsWith(name, ext)) names.push_back(name);
  } while (FindNextFileA(f, &fd));
  FindClose(f);

  int loaded = 0;
  for (const std::string& name : names) {
    const std::string path = m_dir + "\\" + name;
    std::vector<uint8_t> bytes;
    KrEtfPositionImage im;
    // A file that cannot be read at all gets the same result as one without a valid head, so both
    // end in the branch that sets files aside.
    int r = ReadWholeFile(path, bytes) ? KrEtfReadPositionBytes(bytes.data(), bytes.size(), im) : KR_ETFFILE_NOHEAD;
    CKRETFPosBase* p = r == KR_ETFFILE_OK ? NewPosition(0) : nullptr;
    if (!p) {
      // Set aside, not deleted: the file stays for a person to look at and is not read again.
      const std::string aside = path + ".bad";
      MoveFileExA(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
      KR_ADD_ERROR_LOGF(0, 6, "LoadFiles", __LINE__, "头寸文件%s无法读取(结果%d)，已改名为%s",
                        path.c_str(), r, aside.c_str());
      continue;
    }
    // The stage comes over first because GetStage on the next line has to answer for the stored
    // position, not for the starting stage given by NewPosition.
    p->m_info.nStage = im.info.nStage;
    KrEtfResetAfterRead(im, p->GetStage() == 7);
    p->TakeImage(im);
    // If two files both hold id 5, the first is registered as 5. For the second, count(5) is 1, so
    // taken is true and KrEtfLoadedId decides on the id it goes on with.
    const bool taken = m_registry.count(p->m_info.llPosID) > 0;
    const int64_t id = KrEtfLoadedId(p->m_info.llPosID, taken);
    p->m_info.llPosID = id;
    // The names follow the id the position now has, so two positions never share a file.
    p->MakeFileNames(m_dir.c_str(), Extension());
    // The old file goes only after the save under the new name succeeded; if the save fails, the
    // old file stays as the stored copy.
    if (taken && p->SavePosition() == 0) DeleteFileA(path.c_str());  // now kept under its new id
    p->StartPositionThread();
    m_registry[id] = p;
    ++loaded;
  }
  return loaded;
}

// Besides recording the login, this narrows the registry to the positions of that account. Returns
// -1 for a zero handle or null account, -2 for an empty account id and -3 for too many holders.
int CKRETFFamily::SetLoginAccInfo(int tradeHandle, const char* account, const char* holders, int count) {
  if (tradeHandle == 0 || !account) return -1;
  if (account[KR_ETF_ACCOUNT_ID_AT] == 0) return -2;
  if (count > KR_ETF_MAX_HOLDERS) return -3;
  AddLoginAccount(account, tradeHandle, holders, count);
  const std::string text = KrEtfAccountText(account);
  CKRCriticalLock lock(m_cs);
  // The loop has no step of its own: a matching entry advances with ++it, a removed one continues
  // from the iterator that erase returns. Entries without an object are removed as well.
  for (auto it = m_registry.begin(); it != m_registry.end();) {
    CKRETFPosBase* p = it->second;
    if (p && KrEtfAccountText(p->m_login.szAccount) == text) {
      p->SetAccount(tradeHandle, account, holders, count);
      ++it;
      continue;
    }
    if (p) {
      // Another account's position: saved, so that it loads again with its account at the next start.
      p->StopPositionThread();
      p->SavePosition();
      Destroy(p);
    }
    it = m_registry.erase(it);
  }
  return 0;
}

int CKRETFFamily::SetMainHwnd(HWND wnd, int message) {
  m_hMainWnd = wnd;
  m_nMainMsg = message;
  return 0;
}

// Returns -1 for a kind other than 0 or 1 (checked for the arbitrage family only), -2 when the
// family is full and -3 when memory runs out. A null info is allocated here and left to the
// caller.
int CKRETFFamily::Create(int kind, __KR_ETFPosInfo*& info) {
  if (!m_nSelfHelp && kind != 0 && kind != 1) return -1;
  bool full;
  {
    CKRCriticalLock lock(m_cs);
    full = m_registry.size() >= KR_ETF_MAX_POSITIONS;
  }
  // The message box waits for the user, so it is shown after the lock is released; otherwise the
  // whole registry would be blocked until it is closed.
  if (full) {
    char text[128];
    std::snprintf(text, sizeof text, "头寸数量上限为 %d ，无法新建！", static_cast<int>(KR_ETF_MAX_POSITIONS));
    AfxMessageBox(text, MB_OK);
    return -2;
  }
  CKRETFPosBase* p = NewPosition(1);
  if (!p) return -3;
  p->MakeFileNames(m_dir.c_str(), Extension());
  if (!m_nSelfHelp) p->LogCreate(kind);
  if (!info) info = new (std::nothrow) __KR_ETFPosInfo();
  // Copied before the worker starts and before the position is registered, while no other thread
  // can reach it.
  if (info) *info = p->m_info;
  p->StartPositionThread();
  CKRCriticalLock lock(m_cs);
  // The lock was free since the first check. With one place left, two threads can both pass that
  // check; the first fills the place and the second is turned back here. Because info is already
  // filled by then, callers must go by the result.
  if (m_registry.size() >= KR_ETF_MAX_POSITIONS) {  // another thread filled the family meanwhile
    Destroy(p);
    return -2;
  }
  m_registry[p->m_info.llPosID] = p;
  return 0;
}

// Returns -1 for a null id, -2 for an unknown one and -3 for an entry without an object, which
// stays in the registry.
int CKRETFFamily::Delete(const int64_t* id) {
  if (!id) return -1;
  CKRCriticalLock lock(m_cs);
  auto it = m_registry.find(*id);
  if (it == m_registry.end()) return -2;
  if (!it->second) return -3;
  CKRETFPosBase* p = it->second;
  // The worker stops before the file is deleted, since a save made afterwards would bring the file
  // back.
  p->StopPositionThread();
  DeleteFileA(p->m_szDataPath);
  Destroy(p);
  m_registry.erase(it);
  return 0;
}

// Unlike Exit, this deletes the data files instead of saving, and the answer thread and feeds keep
// running.
int CKRETFFamily::DeleteAll() {
  CKRCriticalLock lock(m_cs);
  for (auto& kv : m_registry) {
    if (!kv.second) continue;
    kv.second->StopPositionThread();
    DeleteFileA(kv.second->m_szDataPath);
    Destroy(kv.second);
  }
  m_registry.clear();
  return 0;
}

// The incoming list is freed with delete[], so it must be null or an array from an earlier call,
// never an uninitialised pointer. If the allocation fails, the result is still 0, with a null list
// and a count of 0.
int CKRETFFamily::GetAllPosInfo(__KR_ETFPosInfo*& list, int& count) {
  CKRCriticalLock lock(m_cs);
  delete[] list;
  list = nullptr;
  count = 0;
  if (m_registry.empty()) return 0;
  list = new (std::nothrow) __KR_ETFPosInfo[m_registry.size()]();
  if (!list) return 0;
  // Entries without an object are skipped, so count can be smaller than the array, whose unused
  // tail stays zeroed.
  for (auto& kv : m_registry)
    if (kv.second) kv.second->CopyInfo(list[count++]);
  return 0;
}

namespace {
// Folding every failure into -3 keeps it apart from the -1 (unknown id) and -2 (no object) that
// WithPosition itself returns.
int IdCode(int r) {  // a negative result of the forwarded call
  return r < 0 ? -3 : 0;
}
}  // namespace

int CKRETFFamily::GetPosInfo(int64_t id, __KR_ETFPosInfo* out) {
  return WithPosition(id, [&](CKRETFPosBase& p) {
    if (out) p.CopyInfo(*out);
    return 0;
  });
}
int CKRETFFamily::GetPosTradeInfo(int64_t id, __KR_ETFPosTradeInfo* out) {
  return WithPosition(id, [&](CKRETFPosBase& p) {
    // The trade info is copied under the position's basket lock, so the caller gets one consistent
    // set of values from writers that hold the same lock.
    CKRCriticalLock lock(p.m_locks[KR_ETFLOCK_BASKET]);
    if (out) *out = p.m_tradeInfo;
    return 0;
  });
}
int CKRETFFamily::GetETFTradeType(int64_t id, __KR_ETFTradeType* out) {
  if (!out) return -1;
  const int r = WithPosition(id, [&](CKRETFPosBase& p) {
    *out = p.m_tradeType;
    return 0;
  });
  // -1 already means a null out here, so the codes of WithPosition move down by one.
  return r < 0 ? r - 1 : r;  // -2 unknown id, -3 no object
}
int CKRETFFamily::GetBasketInfo(int64_t id, __KR_ETFBasketStock*& rows, int& count) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.GetBasketInfo(rows, count)); });
}
int CKRETFFamily::GetUnfinish(int64_t id, __KR_ETFUnfinish*& rows, int& count) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.GetUnfinish(rows, count)); });
}
int CKRETFFamily::GetHold(int64_t id, CKRStockAnsFun0302*& rows, int& count) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.GetHold(rows, count)); });
}
int CKRETFFamily::GetEntrust(int64_t id, CKRStockAnsFun0303*& rows, int& count) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.GetEntrust(rows, count)); });
}
int CKRETFFamily::GetRevocEntrust(int64_t id, CKRStockAnsFun0304*& rows, int& count) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.GetRevocEntrust(rows, count)); });
}
int CKRETFFamily::GetBusinessCount(int64_t id, int* count) {
  return WithPosition(id, [&](CKRETFPosBase& p) {
    if (count) *count = p.BusinessCount();
    return 0;
  });
}
int CKRETFFamily::GetBusiness(int64_t id, CKRStockAnsFun0306*& rows, int& count) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.GetBusiness(rows, count)); });
}
int CKRETFFamily::GetTradeLogCount(int64_t id, int* count) {
  return WithPosition(id, [&](CKRETFPosBase& p) {
    if (count) *count = p.TradeLogCount();
    return 0;
  });
}
int CKRETFFamily::GetTradeLog(int64_t id, __KR_ETFTradeLog*& rows, int& count) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.GetTradeLog(rows, count, 1)); });
}

// The account must already be logged in, otherwise -3. The id codes become -4 and -5, and a
// refusal by the position is -6.
int CKRETFFamily::SetAccount(int64_t id, const char* account) {
  if (!account) return -1;
  __KR_ETFLoginAcc e;
  if (FindLoginAccount(account, e) != 0) return -3;
  const int r = WithPosition(id, [&](CKRETFPosBase& p) {
    return p.SetAccount(e.nTradeHandle, e.szAccount, e.szHolders[0], e.nHolderCount) < 0 ? -6 : 0;
  });
  return r == -1 ? -4 : (r == -2 ? -5 : r);
}

int CKRETFFamily::SetETFInfo(int64_t id, const char* etfInfo, const char* constituents, const char* name) {
  if (etfInfo) {
    int count;
    // Copied bytewise because the count lies at a fixed offset in a raw buffer that need not be
    // aligned for an int. A null etfInfo skips these checks and is passed on as it is.
    std::memcpy(&count, etfInfo + KR_ETFINFO_COUNT_AT, 4);
    if (!constituents || count <= 0 || !name) return -1;
  }
  const int r =
      WithPosition(id, [&](CKRETFPosBase& p) { return p.SetETFInfo(etfInfo, constituents, name) < 0 ? -4 : 0; });
  return r == -1 ? -2 : (r == -2 ? -3 : r);
}

// Despite the wide name, the rows go only to SetUnTradeFlags; no other setter of the position is
// called.
int CKRETFFamily::SetBasketInfo(int64_t id, const __KR_ETFBasketStock* rows, int count) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.SetUnTradeFlags(rows, count)); });
}
int CKRETFFamily::SetUnTradeFlag(int64_t id, int row, int flag) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.SetUnTradeFlag(row, flag)); });
}
int CKRETFFamily::SetETFTradeType(int64_t id, const __KR_ETFTradeType* type) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.SetETFTradeType(type)); });
}
// -1 is taken by units below 1, so an unknown id gives -2, an entry without an object -3 and a
// refusal by the position -4.
int CKRETFFamily::SetUnit(int64_t id, int units) {
  if (units < 1) return -1;
  const int r = WithPosition(id, [&](CKRETFPosBase& p) { return p.SetUnit(units) < 0 ? -4 : 0; });
  return r == -1 ? -2 : (r == -2 ? -3 : r);
}
int CKRETFFamily::SetUseStoreFlag(int64_t id, int flag) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.SetUseStoreFlag(flag)); });
}
int CKRETFFamily::SetUpDownFlag(int64_t id, int flag) {
  return WithPosition(id, [&](CKRETFPosBase& p) { return IdCode(p.SetUpDownFlag(flag)); });
}

int CKRETFFamily::SetMarketServerID(int quoteServer) {
  if (quoteServer == 0) return -1;
  // The server is set before the loop, so that the subscriptions made there can already use it.
  KrEtfSetQuoteServer(quoteServer);
  CKRCriticalLock lock(m_cs);
  for (auto& kv : m_registry)
    if (kv.second) kv.second->SubscribeQuotes();
  return 0;
}

// ---- trading calls --------------------------------------------------------------------------------------
int CKRETFFamily::Buy(int64_t id, HWND wnd, int message, int side) {
  return WithPosition(id, [&](CKRETFPosBase& p) {
    // A negative side means the position's own kind. Kind 0 buys the basket and kind 1 buys the
    // ETF; any other value gives -3 and sends nothing.
    const int k = side < 0 ? p.m_info.nKind : side;
    if (k == 0) return IdCode(p.SendBasketEntrust(wnd, message, 0));
    if (k == 1) return IdCode(p.SendETFEntrust(wnd, message, 1));
    return -3;
  });
}

// The mirror of Buy: side 0 sells the ETF and side 1 the basket. For a position of kind 1, Buy
// sends the ETF order and Sell the basket order, both with 1 as the last argument.
int CKRETFFamily::Sell(int64_t id, HWND wnd, int message, int side) {
  return WithPosition(id, [&](CKRETFPosBase& p) {
    const int k = side < 0 ? p.m_info.nKind : side;
    if (k == 0) return IdCode(p.SendETFEntrust(wnd, message, 0));
    if (k == 1) return IdCode(p.SendBasketEntrust(wnd, message, 1));
    return -3;
  });
}

int CKRETFFamily::Exchange(int64_t id, HWND wnd, int message, int side) {
  return WithPosition(id, [&](CKRETFPosBase& p) {
    return IdCode(p.SendExchangeEntrust(wnd, message, side < 0 ? p.m_info.nKind : side));
  });
}

int CKRETFFamily::Cancel(int64_t id, HWND wnd, int message, const __KR_ETFTradeType* resend,
                         const CKRStockAnsFun0304* rows, int count, int mode) {
  return WithPosition(id, [&](CKRETFPosBase& p) {
    // A resend type counts only in mode 1; in other modes it is dropped, even if the caller passed
    // one.
    return IdCode(p.CancelEntrust(wnd, message, mode == 1 ? resend : nullptr, rows, count, mode, 0));
  });
}

int CKRETFFamily::CancelUnfinish(int64_t id, HWND wnd, int message, const __KR_ETFTradeType* resend,
                                 const __KR_ETFUnfinish* rows, int count, int mode) {
  return WithPosition(id, [&](CKRETFPosBase& p) {
    return IdCode(p.CancelUnfinishEntrust(wnd, message, mode == 1 ? resend : nullptr, rows, count, mode));
  });
}

// ---- the answer queue -----------------------------------------------------------------------------------
int CKRETFFamily::QueueAnswer(int64_t packId, int function, const void* rows, int count, int rowSize) {
  if (!rows || count <= 0) return -1;
  AnsItem item;
  item.packId = packId;
  item.function = function;
  item.count = count;
  try {
    // The rows are copied, so the caller may release its buffer on return. The copy is made before
    // the lock is taken, which keeps the lock short, and count is widened first so that the
    // product cannot overflow an int.
    item.rows.assign(static_cast<const char*>(rows),
                     static_cast<const char*>(rows) + static_cast<size_t>(count) * rowSize);
  } catch (...) {
    return -2;
  }
  CKRCriticalLock lock(m_qcs);
  m_answers.push_back(std::move(item));
  // Without an event the answer simply waits in the queue; StartAnswerThread looks for such
  // answers when it creates the event.
  if (m_hAnsEvent) SetEvent(m_hAnsEvent);
  return 0;
}

size_t CKRETFFamily::QueuedAnswers() {
  CKRCriticalLock lock(m_qcs);
  return m_answers.size();
}

// Gives the answer to the first position that knows the pack id, holding m_cs throughout so that
// the position cannot be removed meanwhile. If no position knows the id, the loop ends without
// effect.
void CKRETFFamily::Apply(const AnsItem& item) {
  CKRCriticalLock lock(m_cs);
  for (auto& kv : m_registry) {
    CKRETFPosBase* p = kv.second;
    int kind = 0;
    char etfCode[24] = {}, exCode[24] = {};
    if (!p || p->FindSentPack(item.packId, &kind, etfCode, exCode) != 1) continue;
    if (item.function == 110200) {
      const auto* rows = reinterpret_cast<const CKRStockAnsFun0200*>(item.rows.data());
      p->OnEntrustAns(rows, item.count, 1);
      // A creation or redemption answer names the creation code: the ETF's own orders are recognised too.
      if (kind >= 3 && kind <= 6 && etfCode[0] && std::strcmp(etfCode, exCode) != 0) {
        // Example: the pack has etfCode "A" and exCode "B". Rows of this kind that name "B" are
        // copied, renamed to "A" and passed to OnEntrustAns again, this time with 0 as the last
        // argument. The original rows stay unchanged for OnPlanEntrustAns.
        std::vector<CKRStockAnsFun0200> again;
        for (int i = 0; i < item.count; ++i)
          if (rows[i].nTradeType == kind && std::strncmp(rows[i].szSecCode, exCode, 23) == 0) {
            again.push_back(rows[i]);
            KrEtfCopyText(again.back().szSecCode, sizeof again.back().szSecCode, etfCode);
          }
        if (!again.empty()) p->OnEntrustAns(again.data(), static_cast<int>(again.size()), 0);
      }
      p->OnPlanEntrustAns(item.packId, rows, item.count);
    } else if (item.function == 110201) {
      p->OnCancelAns(item.packId, reinterpret_cast<const CKRStockAnsFun0201*>(item.rows.data()), item.count);
    }
    return;  // the first owner takes it; nobody's answer is dropped
  }
}

// Takes the whole queue in one swap and applies it in order of arrival with m_qcs released. The
// event is reset under the same lock, so an answer queued later sets it again. The result counts
// answers taken, not answers that found an owner.
int CKRETFFamily::DispatchAnswers() {
  std::vector<AnsItem> items;
  {
    CKRCriticalLock lock(m_qcs);
    items.swap(m_answers);
    if (m_hAnsEvent) ResetEvent(m_hAnsEvent);
  }
  for (const AnsItem& item : items) Apply(item);
  return static_cast<int>(items.size());
}

DWORD WINAPI CKRETFFamily::AnswerProc(void* self) {
  CKRETFFamily* f = static_cast<CKRETFFamily*>(self);
  for (;;) {
    WaitForSingleObject(f->m_hAnsEvent, INFINITE);
    // An atomic read of the stop flag. It comes before the dispatch, so answers still queued at
    // the stop are left for Exit to clear.
    if (InterlockedCompareExchange(&f->m_nAnsStop, 0, 0)) break;
    f->DispatchAnswers();
  }
  return 0;
}

int CKRETFFamily::StartAnswerThread() {
  if (m_hAnsThread) return 0;
  InterlockedExchange(&m_nAnsStop, 0);
  {
    CKRCriticalLock lock(m_qcs);
    // A manual-reset event that starts signalled if answers are already waiting. Under m_qcs,
    // QueueAnswer either adds its item before this test or finds the event and sets it.
    if (!m_hAnsEvent) m_hAnsEvent = CreateEventA(nullptr, TRUE, m_answers.empty() ? FALSE : TRUE, nullptr);
  }
  if (!m_hAnsEvent) return -2;
  m_hAnsThread = CreateThread(nullptr, 0, AnswerProc, this, 0, nullptr);
  return m_hAnsThread ? 0 : -3;
}

int CKRETFFamily::StopAnswerThread() {
  if (!m_hAnsThread) return 0;
  // The flag goes up before the event: a thread woken first would read 0, dispatch, reset the
  // event and wait again.
  InterlockedExchange(&m_nAnsStop, 1);
  SetEvent(m_hAnsEvent);
  int result = 0;
  if (WaitForSingleObject(m_hAnsThread, 10000) != WAIT_OBJECT_0) {
    KR_ADD_ERROR_LOGF(0, 6, "StopAnswerThread", __LINE__, "应答线程未在10秒内结束");
    result = -1;
  }
  CloseHandle(m_hAnsThread);
  m_hAnsThread = nullptr;
  // The handle is closed and nulled under the queue lock, so QueueAnswer sees either a valid event
  // or null, not a closed handle.
  CKRCriticalLock lock(m_qcs);
  CloseHandle(m_hAnsEvent);
  m_hAnsEvent = nullptr;
  return result;
}
