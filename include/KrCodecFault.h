// Why a codec refused a frame: what the trade and market codecs' fault exports (KRTrade_AnsData_Fault,
// KRMDCenter_AnsData_Fault) tell the transport about an answer they would not decompress, so that its log
// line and the failure answer it gives the requester can name the function number, the row widths and the
// reason. In memory only: natural layout, fields reached by name.
#pragma once

// Reasons (KR_struCodecFault::reason).
enum {
  KR_CODEC_FAULT_NONE = 0,       // decompressed with result 0
  KR_CODEC_FAULT_HEAD = 1,       // the frame ends before its head, or the head row is malformed
  KR_CODEC_FAULT_SIZE = 2,       // the decompressed size is negative, above the bound or below the head
  KR_CODEC_FAULT_COUNT = 3,      // a negative count or width, or rows beyond the decompressed size
  KR_CODEC_FAULT_NARROW = 4,     // rows of `set` narrower than the `needed` bytes its decoder writes
  KR_CODEC_FAULT_WIDE = 5,       // rows of `set` wider than the `needed` bytes a row is believed to take
  KR_CODEC_FAULT_ROWS = 6,       // more rows in `set` than the frame has bytes for
  KR_CODEC_FAULT_BODY = 7,       // a row or a set's field-count word runs past the frame, or a row is malformed
  KR_CODEC_FAULT_UNKNOWN = 8,    // the function number has no body decoder (result 2)
  KR_CODEC_FAULT_HEAD_ONLY = 9,  // rows announced, none sent (result 1)
  KR_CODEC_FAULT_MEMORY = 10,    // the result could not be allocated
};

struct KR_struCodecFault {
  int result;     // what the decompress export returns for the frame
  int reason;     // KR_CODEC_FAULT_*
  int funNo;      // function number of the decoded head; 0 when the head could not be read
  int groups;     // record sets (item groups) the head announces
  int counts[5];  // row counts the head announces
  int sizes[5];   // row widths the head announces
  int set;        // the record set at fault (0 = the first), -1 for the frame as a whole
  int needed;     // bytes: see the reasons
  int decoded;    // the decompressed size the frame announces
};
