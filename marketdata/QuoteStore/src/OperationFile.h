// The operation files the market-data center keeps for the client: the plate workbook (type 1), the
// baskets (2), the positions (3) and the fees (4). One maintainer under the kinds 3100 to 3102 and 30000
// to 30011: it asks the versions when a window first reads a type (3100), fetches a newer file (3101),
// keeps its rows, tells the reading windows, hands the data out and uploads a window's changed file
// (3102), keeping a saved copy to fall back on until the center settles it.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KrOperationFiles.h"
#include "QuoteStoreInternal.h"

class CMaintianOperationFile : public CKR_MarketMaintian {
 public:
  CMaintianOperationFile();
  ~CMaintianOperationFile() override;

  void OnWindowRequest(char* head, char* body, char* a4, char* a5, char* a6, char* a7) override;
  void PrepareRequest() override;
  void OnPollDue(int force) override;
  void OnAnswerHead(void* head, void* ignored) override;
  void OnAnswer(KR_struAnsPack* pack) override;
  int GetAnsData(char* head, int group, char*& rows, int& count) override;
  int GetCodeRecords(void*, void*, void*, void*) override;
  int Unsubscribe(char* head, int reserved) override;
  int GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                      int codeCount) override;

  virtual void ProcessAnswer(KR_struAnsPack* pack);
  // Posts the ordinary (which 0) or the workbook (1) notice head to the windows subscribed to its function:
  // every such window for 0, else that window only.
  virtual void NotifyOperationWindows(HWND wnd, int which);
  // Asks the file of a type (3101).
  void RequestFile(int type);
  // The workbook reader: reads the workbook at the path into the plate rows. true after a complete read.
  bool ReadPlateWorkbook(const std::string& path);
  static DWORD WINAPI PlateReaderThread(LPVOID job);

  // The uploads: -1 for missing input, else what the send returned (the pack id, or a value not above 0
  // when it failed).
  int UploadPlateWorkbook(char* head, char* bytes);
  int UploadBaskets(char* head, char* basketHeads, char* members, char* extras);
  int UploadPositions(char* head, char* records, char* extras);
  int UploadFees(char* head, char* fees);

  // Finished workbook reads (complete or not), for tests.
  int PlateReads();
  // The path a downloaded workbook is written to.
  static std::string WorkbookPath();

 private:
  struct WindowSub {
    int64_t packId = 0;
    std::map<int, __KR_AnsHead_Normal> heads;  // function number -> stored head
  };
  struct ReaderJob;

  // The notice heads of a type (after the answer head was copied into it).
  void ShapeNotice(__KR_AnsHead_Normal& h, int type, bool withRows);
  void TakeVersions(const __KR_AnsHead_Normal& h, const char* rows);
  void TakeFiles(const KR_struAnsPack* pack);
  void TakeUploadAnswer(const KR_struAnsPack* pack);
  void StartPlateReader(const std::vector<char>& file);
  void TakePlateRows(bool whole, std::vector<char>& plates, std::vector<char>& members, const std::string& path);
  // Waits (bounded) for a running reader to end.
  bool WaitReader(DWORD ms);
  // The common send of an upload; the pack id or what the send returned.
  int64_t SendUpload(int type, char tag, const std::vector<std::vector<char>>& descriptors,
                     const std::vector<std::vector<char>>& files);
  // Writes the upload result into the window's request head.
  void StampHead(char* head, int64_t result);
  int64_t VersionOf(int type);

  std::recursive_mutex m_typeMx;
  std::set<int> m_requested;        // under m_typeMx
  std::vector<int32_t> m_typeList;  // under m_typeMx
  bool m_oneType = false;           // under m_typeMx
  int64_t m_pendingPack = -1;       // under m_sendMx
  std::map<HWND, WindowSub> m_subs;  // under m_subMx
  __KR_AnsHead_Normal m_notice, m_plateNotice;  // m_notice under m_recordsMx, m_plateNotice under m_subMx

  // Type data, under m_recordsMx.
  std::map<int, int64_t> m_versions;
  std::vector<char> m_plates, m_plateMembers;
  // The baskets are changed only when the center accepts; positions and fees change at once, and while an
  // upload of them is unanswered the saved copy is what the center holds (its last accepted file).
  std::map<std::string, KR_OpBasket> m_baskets;
  KR_OpPositions m_positions, m_savedPositions;
  bool m_positionsSaved = false;
  std::vector<char> m_fees, m_savedFees;
  bool m_feesSaved = false;
  // The uploads the center has not answered, by pack id, each with the whole file it sent: an answer
  // settles its own request, however many are in flight.
  struct Upload {
    char tag = 0;
    KR_OpPositions positions;
    std::map<std::string, KR_OpBasket> baskets;
    std::vector<char> fees;
  };
  std::map<int64_t, Upload> m_uploads;
  bool UploadsPending(char first, char last) const;
  std::string m_workbookPath;
  std::vector<char> m_workbookBytes;  // a downloaded workbook waiting to be written, under m_recordsMx
  bool m_workbookArrived = false;     // the dispatch thread's own

  std::shared_ptr<ReaderJob> m_reader;  // the running or last reader, under m_recordsMx
  HANDLE m_hReader = nullptr;
  std::atomic<int> m_plateReads{0};
  std::atomic<int> m_seen{0};  // the option generation whose versions were asked
};

// The process-wide workbook reader event and busy flag (the server object clears the flag as it ends).
HANDLE QS_PlateEvent();
void QS_SetPlateBusy(int on);
