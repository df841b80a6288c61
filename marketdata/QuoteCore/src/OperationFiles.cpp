// The operation files' byte work: block joining and cutting, the basket, position and fee files, the
// plate rows' texts.
#include "KrOperationFiles.h"

#include <algorithm>
#include <cstring>

#include "KrGbkText.h"

namespace {

int32_t Int32At(const char* p, size_t at) {
  int32_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

void PutInt32(char* p, size_t at, int32_t v) { std::memcpy(p + at, &v, sizeof v); }

// Lets the row builders ask for a cell that a short line does not have. The empty string is static
// because a reference to it is returned.
const std::string& Col(const std::vector<std::string>& cols, size_t i) {
  static const std::string kEmpty;
  return i < cols.size() ? cols[i] : kEmpty;
}

}  // namespace

// The text may fill all 76 bytes without a terminator; the member count starts right behind it at
// byte 76.
std::string KR_OpBasket::Code() const {
  return std::string(head.data(), strnlen(head.data(), 76));
}

// The id is the first 8 bytes of record i. The index is not checked, so the caller must keep it
// within the records.
int64_t KR_OpPositions::IdAt(int i) const {
  int64_t id;
  std::memcpy(&id, records.data() + size_t(i) * KR_OPF_POSITION_RECORD, sizeof id);
  return id;
}

// Joins up to chunks blocks starting at first, and advances first past each block used so that the
// next call goes on from there. It also stops at the end of the blocks; a negative first or null
// blocks gives an empty result.
std::vector<char> KR_JoinFileBlocks(const char* blocks, int blockCount, int& first, int chunks, int fileSize) {
  std::vector<char> out;
  const size_t size = fileSize > 0 ? size_t(fileSize) : 0;
  out.reserve(std::min<size_t>(size, size_t(std::max(chunks, 0)) * KR_OPF_BLOCK_BYTES));
  for (int c = 0; c < chunks && first >= 0 && first < blockCount && blocks; ++c, ++first) {
    const char* row = blocks + size_t(first) * KR_OPF_BLOCK_ROW;
    // The length comes from the block itself, so it is held between 0 and the payload size before
    // it is used to read.
    const int32_t len = std::min<int32_t>(std::max<int32_t>(Int32At(row, 0), 0), KR_OPF_BLOCK_BYTES);
    // Never grows past fileSize: with 100 bytes wanted and 90 joined, a block of 40 adds just 10.
    const size_t take = std::min(size - out.size(), size_t(len));
    out.insert(out.end(), row + 4, row + 4 + take);
  }
  return out;
}

std::vector<char> KR_ReadFeeFile(const char* data, size_t size) {
  if (!data) return {};
  // Dividing and multiplying again rounds down to whole records, dropping an incomplete one at the
  // end.
  return std::vector<char>(data, data + size / KR_OPF_FEE_RECORD * KR_OPF_FEE_RECORD);
}

// Checks the sizes before the "NV" mark, so a short file is malformed whatever its mark, while a
// complete file without the mark is dropped. out changes only on KR_OPF_OK. Bytes after the extra
// rows are ignored.
int KR_ReadBasketFile(const char* data, size_t size, KR_OpBasket& out) {
  if (!data || size < KR_OPF_BASKET_HEAD) return KR_OPF_MALFORMED;
  // Widened to 64 bits so that the products below do not overflow for large counts.
  const int64_t members = Int32At(data, 76), extras = Int32At(data, 80);
  if (members < 0 || extras < 0) return KR_OPF_MALFORMED;
  const int64_t need = KR_OPF_BASKET_HEAD + members * KR_OPF_BASKET_MEMBER + extras * KR_OPF_EXTRA_ROW;
  if (need > int64_t(size)) return KR_OPF_MALFORMED;
  if (data[0] != 'N' || data[1] != 'V') return KR_OPF_DROPPED;
  KR_OpBasket b;
  std::memcpy(b.head.data(), data, KR_OPF_BASKET_HEAD);
  const char* m = data + KR_OPF_BASKET_HEAD;
  b.members.assign(m, m + members * KR_OPF_BASKET_MEMBER);
  const char* e = m + members * KR_OPF_BASKET_MEMBER;
  b.extras.assign(e, e + extras * KR_OPF_EXTRA_ROW);
  out = std::move(b);
  return KR_OPF_OK;
}

int KR_ReadPositionFile(const char* data, size_t size, KR_OpPositions& out) {
  if (!data || size < KR_OPF_POSITION_HEAD) return KR_OPF_MALFORMED;
  const int64_t offset = Int32At(data, 0), count = Int32At(data, 4), recordSize = Int32At(data, 8),
                extras = Int32At(data, 12);
  // Negative values must go first: they could make the sums below look small enough and put the
  // copies before the start of data.
  if (offset < 0 || count < 0 || recordSize < 0 || extras < 0) return KR_OPF_MALFORMED;
  if (offset + count * KR_OPF_POSITION_RECORD > int64_t(size)) return KR_OPF_MALFORMED;
  const int64_t extraAt = offset + count * recordSize;
  if (extraAt + extras * KR_OPF_EXTRA_ROW > int64_t(size)) return KR_OPF_MALFORMED;
  KR_OpPositions p;
  std::memcpy(p.head.data(), data, KR_OPF_POSITION_HEAD);
  p.records.assign(data + offset, data + offset + count * KR_OPF_POSITION_RECORD);
  p.extras.assign(data + extraAt, data + extraAt + extras * KR_OPF_EXTRA_ROW);
  out = std::move(p);
  return KR_OPF_OK;
}

// The counts at bytes 76 and 80 are written as they stand in head, so whoever changes members or
// extras has to update head too.
std::vector<char> KR_BasketFileBytes(const KR_OpBasket& b) {
  std::vector<char> f(b.head);
  f.resize(KR_OPF_BASKET_HEAD, 0);
  f.insert(f.end(), b.members.begin(), b.members.end());
  f.insert(f.end(), b.extras.begin(), b.extras.end());
  return f;
}

std::vector<char> KR_PositionFileBytes(const KR_OpPositions& p) {
  std::vector<char> f(p.head);
  f.resize(KR_OPF_POSITION_HEAD, 0);
  f.insert(f.end(), p.records.begin(), p.records.end());
  f.insert(f.end(), p.extras.begin(), p.extras.end());
  return f;
}

// Appends to blocks without clearing it and returns the number of rows added. Each row is a length
// followed by the payload, the form KR_JoinFileBlocks reads.
int KR_CutFileBlocks(const char* data, size_t size, std::vector<char>& blocks) {
  const int n = KR_BlocksOf(size);
  for (int i = 0; i < n; ++i) {
    const size_t at = size_t(i) * KR_OPF_BLOCK_BYTES;
    const size_t len = std::min<size_t>(KR_OPF_BLOCK_BYTES, size - at);
    const size_t row = blocks.size();
    blocks.resize(row + KR_OPF_BLOCK_ROW, 0);
    // The address is taken after the resize, which may have moved the buffer. The last block's
    // unused payload stays zero; its length tells how much counts.
    PutInt32(blocks.data() + row, 0, int32_t(len));
    std::memcpy(blocks.data() + row + 4, data + at, len);
  }
  return n;
}

void KR_PutFieldText(char* field, size_t width, const std::string& gbk) {
  std::memset(field, 0, width);
  // KrGbkFitLength decides how many bytes go in, as the text may be longer than the field.
  std::memcpy(field, gbk.data(), KrGbkFitLength(gbk, width));
}

// Bytes 8 to 11 belong to neither text and stay zero. A missing cell leaves its field zero.
void KR_PlateRowFromCells(const std::vector<std::string>& cols, char row[KR_OPF_PLATE_ROW]) {
  std::memset(row, 0, KR_OPF_PLATE_ROW);
  KR_PutFieldText(row, 8, Col(cols, 0));
  KR_PutFieldText(row + 12, 32, Col(cols, 1));
}

// The cells do not come in byte order: cell 0 goes to byte 60, cell 1 becomes the number at 56,
// cell 2 goes to byte 0 and cell 3 to byte 24.
void KR_PlateMemberRowFromCells(const std::vector<std::string>& cols, char row[KR_OPF_PLATE_MEMBER_ROW]) {
  std::memset(row, 0, KR_OPF_PLATE_MEMBER_ROW);
  KR_PutFieldText(row + 60, 8, Col(cols, 0));
  const std::string& market = Col(cols, 1);
  // Only the first two characters count, so "SH" with anything after it gives 1. Other texts and a
  // missing cell give 0.
  PutInt32(row, 56, market.compare(0, 2, "SH") == 0 ? 1 : 0);
  KR_PutFieldText(row, 8, Col(cols, 2));
  KR_PutFieldText(row + 24, 32, Col(cols, 3));
}
