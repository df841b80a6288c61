// The maintainers of the sets windows ask for rather than get pushed: the option basic information (1032),
// the ETF list with its baskets (1030, 1031) and the option statistics (1310).
#pragma once

#include <functional>

#include "KrInfoSets.h"
#include "QuoteStoreInternal.h"

// The latest answer head of each window a maintainer tells of its answers. Notices are posted as
// registered copies, so nothing posted points in here; a window that is gone is dropped when it would be
// told. The map never grows with repeated requests of one window.
class CKR_LatestHeads {
 public:
  void Set(HWND wnd, const __KR_AnsHead_Normal& head);
  // Posts 1925 with the kept head of wnd, or of every window for 0; edit runs on each head first.
  void Notify(HWND wnd, const std::function<void(__KR_AnsHead_Normal&)>& edit = nullptr);
  int Count();
  // A copy of wnd's head. false when none is kept.
  bool Find(HWND wnd, __KR_AnsHead_Normal* out);

 private:
  std::mutex m_mx;
  std::map<HWND, __KR_AnsHead_Normal> m_heads;
};

// The basic information of every option contract, fetched again whenever the option generation grows.
class CMaintianOptionBasicInfo : public CKR_MarketMaintian {
 public:
  CMaintianOptionBasicInfo();
  void OnWindowRequest(char* head, char* body, char* a4, char* a5, char* a6, char* a7) override;
  void OnPollDue(int reserved) override;
  void OnAnswer(KR_struAnsPack* pack) override;
  int GetAnsData(char*, int, char*&, int&) override { return -1; }
  int Unsubscribe(char*, int) override { return 0; }
  int GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                      int codeCount) override;

 private:
  CKR_BasicInfoSet m_set;  // under m_recordsMx
  bool m_refetch = false;  // a new generation is asked for; the rows held are served until it comes
  int64_t m_lastSent = -1;
};

// The stock server's ETF list: version polls, the full list when the version grows, one made-up answer
// head per window.
class CMaintianETFList : public CKR_MarketMaintian {
 public:
  CMaintianETFList();
  void OnWindowRequest(char* head, char* body, char* a4, char* a5, char* a6, char* a7) override;
  void OnPollDue(int force) override;
  void OnAnswer(KR_struAnsPack* pack) override;
  void ApplyAnswer() override;
  void NotifyWindows(HWND wnd) override;
  int GetAnsData(char* head, int group, char*& rows, int& count) override;
  int GetCodeRecords(void*, void*, void*, void*) override { return -1; }
  int Unsubscribe(char*, int) override { return -1; }
  int GetETFInfo(int kind, char*& info, char*& basket, int last, char* code) override;
  int GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                      int codeCount) override;

  int ListVersion();
  // Windows whose latest answer head is kept.
  CKR_LatestHeads& Heads() { return m_windows; }

 private:
  CKR_LatestHeads m_windows;  // the latest made-up head of each window
  CKR_EtfBook m_book;         // under m_recordsMx
  KR_EtfCut m_received;       // the last 1031 answer, under m_recordsMx
  int m_version = 0;          // under m_recordsMx: the version of the list held
  int m_askedVersion = 0;     // under m_recordsMx: the version last asked for
  int64_t m_lastSent = -1;
};

// The option statistics of the market statistics window: each window's request converted and sent at
// once, the last answer handed to every statistics window.
class CMaintianOptionDataStati : public CKR_MarketMaintian {
 public:
  CMaintianOptionDataStati() : CKR_MarketMaintian(1310) {}
  void OnWindowRequest(char* head, char* body, char* a4, char* a5, char* a6, char* a7) override;
  void OnAnswerHead(void* head, void* ignored) override;
  void OnAnswer(KR_struAnsPack* pack) override;
  void NotifyWindows(HWND wnd) override;
  int GetAnsData(char* head, int group, char*& rows, int& count) override;
  int Unsubscribe(char*, int) override { return -1; }
  int GetMaintainData(int, char*&, int&, KR_ENUM_TICKDATA, int, char*, int) override { return -1; }

  CKR_LatestHeads& Heads() { return m_heads; }

 private:
  CKR_LatestHeads m_heads;  // the stored head of each window's latest request
  KR_StatAnswer m_last;     // under m_recordsMx
};
