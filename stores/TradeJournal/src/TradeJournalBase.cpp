// CTradeJournalBase: the journal over Win32 files and CipherBox.
#include "KrAfxCore.h"  // windows.h, after winsock2.h

#include <bcrypt.h>

#include <memory>
#include <string>

#include "CipherBoxCipher.h"
#include "JournalCore.h"
#include "TradeJournal.h"

namespace {

using kr::journal::JournalFile;
using kr::journal::OpenKind;

// Positions are set with SetFilePointerEx rather than an OVERLAPPED offset: under Wine an offset write is a
// server round trip (about 40-70 us), a seek and a plain write are not.
//
// Writes into the head (the recovery record and the counters, two per entry) go through a shared view of
// the head's 1024 bytes once the file holds them: a store into the view is in the file's pages at once,
// where a process that dies after it leaves it as a finished write would, and it costs no system call.
// Stores and writes reach the file in the order they are made, so the recovery protocol holds as with
// three writes (as before, nothing is flushed: the order holds against a dying process, not a dying machine). A handle that cannot be mapped (write-only, mode 1) writes the head with WriteFile.
class Win32File : public JournalFile {
public:
    explicit Win32File(HANDLE h, bool mappable) : h_(h), mappable_(mappable) {}
    ~Win32File() override {
        if (head_ != nullptr) UnmapViewOfFile(head_);
        CloseHandle(h_);
    }
    int ReadAt(int64_t offset, void* data, int length) override {
        if (!Seek(offset)) return -1;
        DWORD got = 0;
        const BOOL ok = ReadFile(h_, data, static_cast<DWORD>(length), &got, nullptr);
        pos_ = ok ? offset + got : -1;
        return ok ? static_cast<int>(got) : -1;
    }
    int WriteAt(int64_t offset, const void* data, int length) override {
        if (offset >= 0 && length >= 0 && offset + length <= kr::journal::kHeadSize && MapHead()) {
            // Byte by byte, in ascending order: a process that dies inside the store leaves a prefix of it,
            // as a cut write would (the counters block relies on its counters landing before the record is
            // cleared).
            volatile char* to = head_ + offset;
            const char* from = static_cast<const char*>(data);
            for (int i = 0; i < length; ++i) to[i] = from[i];
            return length;
        }
        if (!Seek(offset)) return -1;
        DWORD put = 0;
        const BOOL ok = WriteFile(h_, data, static_cast<DWORD>(length), &put, nullptr);
        pos_ = ok ? offset + put : -1;
        if (ok && pos_ >= kr::journal::kHeadSize) headInFile_ = true;
        return ok ? static_cast<int>(put) : -1;
    }
    int64_t Size() override {
        LARGE_INTEGER n;
        return GetFileSizeEx(h_, &n) ? n.QuadPart : -1;
    }

private:
    bool Seek(int64_t offset) {
        if (offset == pos_) return true;
        LARGE_INTEGER at;
        at.QuadPart = offset;
        if (!SetFilePointerEx(h_, at, nullptr, FILE_BEGIN)) {
            pos_ = -1;
            return false;
        }
        pos_ = offset;
        return true;
    }
    // The view of the head, made once this handle has written the whole head (the file is never mapped
    // beyond its length, so mapping changes no byte of it).
    bool MapHead() {
        if (head_ != nullptr) return true;
        if (!mappable_ || !headInFile_) return false;
        mappable_ = false;  // one attempt
        HANDLE m = CreateFileMappingA(h_, nullptr, PAGE_READWRITE, 0, 0, nullptr);
        if (m == nullptr) return false;
        head_ = static_cast<char*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, kr::journal::kHeadSize));
        CloseHandle(m);  // the view keeps the mapping
        return head_ != nullptr;
    }
    HANDLE h_;
    int64_t pos_ = 0;
    bool mappable_;
    bool headInFile_ = false;
    char* head_ = nullptr;
};

class Win32Storage : public kr::journal::JournalStorage {
public:
    std::unique_ptr<JournalFile> Open(const std::string& path, OpenKind kind) override {
        DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
        if (kind == OpenKind::kWrite) {
            access = GENERIC_WRITE;
            disposition = OPEN_ALWAYS;
        } else if (kind == OpenKind::kCreate) {
            access = GENERIC_READ | GENERIC_WRITE;
            disposition = CREATE_ALWAYS;
        }
        HANDLE h = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return nullptr;
        return std::unique_ptr<JournalFile>(new Win32File(h, kind == OpenKind::kCreate));
    }
    bool Random(unsigned char* data, int length) override {
        return BCryptGenRandom(nullptr, data, static_cast<ULONG>(length), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
    }
};

}  // namespace

struct CTradeJournalBase::Impl {
    Win32Storage storage;
    kr::journal::CipherBoxCipher cipher;
    kr::journal::JournalCore core{storage, cipher};
};

CTradeJournalBase::CTradeJournalBase() : m_pImpl(new Impl) {}

CTradeJournalBase::~CTradeJournalBase() { delete m_pImpl; }

int CTradeJournalBase::Open(int mode, char* path, int compressKind, int encrypt, char* keyText, char* text,
                            int value1, int value2, int entryCapacity) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_pImpl->core.Open(mode, path, compressKind, encrypt, keyText, text, value1, value2, entryCapacity);
}

int CTradeJournalBase::Close() { return m_pImpl->core.Close(); }

int CTradeJournalBase::GetFileSize() {
    const int64_t n = m_pImpl->core.GetFileSize();
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

int CTradeJournalBase::GetRecordCount() { return m_pImpl->core.GetRecordCount(); }

int CTradeJournalBase::WriteRecord(CTradeJournalInfo* entryHead, char* request) {
    return m_pImpl->core.WriteRecord(entryHead, request);
}

int CTradeJournalBase::WriteRecord(char* data, int length) { return m_pImpl->core.WriteRecord(data, length); }

int CTradeJournalBase::GetNextRecord(char*& buffer) { return m_pImpl->core.GetNextRecord(buffer); }

int CTradeJournalBase::ConvertToNoCompressFile() { return m_pImpl->core.ConvertToNoCompressFile(); }

int CTradeJournalBase::GetEntrySize() { return m_pImpl->core.GetEntrySize(); }

int CTradeJournalBase::IsTorn() { return m_pImpl->core.IsTorn(); }
