// The bytes of a .data record file: a 20-byte head and fixed-size records. Building a file image and
// taking one apart are portable (no Windows header), so the host build fuzzes the reader.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "KrShellRecords.h"

// Results shared with the file routines.
enum : int32_t {
  KR_DATAFILE_OK = 0,
  KR_DATAFILE_BROKEN = -1,    // the list could not be made (count beyond any sane file)
  KR_DATAFILE_NOFILE = -2,    // the file could not be opened or written
  KR_DATAFILE_NOPATH = -4,    // the path is empty
};

// More records than any list of the shell ever holds: a head promising more is broken.
constexpr int32_t KR_DATAFILE_MAX_RECORDS = 1000000;

// The head and records of a file written with count records of recordSize bytes each.
std::vector<uint8_t> KrDataFileBuild(int32_t count, const void* records, int32_t recordSize);

// How many bytes of a file of fileSize bytes, whose first headLen (<= 20) bytes are head, a reader
// needs to take its records apart: the head alone when it is refused, never more than the file holds.
size_t KrDataFileBytesWanted(const uint8_t* head, size_t headLen, uint64_t fileSize, int32_t kindSize);

// Takes the records out of the first len bytes of a file for a kind whose records are kindSize bytes.
// Head bytes the file cannot supply count as 0. A refused head (count 0 or less, head size not 20,
// stored record size above kindSize) gives an empty list and KR_DATAFILE_OK. The count is never
// trusted beyond what the bytes hold: a record the file cuts short is zero-filled, records past the
// end are not made; records of stored size 0 hold nothing, so none are made. Each record keeps the
// stored size's bytes and zeros after them. A count above
// KR_DATAFILE_MAX_RECORDS gives KR_DATAFILE_BROKEN and an empty list.
int32_t KrDataFileParse(const uint8_t* data, size_t len, int32_t kindSize, std::vector<uint8_t>& records,
                        int32_t& count);

// What a reader found wrong with a file whose first len bytes it read (all of them, or as many as
// KrDataFileBytesWanted asked for), for a kind of kindSize-byte records: nothing for a whole file or an
// empty list written as such; else the damage to report before the list is used or written anew.
struct KrDataFileDamage {
  bool damaged = false;
  bool headBroken = false;  // no whole head, or a head no list of the kind is read from: every record is lost
  int32_t promised = 0;     // records the head counts (0 when the head is broken)
  int32_t whole = 0;        // records the file holds whole
  bool partial = false;     // one more record cut short after them (the reader keeps it zero-filled)
};
KrDataFileDamage KrDataFileCheck(const uint8_t* data, size_t len, int32_t kindSize);
