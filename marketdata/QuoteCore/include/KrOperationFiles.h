// The operation files the market-data center keeps for the client (plate workbook, baskets, positions,
// fees), their byte work kept portable: joining a downloaded file from its blocks, reading the basket,
// position and fee files (every count and offset checked against the file's size), building the files an
// upload sends and cutting them into blocks, and filling the fixed-width texts of the plate rows. No
// Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Row and file sizes.
enum {
  KR_OPF_PLATE_ROW = 44,          // plate: code char[8] at 0, name char[32] at 12
  KR_OPF_PLATE_MEMBER_ROW = 104,  // member: code char[8] at 0, name char[32] at 24, int32 market at 56, plate char[8] at 60
  KR_OPF_BASKET_HEAD = 92,        // code text at 0, int32 member count at 76, int32 extra row count at 80
  KR_OPF_BASKET_MEMBER = 84,
  KR_OPF_EXTRA_ROW = 324,
  KR_OPF_POSITION_HEAD = 104,     // int32 first record offset, count, record size, extra count, extra size
  KR_OPF_POSITION_RECORD = 332,   // int64 position id at 0
  KR_OPF_FEE_RECORD = 24,
  KR_OPF_BLOCK_BYTES = 32768,     // data bytes of one block
  KR_OPF_BLOCK_ROW = 32772,       // int32 length, then the data
  KR_OPF_NAME_BYTES = 50,         // a file name field
};

// The operation file types.
enum { KR_OPF_PLATES = 1, KR_OPF_BASKETS = 2, KR_OPF_POSITIONS = 3, KR_OPF_FEES = 4 };

// Results of the readers.
enum { KR_OPF_OK = 0, KR_OPF_DROPPED = 1, KR_OPF_MALFORMED = -1 };

// One basket: its 92-byte head, its member rows and extra rows (the head's counts say how many).
struct KR_OpBasket {
  std::vector<char> head = std::vector<char>(KR_OPF_BASKET_HEAD, 0);
  std::vector<char> members;  // 84 bytes each
  std::vector<char> extras;   // 324 bytes each
  std::string Code() const;
  int MemberCount() const { return int(members.size() / KR_OPF_BASKET_MEMBER); }
  int ExtraCount() const { return int(extras.size() / KR_OPF_EXTRA_ROW); }
};

// The positions: the 104-byte head, the 332-byte records and the 324-byte extra rows.
struct KR_OpPositions {
  std::vector<char> head = std::vector<char>(KR_OPF_POSITION_HEAD, 0);
  std::vector<char> records;
  std::vector<char> extras;
  int Count() const { return int(records.size() / KR_OPF_POSITION_RECORD); }
  int ExtraCount() const { return int(extras.size() / KR_OPF_EXTRA_ROW); }
  int64_t IdAt(int i) const;
};

// A file of a download: `chunks` block rows (32772 bytes each) from blocks[first] on are joined, each
// giving its length's bytes (0 to 32768; a length outside that gives none or 32768), and the file is cut
// at fileSize bytes. first moves past the blocks taken; blocks that are not there are not taken.
std::vector<char> KR_JoinFileBlocks(const char* blocks, int blockCount, int& first, int chunks, int fileSize);

// A fee file: the whole 24-byte records it holds (a remainder is left out).
std::vector<char> KR_ReadFeeFile(const char* data, size_t size);
// A basket file: KR_OPF_OK with the basket; KR_OPF_DROPPED for a code not beginning with "NV";
// KR_OPF_MALFORMED when it is shorter than its head or its counts reach beyond its size.
int KR_ReadBasketFile(const char* data, size_t size, KR_OpBasket& out);
// A position file: KR_OPF_OK, or KR_OPF_MALFORMED when it is shorter than its head or its offsets and counts
// reach beyond its size (out is then left as it was).
int KR_ReadPositionFile(const char* data, size_t size, KR_OpPositions& out);

// The file an upload sends of a basket (head, member rows, extra rows) and of the positions.
std::vector<char> KR_BasketFileBytes(const KR_OpBasket& b);
std::vector<char> KR_PositionFileBytes(const KR_OpPositions& p);
// Appends the block rows of a file (every block full but the last) to blocks. The number of blocks.
int KR_CutFileBlocks(const char* data, size_t size, std::vector<char>& blocks);
inline int KR_BlocksOf(size_t size) { return int((size + KR_OPF_BLOCK_BYTES - 1) / KR_OPF_BLOCK_BYTES); }

// Copies a GBK text into a zero-filled field of width bytes: cut at a whole character when it is longer;
// a text that fills the field has no zero of its own.
void KR_PutFieldText(char* field, size_t width, const std::string& gbk);
// The plate rows of the workbook's cells, texts in GBK (cols[0] is column 1). A member row's market: "SZ"
// gives 0, "SH" 1 (compared on two characters), any other text 0.
void KR_PlateRowFromCells(const std::vector<std::string>& cols, char row[KR_OPF_PLATE_ROW]);
void KR_PlateMemberRowFromCells(const std::vector<std::string>& cols, char row[KR_OPF_PLATE_MEMBER_ROW]);
