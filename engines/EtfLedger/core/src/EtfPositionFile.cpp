// The position file as bytes: bounded reader, writer and the resets after reading.
#include "EtfPositionFile.h"
#include "KrHeads.h"

#include <cstring>

// The reader compares this text in full, so changing a single letter would make it refuse files
// already written.
const char kKrEtfFileHeadText[] = "KRETFPositonDataFile2013";
// Record sizes in the order the blocks follow the head. The reader checks a file against this
// table but copies sizeof of each record type, so the two must agree.
const int kKrEtfBlockSizes[KR_ETF_FILE_BLOCKS] = {192, 108, 220, 12, 253, 318, 342, 181, 224, 168, 152, 104};

namespace {

// Overwrites bytes in place, in the machine's own byte order; the vector must already reach at +
// 4.
void PutI32(std::vector<uint8_t>& out, size_t at, int32_t v) {
  std::memcpy(out.data() + at, &v, 4);
}

// A cursor over the bytes after the head.
struct Cursor {
  // Points into the caller's buffer without owning it.
  const uint8_t* p;
  size_t left;
  // Takes all n bytes or none: on failure neither the target nor the cursor changes.
  bool Take(void* to, size_t n) {
    if (n > left) return false;
    if (n) std::memcpy(to, p, n);
    p += n;
    left -= n;
    return true;
  }
};

template <class T>
bool TakeRows(Cursor& c, int count, std::vector<T>& rows) {
  rows.clear();
  // An empty block takes no bytes and succeeds.
  if (count <= 0) return true;
  const size_t bytes = static_cast<size_t>(count) * sizeof(T);
  if (bytes > c.left) return false;  // checked before anything is allocated
  rows.resize(static_cast<size_t>(count));
  return c.Take(rows.data(), bytes);
}

// Copies the rows' raw memory, so T has to be a plain record without pointers or padding that
// matters to the file.
template <class T>
void PutRows(std::vector<uint8_t>& out, const std::vector<T>& rows) {
  if (rows.empty()) return;
  const size_t at = out.size();
  out.resize(at + rows.size() * sizeof(T));
  std::memcpy(out.data() + at, rows.data(), rows.size() * sizeof(T));
}

template <class T>
void PutOne(std::vector<uint8_t>& out, const T& rec) {
  const size_t at = out.size();
  out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &rec, sizeof(T));
}

}  // namespace

// Checks the head first and then reads the blocks in order, with a separate code for each place it
// can stop. out is cleared at the start, but blocks read before a failure stay in it, so only
// KR_ETFFILE_OK means a whole image. Bytes after the last block are ignored.
int KrEtfReadPositionBytes(const uint8_t* data, size_t size, KrEtfPositionImage& out) {
  out = KrEtfPositionImage();
  if (!data || size < 4) return KR_ETFFILE_NOHEAD;
  const int32_t headSize = KR_ReadInt32At(data, 0);
  // The head size includes its own four bytes, so 4 or less leaves no head. Rejecting it here also
  // makes the later casts to size_t sound.
  if (headSize <= 4) return KR_ETFFILE_NOHEAD;
  if (static_cast<size_t>(headSize) > size) return KR_ETFFILE_SHORTHEAD;
  uint8_t head[KR_ETF_FILE_HEAD_BYTES] = {};  // a shorter head reads as zeros past its end
  std::memcpy(head, data, headSize < KR_ETF_FILE_HEAD_BYTES ? static_cast<size_t>(headSize) : sizeof head);
  // One byte more than the field, so strcmp finds an end even if all 64 bytes are used.
  char text[65] = {};
  std::memcpy(text, head + 8, 64);
  if (std::strcmp(text, kKrEtfFileHeadText) != 0) return KR_ETFFILE_HEADTEXT;
  if (KR_ReadInt32At(head, 4) < 1) return KR_ETFFILE_VERSION;

  int counts[KR_ETF_FILE_BLOCKS];
  // Each table entry is eight bytes from 72 on, the count and then the record size. Block 4 has
  // them at 104 and 108, and the twelve entries end at 168, where sumFlag follows.
  for (int b = 0; b < KR_ETF_FILE_BLOCKS; ++b) {
    counts[b] = KR_ReadInt32At(head, 72 + 8 * b);
    const int recSize = KR_ReadInt32At(head, 76 + 8 * b);
    // The four leading blocks and block 10 are fixed structures, read without a count, so the file
    // must state exactly one of each.
    const bool single = b < 4 || b == 10;
    // Every file of this format states the table's sizes; anything else would overrun or misplace a
    // store, so the file is refused.
    if (recSize != kKrEtfBlockSizes[b] || counts[b] < 0 || (single && counts[b] != 1)) return KR_ETFFILE_LAYOUT;
  }
  // A head of 168 bytes holds the whole table but not this flag, which then reads as 0.
  out.sumFlag = KR_ReadInt32At(head, 168);

  // Starts after the size the file states, so a head longer than the known one is skipped
  // correctly.
  Cursor c{data + headSize, size - static_cast<size_t>(headSize)};
  if (!c.Take(&out.info, sizeof out.info) || !c.Take(&out.tradeInfo, sizeof out.tradeInfo) ||
      !c.Take(out.account, sizeof out.account))
    return KR_ETFFILE_INFO;
  if (!c.Take(&out.tradeType, sizeof out.tradeType)) return KR_ETFFILE_TRADETYPE;
  if (!TakeRows(c, counts[4], out.basket)) return KR_ETFFILE_BASKET;
  if (!TakeRows(c, counts[5], out.orders)) return KR_ETFFILE_ORDERS;
  if (!TakeRows(c, counts[6], out.fills)) return KR_ETFFILE_FILLS;
  if (!TakeRows(c, counts[7], out.logs)) return KR_ETFFILE_LOGS;
  if (!TakeRows(c, counts[8], out.sent)) return KR_ETFFILE_SENT;
  if (!TakeRows(c, counts[9], out.plans)) return KR_ETFFILE_PLANS;
  if (!c.Take(&out.exchange, sizeof out.exchange)) return KR_ETFFILE_EXCHANGE;
  if (!TakeRows(c, counts[11], out.sums)) return KR_ETFFILE_SUMS;
  return KR_ETFFILE_OK;
}

