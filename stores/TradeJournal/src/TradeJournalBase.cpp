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
// server round trip (about 70 us), a seek and a plain write are not.
class Win32File : public JournalFile {
public:
    explicit Win32File(HANDLE h) : h_(h) {}
    ~Win32File() override { CloseHandle(h_); }
    int ReadAt(int64_t offset, void* data, int length) override {
        if (!Seek(offset)) return -1;
        DWORD got = 0;
        const BOOL ok = ReadFile(h_, data, static_cast<DWORD>(length), &got, nullptr);
        pos_ = ok ? offset + got : -1;
        return ok ? static_cast<int>(got) : -1;
    }
    int WriteAt(int64_t offset, const void* data, int length) override {
        if (!Seek(offset)) return -1;
        DWORD put = 0;
        const BOOL ok = WriteFile(h_, data, static_cast<DWORD>(length), &put, nullptr);
        pos_ = ok ? offset + put : -1;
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
    HANDLE h_;
    int64_t pos_ = 0;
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
        return std::unique_ptr<JournalFile>(new Win32File(h));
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
