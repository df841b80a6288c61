// The settings table and the bytes of "TradeSet.set": built-in defaults, the file writer and the
// bounded file reader. Portable (no Windows header): the DLL does the file I/O and the locking around it.
#pragma once

#include <stddef.h>

#include <memory>
#include <string>
#include <vector>

#include "SettingsVault.h"

// The thirteen arrays, in the order of the file's head entries.
enum KrTradeSetEntry {
  KR_TS_DEFAULTPARAM = 0,
  KR_TS_SHORTCUT,
  KR_TS_WINDCONTTRADE,
  KR_TS_PARAM_HOTKEYTRD,
  KR_TS_SHORTCUT_HOTKEYTRD,
  KR_TS_PARAM_MONITORTRD,
  KR_TS_PARAM_MANAGETRD,
  KR_TS_SHORTCUTCODE,
  KR_TS_PARAM_HOTKEYSTOCK,
  KR_TS_HOTKEYSTOCK,
  KR_TS_HOTKEYSTOCK1,
  KR_TS_QXSHORTKEY,
  KR_TS_RATEPARAM,
};

// Record size of each array, by KrTradeSetEntry.
extern const int kKrTradeSetRecordSize[KR_TRADESET_ARRAYS];
// The order of the record sections in the file: the head order with entries 8, 9 and 10 reversed.
extern const int kKrTradeSetSectionOrder[KR_TRADESET_ARRAYS];

// Bounds of what the reader accepts and the setters store. No window keeps more than a few dozen
// records of one kind; these only keep a damaged file from asking for gigabytes.
enum { KR_TRADESET_MAX_COUNT = 10000, KR_TRADESET_MAX_RECORD = 65536 };

// Why the reader refused a file; KR_TSREAD_OK when it was taken.
enum KrTradeSetReadResult {
  KR_TSREAD_OK = 0,
  KR_TSREAD_EMPTY,        // no bytes at all
  KR_TSREAD_SHORT_HEAD,   // fewer bytes than the head
  KR_TSREAD_HEAD_SIZE,    // head size field is not 192
  KR_TSREAD_MARK,         // another file mark
  KR_TSREAD_COUNT,        // a record count below 0 or above KR_TRADESET_MAX_COUNT
  KR_TSREAD_RECORD_SIZE,  // a record size of 0 or less, or above KR_TRADESET_MAX_RECORD
  KR_TSREAD_PAST_END,     // the sections announced by the head pass the end of the file
};
// A text for the log line of a refusal.
const char* KrTradeSetReadText(KrTradeSetReadResult r);

class CKR_TradeSetTable {
 public:
  CKR_TradeSetTable();
  CKR_TradeSetTable(CKR_TradeSetTable&&) = default;
  CKR_TradeSetTable& operator=(CKR_TradeSetTable&&) = default;

  int Count(int entry) const { return m_entry[entry].count; }
  // Records the array has room for (at least Count).
  int Slots(int entry) const { return m_entry[entry].slots; }
  const char* Records(int entry) const { return m_entry[entry].data.get(); }

  // The built-in defaults of every array. The sound files of the order defaults lie under
  // <folder>\config\Sound, cut to fit their field.
  void FillDefaults(const std::string& folder);

  // Replaces an array by count records copied from records. A count above the current one gets a
  // new zero-filled array with one spare record; otherwise the array is kept. False, and nothing
  // changed, for a count below 0 or above KR_TRADESET_MAX_COUNT, or null records with count > 0.
  bool Replace(int entry, const void* records, int count);

  // Copies an array out to a caller's buffer (the getters' contract in SettingsVault.h).
  void CopyOut(int entry, void*& buffer, int& count, int bufferBytes) const;

  // The whole file: head, then every section in section order.
  std::vector<unsigned char> Write() const;

  // Takes a file's bytes. On KR_TSREAD_OK the table holds the file's arrays, each stored record cut
  // or zero-extended to the current record size; on a refusal the table is unchanged. Never reads
  // past bytes + length.
  KrTradeSetReadResult Read(const void* bytes, size_t length);

 private:
  struct Entry {
    std::unique_ptr<char[]> data;
    int count = 0;
    int slots = 0;
  };
  void Reset(int entry, int slots, int count);
  Entry m_entry[KR_TRADESET_ARRAYS];
};