// Must list the blocks in the order of kKrEtfBlockSizes, because the writer pairs the two by
// index.
void KrEtfBlockCounts(const KrEtfPositionImage& im, size_t counts[KR_ETF_FILE_BLOCKS]) {
  const size_t c[KR_ETF_FILE_BLOCKS] = {1,
                                        1,
                                        1,
                                        1,
                                        im.basket.size(),
                                        im.orders.size(),
                                        im.fills.size(),
                                        im.logs.size(),
                                        im.sent.size(),
                                        im.plans.size(),
                                        1,
                                        im.sums.size()};
  // counts is a pointer here, so the length has to come from c.
  std::memcpy(counts, c, sizeof c);
}

// The exact counterpart of KrEtfReadPositionBytes: the puts below must keep the order of its
// takes, since blocks carry no marker of their own.
std::vector<uint8_t> KrEtfWritePositionBytes(const KrEtfPositionImage& im) {
  std::vector<uint8_t> out(KR_ETF_FILE_HEAD_BYTES, 0);
  PutI32(out, 0, KR_ETF_FILE_HEAD_BYTES);
  PutI32(out, 4, 1);
  std::memcpy(out.data() + 8, kKrEtfFileHeadText, sizeof kKrEtfFileHeadText);
  size_t counts[KR_ETF_FILE_BLOCKS];
  KrEtfBlockCounts(im, counts);
  for (int b = 0; b < KR_ETF_FILE_BLOCKS; ++b) {
    PutI32(out, 72 + 8 * b, static_cast<int32_t>(counts[b]));
    PutI32(out, 76 + 8 * b, kKrEtfBlockSizes[b]);
  }
  PutI32(out, 168, im.sumFlag);
  PutOne(out, im.info);
  PutOne(out, im.tradeInfo);
  const size_t at = out.size();
  out.resize(at + sizeof im.account);
  std::memcpy(out.data() + at, im.account, sizeof im.account);
  PutOne(out, im.tradeType);
  PutRows(out, im.basket);
  PutRows(out, im.orders);
  PutRows(out, im.fills);
  PutRows(out, im.logs);
  PutRows(out, im.sent);
  PutRows(out, im.plans);
  PutOne(out, im.exchange);
  PutRows(out, im.sums);
  return out;
}

// Clears what belongs to a running session, so that old quotes and half-done pieces are not taken
// for current ones. Account, orders, fills and logs are left as read.
void KrEtfResetAfterRead(KrEtfPositionImage& im, bool complete) {
  for (__KR_ETFBasketStock& r : im.basket) {
    r.nQuoteState = complete ? 4 : 3;
    // The ranges are byte offsets into the record as laid out in the file. Moving or resizing a
    // field of __KR_ETFBasketStock means changing them; bytes 116 to 132 and 153 to 160 are kept.
    char* b = reinterpret_cast<char*>(&r);
    std::memset(b + 68, 0, 116 - 68);    // last, previous close, change, the three holdings quantities
    std::memset(b + 133, 0, 153 - 133);  // buy quantity, price, percent
    std::memset(b + 161, 0, 181 - 161);  // sell quantity, price, percent
  }
  for (__KR_ETFStockPlan& p : im.plans) {
    p.nPiecesExpected = 0;
    p.nPieceSlot = 0;
    p.nPiecesFilled = 0;
    p.nPieceCapacity = 0;
    p.llFilledQty = 0;
    // With the filled quantity back at 0, the whole order quantity is open again.
    p.llRemainQty = p.llOrderQty;
    p.nIdle = 1;
    p.nState = 2;
  }
}

// Returns 1 at the first row whose market differs from the position's; null rows or a count of 0
// give 0.
int KrEtfCrossMarket(const __KR_ETFPosInfo& info, const __KR_ETFBasketStock* rows, int count) {
  for (int i = 0; rows && i < count; ++i)
    if (rows[i].nMarket != info.nMarket) return 1;
  return 0;
}
