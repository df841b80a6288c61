// The trade journal file, without the platform: the head, the counters, the entry walk and the writer's
// recovery record. Files and the cipher come through the two small interfaces below, so the same code runs
// in the Windows library (Win32 files, CipherBox) and natively (memory files, fuzzing, benchmarks).
//
// A journal is a 1024-byte head (KR_struJournalFileHead) and entry data from offset 1024. Compressed
// entries follow one another without length prefix and are read in order; in an encrypted file every
// whole 8-byte block up to the aligned position is encrypted, the tail behind it is not.
//
// Torn writes: before an entry's data is written, a checksummed recovery record (the counters before and
// after the entry and the unencrypted tail the entry rewrites) goes into the head's unused bytes at 788;
// the write that stores the new counters clears it. A reader that finds a valid record with counters other
// than its "after" counters restores the state before the entry, so a journal cut at any byte of its last
// write reads back every entry before that write.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KrHeads.h"
#include "TradeInline.h"
#include "TradeJournalFile.h"

namespace kr {
namespace journal {

// One open file. Offsets are absolute; every call moves nothing else.
class JournalFile {
public:
    virtual ~JournalFile() = default;
    // Bytes read (fewer at the end of the file), -1 on failure.
    virtual int ReadAt(int64_t offset, void* data, int length) = 0;
    // Bytes written (length unless the write was cut short), -1 on failure.
    virtual int WriteAt(int64_t offset, const void* data, int length) = 0;
    // File length, -1 on failure.
    virtual int64_t Size() = 0;
};

enum class OpenKind {
    kRead,    // existing file, read only
    kWrite,   // write only, created when missing, kept as it is
    kCreate,  // read and write, created when missing, emptied
};

// Files by path, and the random bytes of fresh keys.
class JournalStorage {
public:
    virtual ~JournalStorage() = default;
    virtual std::unique_ptr<JournalFile> Open(const std::string& path, OpenKind kind) = 0;
    // Fills data with bytes of a cryptographic random generator; false when none could be had.
    virtual bool Random(unsigned char* data, int length) = 0;
};

// Triple DES over whole 8-byte blocks, in place, with the first 24 bytes of the key text.
class JournalCipher {
public:
    virtual ~JournalCipher() = default;
    virtual bool Encrypt(const char* key, char* data, int length) = 0;
    virtual bool Decrypt(const char* key, char* data, int length) = 0;
};

// Fixed values of the file head.
constexpr int kHeadSize = 1024;
constexpr int kInfoOffset = 256;
constexpr int kCountOffset = 768;
constexpr int kRecoveryOffset = 788;
constexpr int kHeadAllowance = 160;
constexpr int kFormat1 = 77234;
constexpr int kFormat2 = 120921364;
constexpr int kFormat3 = 856;
// The largest frame head plus record an entry may have.
constexpr int kMaxEntry = 64 * 1024;
// The title every journal carries ("交易请求日志文件" in GBK).
extern const char kTitle[];

// Results beyond those of each operation's own list.
constexpr int kDamaged = -4;  // a head that fails its checks; an entry that is torn or malformed; a failed write

// The path of the uncompressed copy of a journal: "_ext" before the extension of the file name.
std::string ConvertedPath(const std::string& path);

class JournalCore {
public:
    JournalCore(JournalStorage& storage, JournalCipher& cipher);
    ~JournalCore();
    JournalCore(const JournalCore&) = delete;
    JournalCore& operator=(const JournalCore&) = delete;

    // mode 0 read an existing journal, 1 open for writing without a head, 2 start a new journal (an
    // existing file is emptied). 0; -1 null path; -2 other mode; -3 the file cannot be opened (or the
    // object was closed before); -4 the head could not be read or written, or fails its checks.
    int Open(int mode, const char* path, int compressKind, int encrypt, const char* keyText, const char* text,
             int value1, int value2, int entryCapacity);
    int Close();
    int64_t GetFileSize();
    int GetRecordCount() const { return head_.nCount; }
    // Bytes of a decompressed entry as GetNextRecord hands it out.
    int GetEntrySize() const;
    // 1 when the file shows an interrupted last write (restored or ignored), else 0.
    int IsTorn() const { return torn_ ? 1 : 0; }
    const KR_struJournalFileHead& Head() const { return head_; }

    // Compressed entry: entry head, then request (frame head and record). 0; -1 no journal open for
    // writing; -2 a null argument or heads of other sizes or a record beyond the bounds; -3 uncompressed
    // journal; -4 the file write failed (nothing counted).
    int WriteRecord(CTradeJournalInfo* entryHead, const char* request);
    // Uncompressed entry of length bytes. 0; -1; -2 null data or length 0 or less; -3 compressed journal; -4.
    int WriteRecord(const char* data, int length);
    // Next entry into *buffer (new[] of GetEntrySize() bytes when null). 0; -1 no journal open for reading;
    // -2 not compressed; -3 no memory; -4 the entry is torn or malformed, or there is none left.
    int GetNextRecord(char*& buffer);
    // Writes the uncompressed, encrypted copy beside the journal. 0; -1; -2 not compressed; -3 no memory or
    // no random key; -4 the copy could not be written or an entry could not be read.
    int ConvertToNoCompressFile();

private:
    struct LastData {
        int state = 0;
        int length = 0;            // the record's own size
        std::vector<char> record;  // zero beyond length
        void Keep(const char* data, int size, int room);
    };
    struct Recovery;

    int CreateHead();
    int ReadHead();
    LastData* GetLastTradeCommand(int functionNo);
    LastData& AddLastTradeCommand(int functionNo);
    void ClearLastTradeCommand();
    // Writes data at the given entry position inside the recovery record's protection; then the counters.
    int CommitWrite(const char* data, int length, int32_t dataPos, const KR_struJournalFileHead& next,
                    int tailLength);
    bool FillWindow();

    JournalStorage& storage_;
    JournalCipher& cipher_;
    std::unique_ptr<JournalFile> file_;
    KR_struJournalFileHead head_;
    std::string path_;
    int mode_ = -1;
    bool used_ = false;
    bool torn_ = false;

    // Writer.
    std::vector<char> writeBuffer_;
    LastData scratch_;  // the record being written, passwords masked
    char tail_[8] = {};  // the unencrypted tail of an encrypted compressed journal (plain bytes)

    // Reader.
    std::vector<char> window_;
    int windowFill_ = 0;
    int windowCursor_ = 0;
    int64_t fileRemaining_ = 0;
    bool readFailed_ = false;
    int restoredTailPos_ = -1;  // entry position of a tail restored from the recovery record
    int restoredTailLen_ = 0;
    char restoredTail_[8] = {};

    // Both: the codec's memory of the previous entry and of the last record of each function number.
    bool havePrev_ = false;
    CTradeJournalInfo prevEntryHead_;
    KR_struTradeFrameHead prevFrameHead_;
    int headState_[2] = {0, 0};
    std::map<int, LastData> last_;
};

}  // namespace journal
}  // namespace kr
