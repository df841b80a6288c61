// The trade journal file: head, counters, recovery record, entry writer and reader, conversion.
#include "JournalCore.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "JournalFuncTable.h"
#include "OrderCodec.h"

namespace kr {
namespace journal {

// "交易请求日志文件" in GBK, the same bytes in every build.
const char kTitle[] = "\xBD\xBB\xD2\xD7\xC7\xEB\xC7\xF3\xC8\xD5\xD6\xBE\xCE\xC4\xBC\xFE";

namespace {

// Neither this nor the magic below has a terminating zero; both are handled by sizeof, eight bytes
// each.
constexpr char kMark[8] = {'K', 'R', 'T', 'R', 'D', 'L', 'O', 'G'};
constexpr char kRecoveryMagic[8] = {'K', 'R', 'J', 'N', 'L', 'R', 'E', 'C'};
constexpr int kWindow = 2048;
// GetNextRecord refills the window when fewer unread bytes than this remain and the file has more.
constexpr int kRefillBelow = 1024;
// The record buffers the codec reads behind a record are at least this long (zero beyond the record), so
// no layout of the codec reads past them.
constexpr int kRecordRoom = 1024;
// Room the codec may need beyond the record: both heads and the record row's own bytes.
constexpr int kCodedExtra = KR_JOURNAL_MAX_HEADS + KR_JOURNAL_MAX_ROW_EXTRA;

// Next multiple of 8 for v of 0 or more: 13 gives 20 & ~7 = 16, and 16 stays 16.
int RoundUp8(int v) { return (v + 7) & ~7; }

// 32-bit FNV-1a; the unsigned product wraps by design. It tells a completely stored recovery
// record from a partly stored one.
uint32_t Checksum(const void* data, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

// The five 32-bit counters that lie in a row in the head from nWritePos on. They are copied as one
// 20-byte block, so the head's fields must stay adjacent. The block fills 768 to 787, right up to
// the recovery record at 788.
struct Counters {
    int32_t v[5];
};
Counters CountersOf(const KR_struJournalFileHead& h) {
    Counters c;
    std::memcpy(c.v, &h.nWritePos, sizeof c.v);
    return c;
}
void SetCounters(KR_struJournalFileHead& h, const Counters& c) { std::memcpy(&h.nWritePos, c.v, sizeof c.v); }

}  // namespace

#pragma pack(push, 1)
// On-disk layout, packed to 68 bytes: 8 + 20 + 20 + 4 + 4 + 8 + 4. CommitWrite fills it and
// ReadHead evaluates it, so a change here alters what existing files mean. The check must stay
// last, because it covers the bytes up to its own offset.
struct JournalCore::Recovery {
    char magic[8];
    int32_t before[5];
    int32_t after[5];
    int32_t tailPos;
    int32_t tailLen;
    char tail[8];
    uint32_t check;  // over every byte before it
};

#pragma pack(pop)

// Remembers the last dot and forgets it at each separator, so a dot in a directory name does not
// count: "logs/day.jnl" becomes "logs/day_ext.jnl", while "a.b/c" becomes "a.b/c_ext".
std::string ConvertedPath(const std::string& path) {
    // Separators and dots count only outside two-byte GBK characters (a second byte may be '\\').
    size_t dot = std::string::npos;
    for (size_t i = 0; i < path.size();) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c >= 0x81 && i + 1 < path.size()) {
            i += 2;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':')
            dot = std::string::npos;
        else if (c == '.')
            dot = i;
        ++i;
    }
    if (dot == std::string::npos) return path + "_ext";
    return path.substr(0, dot) + "_ext" + path.substr(dot);
}

// Title and formats are set here because both directions need them: CreateHead writes them out,
// and ReadHead compares the title in the file with this one.
JournalCore::JournalCore(JournalStorage& storage, JournalCipher& cipher) : storage_(storage), cipher_(cipher) {
    std::memset(&head_, 0, sizeof head_);
    std::memcpy(head_.szTitle, kTitle, sizeof kTitle);
    head_.nFormat1 = kFormat1;
    head_.nFormat2 = kFormat2;
    head_.nFormat3 = kFormat3;
    std::memset(&prevEntryHead_, 0, sizeof prevEntryHead_);
    std::memset(&prevFrameHead_, 0, sizeof prevFrameHead_);
}

JournalCore::~JournalCore() { Close(); }

int JournalCore::Open(int mode, const char* path, int compressKind, int encrypt, const char* keyText,
                      const char* text, int value1, int value2, int entryCapacity) {
    if (path == nullptr) return -1;
    if (mode < 0 || mode > 2) return -2;
    if (used_) return -3;  // one object serves one file
    const OpenKind kind = mode == 0 ? OpenKind::kRead : mode == 1 ? OpenKind::kWrite : OpenKind::kCreate;
    file_ = storage_.Open(path, kind);
    if (!file_) return -3;
    // Set only once the file is open, so a failed storage open can be retried on the same object.
    // After a rejected head it cannot.
    used_ = true;
    mode_ = mode;
    int r = 0;
    if (mode == 2) {
        head_.nCompressKind = compressKind;
        head_.nEncrypt = encrypt;
        head_.nEntryCapacity = entryCapacity;
        // strnlen stops at the field size, so a longer text is cut, and one that fills the field
        // is stored without a terminating zero.
        if (keyText != nullptr) std::memcpy(head_.szKey, keyText, strnlen(keyText, sizeof head_.szKey));
        if (text != nullptr) std::memcpy(head_.szText, text, strnlen(text, sizeof head_.szText));
        head_.nValue1 = value1;
        head_.nValue2 = value2;
        r = CreateHead();
    } else if (mode == 0) {
        r = ReadHead();
    }
    if (r != 0) {
        Close();
        return kDamaged;
    }
    path_ = path;
    return 0;
}

int JournalCore::CreateHead() {
    head_.nDataOffset = kHeadSize;
    head_.nInfoOffset = kInfoOffset;
    head_.nCountOffset = kCountOffset;
    head_.nCompressed = head_.nCompressKind > 0 ? 1 : 0;
    head_.nHeadAllowance = kHeadAllowance;
    // Index 17, just behind the title's terminating zero, so the strcmp in ReadHead does not see
    // this byte.
    head_.szTitle[sizeof kTitle] = 0x1A;
    std::memcpy(head_.szMark, kMark, sizeof kMark);
    // A new journal: zero counters, whatever the file held before.
    SetCounters(head_, Counters{{0, 0, 0, 0, 0}});
    if (file_->WriteAt(0, &head_, kHeadSize) != kHeadSize) return -1;
    writeBuffer_.assign(kWindow, 0);
    return 0;
}

// Works on a local copy and assigns head_ only after the checks have passed. The different
// negative results serve this function alone; Open turns each into kDamaged and closes the object.
int JournalCore::ReadHead() {
    KR_struJournalFileHead h;
    if (file_->ReadAt(0, &h, kHeadSize) != kHeadSize) return -1;
    // The memchr comes first so that strcmp cannot run past a title field without a zero.
    if (std::memchr(h.szTitle, 0, sizeof h.szTitle) == nullptr || std::strcmp(h.szTitle, head_.szTitle) != 0)
        return -2;
    if (h.nFormat1 != kFormat1 || h.nFormat2 != kFormat2 || h.nFormat3 != kFormat3) return -3;
    if (h.nDataOffset != kHeadSize || h.nInfoOffset != kInfoOffset || h.nCountOffset != kCountOffset) return -1;
    if (h.nCompressKind < 0 || h.nCompressed != (h.nCompressKind > 0 ? 1 : 0) ||
        h.nHeadAllowance != kHeadAllowance || (h.nEncrypt != 0 && h.nEncrypt != 1))
        return -1;

    // An interrupted write: its recovery record tells the counters before and after it.
    Recovery rec;
    std::memcpy(&rec, h.reserved788, sizeof rec);
    // Anything in the unused bytes is the trace of a write that did not finish.
    for (char b : h.reserved788)
        if (b != 0) torn_ = true;
    if (std::memcmp(rec.magic, kRecoveryMagic, sizeof rec.magic) == 0 &&
        rec.check == Checksum(&rec, offsetof(Recovery, check))) {
        // Counters equal to "after" mean the last write was counted, and the leftover record is
        // ignored. Otherwise the state goes back: with write positions 40 before and 65 after, an
        // untouched 40 and a half-stored mix both end at 40.
        if (std::memcmp(&h.nWritePos, rec.after, sizeof rec.after) != 0) {
            std::memcpy(&h.nWritePos, rec.before, sizeof rec.before);
            if (rec.tailLen > 0 && rec.tailLen < 8 && rec.tailPos >= 0) {
                restoredTailPos_ = rec.tailPos;
                restoredTailLen_ = rec.tailLen;
                std::memcpy(restoredTail_, rec.tail, sizeof restoredTail_);
            }
        }
    }

    const int64_t size = file_->Size();
    if (size < kHeadSize) return -1;
    const int64_t data = size - kHeadSize;
    const bool encryptedCompressed = h.nEncrypt == 1 && h.nCompressed == 1;
    // These bounds protect the later arithmetic. An entry takes at least one byte, so nCount
    // cannot exceed nWritePos, and the limit on nLargest keeps the buffer of GetEntrySize at
    // 65,696 bytes or less.
    if (h.nWritePos < 0 || h.nWritePos > data || h.nCount < 0 || h.nCount > h.nWritePos || h.nLargest < 0 ||
        h.nLargest > kMaxEntry || h.nAlignedPos < 0 || h.nAlignedPos > h.nWritePos)
        return -1;
    if (encryptedCompressed && (h.nAlignedPos % 8 != 0 || h.nWritePos - h.nAlignedPos >= 8)) return -1;
    // The saved tail is used only if it spans exactly the bytes from the aligned position to the
    // write position; otherwise FillWindow would lay it over unrelated data.
    if (restoredTailPos_ >= 0 &&
        (!encryptedCompressed || restoredTailPos_ != h.nAlignedPos ||
         restoredTailPos_ + restoredTailLen_ != h.nWritePos))
        restoredTailPos_ = -1;
    if (data > h.nWritePos) torn_ = true;  // bytes of an entry that was never counted

    head_ = h;
    window_.assign(kWindow, 0);
    windowFill_ = windowCursor_ = 0;
    // Reading ends at the counted position, not at the end of the file, so uncounted bytes never
    // reach the codec.
    fileRemaining_ = h.nWritePos;
    return 0;
}

// May be called repeatedly, and the destructor calls it too. Nothing has to be flushed, since
// CommitWrite stores the counters with each entry. used_ stays set, so the object cannot be opened
// again.
int JournalCore::Close() {
    file_.reset();
    std::memset(&head_, 0, sizeof head_);
    path_.clear();
    mode_ = -1;
    torn_ = false;
    std::vector<char>().swap(writeBuffer_);
    std::vector<char>().swap(window_);
    windowFill_ = windowCursor_ = 0;
    fileRemaining_ = 0;
    readFailed_ = false;
    restoredTailPos_ = -1;
    havePrev_ = false;
    headState_[0] = headState_[1] = 0;
    std::memset(tail_, 0, sizeof tail_);
    ClearLastTradeCommand();
    return 0;
}

int64_t JournalCore::GetFileSize() {
    if (!file_) return 0;
    const int64_t n = file_->Size();
    return n < 0 ? 0 : n;
}

// With nLargest 100 and the allowance of 160, 260 is rounded up to 264. The rounding also lets
// ConvertToNoCompressFile hand entries of this size to an encrypting writer, which takes whole
// blocks only.
int JournalCore::GetEntrySize() const { return RoundUp8(head_.nLargest + head_.nHeadAllowance); }

// Keeps size bytes of data, zero behind them up to at least room bytes.
void JournalCore::LastData::Keep(const char* data, int size, int room) {
    const size_t need = static_cast<size_t>(std::max(size, room));
    if (record.size() < need) record.resize(need, 0);
    std::memcpy(record.data(), data, static_cast<size_t>(size));
    // The buffer never shrinks, so a shorter record must wipe the rest of the longer one: 40 bytes
    // after 100 clears bytes 40 to 99. The codec relies on zeros behind the record.
    if (length > size) std::memset(record.data() + size, 0, static_cast<size_t>(length - size));
    length = size;
}

// Null when the function number has not occurred yet. The pointer stays valid while others are
// added, because std::map does not move its elements.
JournalCore::LastData* JournalCore::GetLastTradeCommand(int functionNo) {
    auto it = last_.find(functionNo);
    return it == last_.end() ? nullptr : &it->second;
}

JournalCore::LastData& JournalCore::AddLastTradeCommand(int functionNo) { return last_[functionNo]; }

void JournalCore::ClearLastTradeCommand() {
    // Records are zeroed before their memory is released, so no request data stays behind in freed
    // memory.
    for (auto& e : last_) std::fill(e.second.record.begin(), e.second.record.end(), 0);
    last_.clear();
    std::fill(scratch_.record.begin(), scratch_.record.end(), 0);
    scratch_.length = 0;
}

// The order of the three writes is what makes a cut recoverable. Cut in the first, the checksum
// fails and the old counters still hold. Cut in the second, the record is valid and leads back to
// "before". Cut in the third, the counters either match "after" or are rolled back. head_ is not
// changed here; the caller takes over the new counters only on success.
int JournalCore::CommitWrite(const char* data, int length, int32_t dataPos, const KR_struJournalFileHead& next,
                             int tailLength) {
    static_assert(sizeof(Recovery) == 68, "recovery record");
    static_assert(kRecoveryOffset + sizeof(Recovery) <= offsetof(KR_struJournalFileHead, szMark),
                  "the recovery record stays clear of the mark");
    Recovery rec;
    std::memset(&rec, 0, sizeof rec);
    std::memcpy(rec.magic, kRecoveryMagic, sizeof rec.magic);
    std::memcpy(rec.before, &head_.nWritePos, sizeof rec.before);
    std::memcpy(rec.after, &next.nWritePos, sizeof rec.after);
    // Data written at the aligned position overwrites the old plain tail with encrypted bytes, so
    // the tail has to be saved here first. -1 means there is none.
    rec.tailPos = tailLength > 0 ? head_.nAlignedPos : -1;
    rec.tailLen = tailLength;
    std::memcpy(rec.tail, tail_, sizeof rec.tail);
    rec.check = Checksum(&rec, offsetof(Recovery, check));
    if (file_->WriteAt(kRecoveryOffset, &rec, sizeof rec) != static_cast<int>(sizeof rec)) return kDamaged;
    if (file_->WriteAt(static_cast<int64_t>(kHeadSize) + dataPos, data, length) != length) return kDamaged;
    // The new counters and the cleared record in one write.
    char block[20 + sizeof(Recovery)];
    std::memset(block, 0, sizeof block);
    std::memcpy(block, &next.nWritePos, 20);
    if (file_->WriteAt(kCountOffset, block, sizeof block) != static_cast<int>(sizeof block)) return kDamaged;
    return 0;
}

// Codes the entry against the previous heads and the last record of the same function number, then
// commits it. Codec states are changed in local copies and stored after the commit, so a failed
// call leaves them, the counters and the tail as they were, and the next entry goes to the same
// position.
int JournalCore::WriteRecord(CTradeJournalInfo* entryHead, const char* request) {
    if (!file_ || mode_ != 2) return -1;
    if (entryHead == nullptr || request == nullptr) return -2;
    if (head_.nCompressKind <= 0) return -3;
    KR_struTradeFrameHead frame;
    // Copied rather than cast, since request need not be aligned for the struct.
    std::memcpy(&frame, request, sizeof frame);
    if (entryHead->nHeadSize != static_cast<int32_t>(sizeof(CTradeJournalInfo)) ||
        frame.nHeadSize != static_cast<int32_t>(sizeof frame) || frame.nRecSize < 0 ||
        frame.nRecSize > kMaxEntry - static_cast<int>(sizeof frame))
        return -2;
    const int recSize = frame.nRecSize;
    const int functionNo = frame.nFunNo;

    // The record as journalled: a copy with the passwords masked, zero behind it.
    scratch_.Keep(request + sizeof frame, recSize, kRecordRoom);
    // Masking comes before coding, so the file and the remembered record both hold the masked
    // text. A reader decodes that same text, and its memory therefore matches the writer's.
    MaskPasswords(functionNo, scratch_.record.data(), recSize);

    const int rawSize = static_cast<int>(sizeof(CTradeJournalInfo) + sizeof frame) + recSize;
    // The 8 leaves room for the old tail, at most 7 bytes, in front of the coded entry.
    const int need = 8 + recSize + kCodedExtra;
    if (static_cast<int>(writeBuffer_.size()) < need) writeBuffer_.assign(static_cast<size_t>(need + 1024), 0);

    const bool encrypted = head_.nEncrypt == 1;
    const int tailLen = encrypted ? head_.nWritePos - head_.nAlignedPos : 0;
    // The entry is coded behind a gap of tailLen bytes, so tail and entry form one run that can be
    // encrypted in place.
    char* out = writeBuffer_.data() + tailLen;
    void* prev[2] = {havePrev_ ? &prevEntryHead_ : nullptr, havePrev_ ? &prevFrameHead_ : nullptr};
    int states[2] = {headState_[0], headState_[1]};
    int n1 = 0, n2 = 0;
    if (TradeJournal_Head_Compress(out, &n1, entryHead, &frame, prev, states) != KR_JOURNAL_OK) return -2;
    LastData* last = GetLastTradeCommand(functionNo);
    int state = last != nullptr ? last->state : 0;
    if (TradeJournal_Data_Compress(out + n1, &n2, functionNo, scratch_.record.data(),
                                   last != nullptr ? last->record.data() : nullptr, &state) != KR_JOURNAL_OK)
        return -2;

    KR_struJournalFileHead next = head_;
    const int total = tailLen + n1 + n2;
    // Positions are 32-bit, and the 1024-byte head must fit below INT_MAX as well.
    if (static_cast<int64_t>(head_.nWritePos) + total > INT_MAX - kHeadSize) return kDamaged;
    int32_t dataPos = head_.nWritePos;
    char newTail[8] = {};
    int newTailLen = 0;
    if (encrypted) {
        std::memcpy(writeBuffer_.data(), tail_, static_cast<size_t>(tailLen));
        // With write position 21 and aligned position 16, 5 tail bytes plus a 14-byte entry make
        // 19. 16 of them are encrypted and written from position 16, 3 stay plain as the new tail,
        // and the positions become 35 and 32.
        const int whole = total & ~7;
        newTailLen = total - whole;
        // Must be saved while the buffer is plain: the next entry encrypts these bytes together
        // with its own.
        std::memcpy(newTail, writeBuffer_.data() + whole, static_cast<size_t>(newTailLen));
        if (whole > 0 && !cipher_.Encrypt(head_.szKey, writeBuffer_.data(), whole)) return kDamaged;
        dataPos = head_.nAlignedPos;
        next.nWritePos = head_.nAlignedPos + total;
        next.nAlignedPos = head_.nAlignedPos + whole;
    } else {
        next.nWritePos = head_.nWritePos + total;
    }
    next.nRawTotal = head_.nRawTotal + rawSize;
    next.nLargest = std::max(head_.nLargest, static_cast<int32_t>(sizeof frame) + recSize);
    next.nCount = head_.nCount + 1;
    if (CommitWrite(writeBuffer_.data(), total, dataPos, next, tailLen) != 0) return kDamaged;

    // Written and counted: the entry becomes the previous one of the codec.
    headState_[0] = states[0];
    headState_[1] = states[1];
    prevEntryHead_ = *entryHead;
    prevFrameHead_ = frame;
    havePrev_ = true;
    LastData& kept = last != nullptr ? *last : AddLastTradeCommand(functionNo);
    kept.state = state;
    kept.Keep(scratch_.record.data(), recSize, kRecordRoom);
    std::memcpy(tail_, newTail, sizeof tail_);
    SetCounters(head_, CountersOf(next));
    return 0;
}

// Entries are stored as they are, without the codec. Encrypted ones are whole blocks, so there is
// never a tail and nAlignedPos is left alone.
int JournalCore::WriteRecord(const char* data, int length) {
    if (!file_ || mode_ != 2) return -1;
    if (data == nullptr || length <= 0) return -2;
    if (head_.nCompressKind > 0) return -3;
    const bool encrypted = head_.nEncrypt == 1;
    if (encrypted && length % 8 != 0) return -2;  // only whole blocks can be encrypted
    if (static_cast<int64_t>(head_.nWritePos) + length > INT_MAX - kHeadSize) return kDamaged;
    if (static_cast<int>(writeBuffer_.size()) < length) writeBuffer_.assign(static_cast<size_t>(length) + 1024, 0);
    std::memcpy(writeBuffer_.data(), data, static_cast<size_t>(length));
    if (encrypted && !cipher_.Encrypt(head_.szKey, writeBuffer_.data(), length)) return kDamaged;
    KR_struJournalFileHead next = head_;
    next.nWritePos = head_.nWritePos + length;
    next.nCount = head_.nCount + 1;
    const int r = CommitWrite(writeBuffer_.data(), length, head_.nWritePos, next, 0);
    // Wiped whether or not the commit succeeded, so the entry does not linger in the buffer.
    std::fill(writeBuffer_.begin(), writeBuffer_.begin() + length, 0);
    if (r != 0) return kDamaged;
    SetCounters(head_, CountersOf(next));
    return 0;
}

// Moves the unread bytes to the front and appends the next chunk. True can also mean that nothing
// was read, because the file is used up or fewer than 8 bytes are free; the caller has to allow
// for that.
bool JournalCore::FillWindow() {
    const int unread = windowFill_ - windowCursor_;
    std::memmove(window_.data(), window_.data() + windowCursor_, static_cast<size_t>(unread));
    windowFill_ = unread;
    windowCursor_ = 0;
    const int space = static_cast<int>(window_.size()) - windowFill_;
    // Every chunk but the last is a multiple of 8, which keeps the next one on a block boundary
    // for decryption. With 300 unread bytes in a 2048-byte window, 1748 are free and 1744 are
    // read.
    const int n = fileRemaining_ <= space ? static_cast<int>(fileRemaining_) : (space & ~7);
    if (n <= 0) return true;
    const int32_t pos = static_cast<int32_t>(head_.nWritePos - fileRemaining_);
    char* chunk = window_.data() + windowFill_;
    if (file_->ReadAt(static_cast<int64_t>(kHeadSize) + pos, chunk, n) != n) return false;
    // Chunks start on block boundaries; the tail behind the last whole block is plain.
    if (head_.nEncrypt == 1 && (n & ~7) > 0 && !cipher_.Decrypt(head_.szKey, chunk, n & ~7)) return false;
    // Comes after decryption, because the saved tail is plain. With a tail of 5 at position 16 and
    // a chunk covering 0 to 20, bytes 16 to 20 are replaced.
    if (restoredTailPos_ >= 0) {
        const int from = std::max(pos, restoredTailPos_);
        const int to = std::min(pos + n, restoredTailPos_ + restoredTailLen_);
        for (int i = from; i < to; ++i) chunk[i - pos] = restoredTail_[i - restoredTailPos_];
    }
    windowFill_ += n;
    fileRemaining_ -= n;
    return true;
}

// A buffer passed in must hold GetEntrySize() bytes, since all of them are cleared. One allocated
// here belongs to the caller, even when the call then fails with kDamaged.
int JournalCore::GetNextRecord(char*& buffer) {
    if (!file_ || mode_ != 0) return -1;
    if (head_.nCompressed != 1) return -2;
    if (readFailed_) return kDamaged;
    const int size = GetEntrySize();
    if (buffer == nullptr) {
        buffer = new (std::nothrow) char[static_cast<size_t>(size)];
        if (buffer == nullptr) return -3;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    // An entry may outgrow the window: then the window grows, up to what the largest entry can code to.
    const int windowLimit = std::max(kWindow, RoundUp8(2 * (size + kCodedExtra)));

    for (;;) {
        if (windowFill_ - windowCursor_ < kRefillBelow && fileRemaining_ > 0 && !FillWindow()) break;
        const int avail = windowFill_ - windowCursor_;
        const char* start = window_.data() + windowCursor_;
        const char* in = start;
        char* out = buffer;
        int produced = 0;
        void* prev[2] = {havePrev_ ? &prevEntryHead_ : nullptr, havePrev_ ? &prevFrameHead_ : nullptr};
        // Copies again: an attempt may fail just because the window ends inside the entry, and the
        // retry must start from the same states.
        int states[2] = {headState_[0], headState_[1]};
        bool ok = TradeJournal_Head_Decompress(&out, &produced, &in, prev, states, avail, size) == KR_JOURNAL_OK;
        KR_struTradeFrameHead frame;
        int heads = produced;
        int32_t entryHeadSize = 0;
        LastData* last = nullptr;
        int state = 0;
        if (ok) {
            std::memcpy(&entryHeadSize, buffer, sizeof entryHeadSize);
            std::memcpy(&frame, buffer + entryHeadSize, sizeof frame);
            last = GetLastTradeCommand(frame.nFunNo);
            state = last != nullptr ? last->state : 0;
            ok = TradeJournal_Data_Decompress(&out, &produced, &frame, &in,
                                              last != nullptr ? last->record.data() : nullptr, &state,
                                              avail - static_cast<int>(in - start), size - heads) == KR_JOURNAL_OK;
        }
        if (ok) {
            // The cursor moves only after both parts are decoded; this advance is the only way to
            // find the next entry, as no length is stored.
            windowCursor_ += static_cast<int>(in - start);
            headState_[0] = states[0];
            headState_[1] = states[1];
            std::memcpy(&prevEntryHead_, buffer, sizeof prevEntryHead_);
            prevFrameHead_ = frame;
            havePrev_ = true;
            LastData& kept = last != nullptr ? *last : AddLastTradeCommand(frame.nFunNo);
            kept.state = state;
            kept.Keep(buffer + heads, produced, std::max(size, kRecordRoom));
            return 0;
        }
        // Not decodable from what the window holds: read on when the file has more.
        if (fileRemaining_ <= 0) break;
        // With 2044 of 2048 bytes unread, the 4 free bytes round down to 0 and FillWindow would
        // add nothing, so the loop would not end. Doubling the window makes room, up to the limit.
        if (windowFill_ - windowCursor_ >= static_cast<int>(window_.size()) - 8) {
            if (static_cast<int>(window_.size()) >= windowLimit) break;
            window_.resize(std::min(window_.size() * 2, static_cast<size_t>(windowLimit)));
        }
        if (!FillWindow()) break;
    }
    // Final for this object: without the failed entry, neither the start of the next one nor the
    // codec's memory for it is known. Reading past the last entry ends here too.
    readFailed_ = true;
    return kDamaged;
}

// Also works on a journal still open for writing, since each entry is committed before WriteRecord
// returns and the copy is made from the file by a second reader.
int JournalCore::ConvertToNoCompressFile() {
    if (!file_ || mode_ == 1) return -1;
    if (head_.nCompressed != 1) return -2;
    const int size = GetEntrySize();
    std::unique_ptr<char[]> entry(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (!entry) return -3;
    // A fresh key: 24 bytes of 0 to 254 from the cryptographic generator (255 is drawn again).
    char key[24];
    for (int i = 0; i < 24;) {
        unsigned char b[32];
        if (!storage_.Random(b, sizeof b)) return -3;
        for (size_t j = 0; j < sizeof b && i < 24; ++j)
            if (b[j] != 255) key[i++] = static_cast<char>(b[j]);
    }
    // One byte longer than the field, so a text that fills it still ends in a zero for Open.
    char text[sizeof head_.szText + 1] = {};
    std::memcpy(text, head_.szText, sizeof head_.szText);

    JournalCore out(storage_, cipher_);
    if (out.Open(2, ConvertedPath(path_).c_str(), 0, 1, nullptr, text, head_.nValue1, head_.nValue2,
                 size - kHeadAllowance) != 0)
        return kDamaged;
    // The key may hold zero bytes: all 24 go into the head, not a text cut at the first zero.
    std::memcpy(out.head_.szKey, key, sizeof key);
    if (out.file_->WriteAt(offsetof(KR_struJournalFileHead, szKey), out.head_.szKey, sizeof out.head_.szKey) !=
        static_cast<int>(sizeof out.head_.szKey))
        return kDamaged;
    std::memset(key, 0, sizeof key);

    // A separate reader starts at the first entry and leaves this object's position and codec
    // memory alone.
    JournalCore in(storage_, cipher_);
    if (in.Open(0, path_.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0) != 0) return kDamaged;
    const int count = in.GetRecordCount();
    for (int i = 0; i < count; ++i) {
        std::memset(entry.get(), 0, static_cast<size_t>(size));
        char* p = entry.get();
        // The size is checked first because GetNextRecord clears GetEntrySize() bytes of the
        // reader's own head, which may have grown since size was taken.
        if (in.GetEntrySize() > size || in.GetNextRecord(p) != 0) return kDamaged;
        // Each entry goes out at the full size, zero-filled behind its data, so the copy consists
        // of equal slots.
        if (out.WriteRecord(entry.get(), size) != 0) return kDamaged;
    }
    return 0;
}

}  // namespace journal
}  // namespace kr
