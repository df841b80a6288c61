/*
 * Turns a list of fixed-size records into the bytes of a file, a 20-byte head followed by the
 * records, and back again, without touching the disk. A reader passes the first bytes to
 * KrDataFileBytesWanted to learn how much to load, then gives what it got to KrDataFileCheck,
 * which tells what was lost, and to KrDataFileParse, which salvages what is there. The functions
 * share no state. Stored records may be smaller than the caller's kind, but not larger.
 */
#include "KrDataFileImage.h"

#include <string.h>

namespace {

KR_struDataFileHead ReadHead(const uint8_t* data, size_t len) {
  KR_struDataFileHead head;
  memset(&head, 0, sizeof head);
  if (data != nullptr && len > 0) memcpy(&head, data, len < sizeof head ? len : sizeof head);
  return head;
}

// The unsigned compare refuses a negative record size too: -1 becomes 0xFFFFFFFF, above a positive
// kindSize. Size 0 passes and is dealt with by the callers; the magic is not looked at.
bool HeadRefused(const KR_struDataFileHead& head, int32_t kindSize) {
  return head.nCount <= 0 || head.nHeadSize != KR_DATAFILE_HEADSIZE ||
         static_cast<uint32_t>(head.nRecordSize) > static_cast<uint32_t>(kindSize);
}

}  // namespace

std::vector<uint8_t> KrDataFileBuild(int32_t count, const void* records, int32_t recordSize) {
  if (count < 0 || recordSize <= 0) return {};
  if (records == nullptr) count = 0;
  KR_struDataFileHead head = {KR_DATAFILE_HEADSIZE, recordSize, count, 0, KR_DATAFILE_MAGIC};
  std::vector<uint8_t> out(sizeof head + static_cast<size_t>(count) * static_cast<size_t>(recordSize));
  memcpy(out.data(), &head, sizeof head);
  if (count > 0) memcpy(out.data() + sizeof head, records, out.size() - sizeof head);
  return out;
}

size_t KrDataFileBytesWanted(const uint8_t* head, size_t headLen, uint64_t fileSize, int32_t kindSize) {
  KR_struDataFileHead h = ReadHead(head, headLen);
  uint64_t want = sizeof h;
  // A refused head or an excessive count asks for the head alone, so a corrupt count cannot drive
  // the caller's allocation.
  if (!HeadRefused(h, kindSize) && h.nCount <= KR_DATAFILE_MAX_RECORDS)
    want += static_cast<uint64_t>(h.nCount) * static_cast<uint32_t>(h.nRecordSize);
  if (want > fileSize) want = fileSize;
  return static_cast<size_t>(want);
}

int32_t KrDataFileParse(const uint8_t* data, size_t len, int32_t kindSize, std::vector<uint8_t>& records,
                        int32_t& count) {
  records.clear();
  count = 0;
  if (kindSize <= 0) return KR_DATAFILE_OK;
  KR_struDataFileHead head = ReadHead(data, len);
  if (HeadRefused(head, kindSize)) return KR_DATAFILE_OK;
  if (head.nCount > KR_DATAFILE_MAX_RECORDS) return KR_DATAFILE_BROKEN;

  const size_t stored = static_cast<uint32_t>(head.nRecordSize);
  const size_t body = len > sizeof head ? len - sizeof head : 0;
  // What is taken is bounded by what the file holds, never by the count alone: a head that announces a
  // million records of size 0 holds none (allocating count x kind size for it took about half a gigabyte).
  size_t held = static_cast<size_t>(head.nCount);
  // Rounds up so that a record cut short still counts: 77 body bytes of 36-byte records give 2 + 1
  // = 3.
  const size_t inFile = stored > 0 ? body / stored + (body % stored != 0 ? 1 : 0) : 0;
  if (inFile < held) held = inFile;
  if (held == 0) return KR_DATAFILE_OK;

  // The zero fill is what a shorter stored record, or the missing tail of a cut one, reads as.
  records.assign(held * static_cast<size_t>(kindSize), 0);
  const uint8_t* src = data + sizeof head;
  for (size_t i = 0; i < held; ++i) {
    size_t at = i * stored;
    size_t take = body - at < stored ? body - at : stored;
    memcpy(records.data() + i * static_cast<size_t>(kindSize), src + at, take);
  }
  count = static_cast<int32_t>(held);
  return KR_DATAFILE_OK;
}

KrDataFileDamage KrDataFileCheck(const uint8_t* data, size_t len, int32_t kindSize) {
  KrDataFileDamage d;
  if (data == nullptr || len < sizeof(KR_struDataFileHead)) {
    d.damaged = d.headBroken = true;
    return d;
  }
  KR_struDataFileHead head = ReadHead(data, len);
  // Tested before the record size, so an empty list with an odd record size is not damage.
  if (head.nHeadSize == KR_DATAFILE_HEADSIZE && head.nCount == 0) return d;  // an empty list
  if (head.nHeadSize != KR_DATAFILE_HEADSIZE || head.nCount < 0 || head.nCount > KR_DATAFILE_MAX_RECORDS ||
      head.nRecordSize <= 0 || kindSize <= 0 || head.nRecordSize > kindSize) {
    d.damaged = d.headBroken = true;
    return d;
  }
  const size_t stored = static_cast<size_t>(head.nRecordSize);
  const size_t body = len - sizeof head;
  const size_t whole = body / stored;
  d.promised = head.nCount;
  if (whole >= static_cast<size_t>(head.nCount)) {
    d.whole = head.nCount;
    return d;
  }
  d.damaged = true;
  d.whole = static_cast<int32_t>(whole);
  d.partial = body % stored != 0;
  return d;
}
