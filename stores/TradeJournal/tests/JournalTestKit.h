// Test fixtures of the journal core: memory files with a write budget (to cut a writer after k bytes), a
// cipher (CipherBox in the Windows build, a keyed stand-in natively), and realistic trade requests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "JournalCore.h"
#include "JournalFuncTable.h"
#include "OrderCodec.h"
#include "TradeRecFutureOrder.h"
#include "TradeRecOptionBank.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockOrder.h"
#ifdef _WIN32
#include "CipherBoxCipher.h"
#endif

namespace jkit {

using Bytes = std::vector<char>;
using kr::journal::JournalFile;
using kr::journal::OpenKind;

// Files in memory. writeBudget >= 0 lets that many more bytes reach the files, then every write stops.
class MemoryStorage : public kr::journal::JournalStorage {
public:
    std::map<std::string, std::shared_ptr<Bytes>> files;
    int64_t writeBudget = -1;
    int64_t written = 0;  // bytes written so far
    int randomCalls = 0;

    std::unique_ptr<JournalFile> Open(const std::string& path, OpenKind kind) override {
        auto it = files.find(path);
        if (kind == OpenKind::kRead && it == files.end()) return nullptr;
        if (it == files.end()) it = files.emplace(path, std::make_shared<Bytes>()).first;
        if (kind == OpenKind::kCreate) it->second->clear();
        return std::unique_ptr<JournalFile>(new File(*this, it->second, kind != OpenKind::kRead));
    }
    bool Random(unsigned char* data, int length) override {
        ++randomCalls;
        for (int i = 0; i < length; ++i) data[i] = static_cast<unsigned char>(rng_());
        return true;
    }
    Bytes& operator[](const std::string& path) { return *files.at(path); }

private:
    class File : public JournalFile {
    public:
        File(MemoryStorage& s, std::shared_ptr<Bytes> b, bool writable) : s_(s), b_(std::move(b)), w_(writable) {}
        int ReadAt(int64_t offset, void* data, int length) override {
            if (offset < 0 || length < 0) return -1;
            if (offset >= static_cast<int64_t>(b_->size())) return 0;
            const int n = static_cast<int>(std::min<int64_t>(length, static_cast<int64_t>(b_->size()) - offset));
            std::memcpy(data, b_->data() + offset, static_cast<size_t>(n));
            return n;
        }
        int WriteAt(int64_t offset, const void* data, int length) override {
            if (!w_ || offset < 0 || length < 0) return -1;
            int n = length;
            if (s_.writeBudget >= 0) {
                if (s_.writeBudget == 0) return -1;
                n = static_cast<int>(std::min<int64_t>(n, s_.writeBudget));
                s_.writeBudget -= n;
            }
            if (static_cast<int64_t>(b_->size()) < offset + n) b_->resize(static_cast<size_t>(offset + n), 0);
            std::memcpy(b_->data() + offset, data, static_cast<size_t>(n));
            s_.written += n;
            return n;
        }
        int64_t Size() override { return static_cast<int64_t>(b_->size()); }

    private:
        MemoryStorage& s_;
        std::shared_ptr<Bytes> b_;
        bool w_;
    };
    std::mt19937 rng_{7};
};

#ifdef _WIN32
using TestCipher = kr::journal::CipherBoxCipher;
#else
// Natively there is no CipherBox: a keyed block transform that, like it, works on whole 8-byte blocks and
// needs the same key to undo.
class TestCipher : public kr::journal::JournalCipher {
public:
    bool Encrypt(const char* key, char* data, int length) override { return Apply(key, data, length, true); }
    bool Decrypt(const char* key, char* data, int length) override { return Apply(key, data, length, false); }

private:
    static bool Apply(const char* key, char* data, int length, bool forward) {
        if (length <= 0 || length % 8 != 0) return false;
        for (int b = 0; b < length; b += 8) {
            for (int j = 0; j < 8; ++j) {
                const unsigned char k = static_cast<unsigned char>(key[j] ^ (key[8 + j] * 3) ^ (key[16 + j] * 7) ^ 0x5A);
                unsigned char& c = reinterpret_cast<unsigned char&>(data[b + j]);
                c = forward ? static_cast<unsigned char>((c ^ k) + j * 29) : static_cast<unsigned char>((c - j * 29) ^ k);
            }
        }
        return true;
    }
};
#endif

// One journal entry as the writer hands it: the entry head and the request (frame head and record).
struct Request {
    CTradeJournalInfo info;
    Bytes request;
    int FunctionNo() const { return reinterpret_cast<const KR_struTradeFrameHead*>(request.data())->nFunNo; }
    char* Data() { return request.data(); }
};

template <size_t N>
void Text(char (&field)[N], const std::string& s) {
    std::memset(field, 0, N);
    std::memcpy(field, s.data(), std::min(s.size(), N - 1));
}

// Passwords the masking must keep out of every file.
constexpr const char* kLoginPassword = "Lg7#pass318";
constexpr const char* kBankPassword = "Bk5&pin2290";
constexpr const char* kFundPassword = "Fd9@code771";

// Realistic requests: option and stock orders and cancels, order queries, logins and bank transfers.
// Orders repeat most fields of the one before and change price, quantity and batch number.
class RequestMaker {
public:
    explicit RequestMaker(uint32_t seed) : rng_(seed) {}

    Request Make(int functionNo, int i) {
        // The credit and option logins (no row of the table) carry the stock login's record.
        const bool login = functionNo == 120100 || functionNo == 140100;
        const int size = kr::journal::FuncReqSize(functionNo) > 0 ? kr::journal::FuncReqSize(functionNo)
                         : login                                   ? static_cast<int>(sizeof(CKRStockReqFun0100))
                                                                   : 16;
        Bytes record(static_cast<size_t>(size), 0);
        char* r = record.data();
        if (size >= 220) {
            std::memcpy(r, "880012345678", 12);  // the account block
            std::memcpy(r + 40, "0001", 4);
        }
        const std::string batch = "B" + std::to_string(100000 + i);
        const std::string code = "100005" + std::to_string(70 + (rng_() % 9));
        switch (functionNo) {
            case 140200: {
                auto* o = reinterpret_cast<CKROptionReqFun0200*>(r);
                o->nMarket = 1;
                Text(o->szHolderAccount, "A123456789");
                Text(o->szSeat, "43211");
                Text(o->szContractCode, code);
                Text(o->szBatchNo, batch);
                o->nTradeType = 1 + static_cast<int>(rng_() % 2);
                o->cOpenClose = 'O';
                o->cCovered = '0';
                o->nPriceType = 0;
                o->llQuantity = 1 + rng_() % 50;
                o->llPrice = 1800 + rng_() % 200;
                break;
            }
            case 140201: {
                auto* c = reinterpret_cast<CKROptionReqFun0201*>(r);
                c->nMarket = 1;
                Text(c->szHolderAccount, "A123456789");
                Text(c->szContractCode, code);
                Text(c->szOrderNo, std::to_string(7000 + i));
                Text(c->szBatchNo, batch);
                c->nOrderDate = 20261213;
                c->nOrderTime = 93000000 + i * 1000;
                c->llQuantity = 10;
                c->llPrice = 1850;
                break;
            }
            case 110200: {
                auto* o = reinterpret_cast<CKRStockReqFun0200*>(r);
                o->nMarket = 0;
                Text(o->szHolderAccount, "0123456789");
                Text(o->szSecCode, "510050");
                Text(o->szBatchNo, batch);
                o->nTradeType = 1;
                o->llQuantity = 100 * (1 + rng_() % 9);
                o->llPrice = 27000 + rng_() % 500;
                break;
            }
            case 140303: {
                auto* q = reinterpret_cast<CKROptionReqFun0303*>(r);
                q->nQueryMode = 1;
                q->nMarket = 1;
                Text(q->szHolderAccount, "A123456789");
                q->cDirection = '1';
                q->nRowCount = 100;
                break;
            }
            case 110100:
            case 120100:
            case 140100: {
                auto* l = reinterpret_cast<CKRStockReqFun0100*>(r);
                l->cLoginType = '0';
                l->nMarket = 1;
                Text(l->szBranch, "0101");
                Text(l->szAccount, "880012345678");
                Text(l->szPassword, kLoginPassword);
                break;
            }
            case 130100: {
                auto* l = reinterpret_cast<CKRFutureReqFun0100*>(r);
                l->cLoginType = '0';
                l->nMarket = 2;
                Text(l->szBranchOffice, "0202");
                Text(l->szAccount, "660012345678");
                Text(l->szPassword, kLoginPassword);
                break;
            }
            case 140402: {
                auto* b = reinterpret_cast<CKROptionReqFun0402*>(r);
                Text(b->szBankCode, "ICBC");
                Text(b->szBankAccount, "6222020200112233");
                b->cCurrency = '0';
                b->nBankType = 1;
                b->nInitDirection = 1;
                b->nOperationType = 2;
                Text(b->szBankPassword, kBankPassword);
                Text(b->szFundPassword, kFundPassword);
                b->dTransferAmount = 5000.25;
                break;
            }
            default:
                for (int k = 220; k < size; ++k) r[k] = static_cast<char>('a' + (rng_() % 26));
                break;
        }
        Request q;
        std::memset(&q.info, 0, sizeof q.info);
        q.info.nHeadSize = sizeof q.info;
        q.info.nTime1 = 93000 + i % 3000;
        q.info.nTime2 = q.info.nTime1;
        q.info.nTime3 = q.info.nTime1 + static_cast<int>(rng_() % 2);
        q.info.nTime4 = q.info.nTime3;
        q.info.nTime5 = q.info.nTime4;
        q.info.nNumber1 = i;
        Text(q.info.szText, "trade");
        q.info.nSetCount = 1;
        KR_struTradeFrameHead h;
        std::memset(&h, 0, sizeof h);
        h.nHeadSize = sizeof h;
        h.nReqId = 1000 + i;
        h.nDate = 20261213;
        h.nTime = 93000000 + i;
        std::memcpy(h.szMac, "00163E0A1B2C", 12);
        h.nFunNo = functionNo;
        h.nRecCount = 1;
        h.nRecSize = size;
        q.request.resize(sizeof h + record.size());
        std::memcpy(q.request.data(), &h, sizeof h);
        std::memcpy(q.request.data() + sizeof h, record.data(), record.size());
        return q;
    }

    // A mixed stream: mostly orders and cancels, some queries and the odd login or transfer.
    Request Next(int i) {
        static const int kMix[] = {140200, 140200, 140200, 140201, 110200, 140303, 140200, 140201, 110303, 999998};
        return Make(kMix[rng_() % (sizeof kMix / sizeof kMix[0])], i);
    }

private:
    std::mt19937 rng_;
};

// The entry as a reader must give it back: both heads as written and the record as the codec carries it
// (the codec keeps the fields of each layout; the request's own copy goes through one coding on its own).
inline Bytes Expected(const Request& q) {
    KR_struTradeFrameHead h;
    std::memcpy(&h, q.request.data(), sizeof h);
    Bytes rec(q.request.begin() + sizeof h, q.request.end());
    rec.resize(std::max<size_t>(rec.size(), 1024), 0);
    kr::journal::MaskPasswords(h.nFunNo, rec.data(), h.nRecSize);
    Bytes coded(static_cast<size_t>(h.nRecSize) + 2048, 0);
    int n = 0, word = 0;
    TradeJournal_Data_Compress(coded.data(), &n, h.nFunNo, rec.data(), nullptr, &word);
    Bytes out(sizeof q.info + sizeof h + static_cast<size_t>(h.nRecSize), 0);
    std::memcpy(out.data(), &q.info, sizeof q.info);
    std::memcpy(out.data() + sizeof q.info, &h, sizeof h);
    char* o = out.data() + sizeof q.info + sizeof h;
    const char* in = coded.data();
    int produced = 0, word2 = 0;
    TradeJournal_Data_Decompress(&o, &produced, &h, &in, nullptr, &word2, n, h.nRecSize);
    return out;
}

// The entry data of a journal file in the clear: whole blocks up to the aligned position decrypted with the
// key its head carries (encrypted files), the tail as it is.
inline Bytes PlainData(const Bytes& file, kr::journal::JournalCipher& cipher) {
    KR_struJournalFileHead h;
    std::memcpy(&h, file.data(), sizeof h);
    Bytes data(file.begin() + 1024, file.end());
    if (h.nEncrypt == 1) {
        const int whole = h.nCompressed == 1 ? h.nAlignedPos : static_cast<int>(data.size()) & ~7;
        if (whole > 0) cipher.Decrypt(h.szKey, data.data(), whole);
    }
    return data;
}

inline bool Contains(const Bytes& hay, const std::string& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

}  // namespace jkit

namespace jkit {

// Decodes count entries of plain compressed entry data held in memory with the codec alone: the reference
// reader the journal's own reader is measured against. Returns the entries decoded.
inline int DecodeInMemory(const Bytes& data, int count, int entrySize) {
    Bytes entry(static_cast<size_t>(entrySize), 0);
    CTradeJournalInfo prevInfo;
    KR_struTradeFrameHead prevFrame;
    bool havePrev = false;
    int words[2] = {0, 0};
    std::map<int, std::pair<Bytes, int>> last;
    const char* p = data.data();
    const char* end = data.data() + data.size();
    for (int i = 0; i < count; ++i) {
        char* out = entry.data();
        int produced = 0;
        void* prev[2] = {havePrev ? &prevInfo : nullptr, havePrev ? &prevFrame : nullptr};
        if (TradeJournal_Head_Decompress(&out, &produced, &p, prev, words, static_cast<int>(end - p), entrySize) != 0)
            return i;
        const int heads = produced;
        std::memcpy(&prevInfo, entry.data(), sizeof prevInfo);
        std::memcpy(&prevFrame, entry.data() + sizeof prevInfo, sizeof prevFrame);
        havePrev = true;
        auto& l = last[prevFrame.nFunNo];
        if (l.first.empty()) l.first.assign(static_cast<size_t>(entrySize), 0);
        if (TradeJournal_Data_Decompress(&out, &produced, &prevFrame, &p, l.first.data(), &l.second,
                                         static_cast<int>(end - p), entrySize - heads) != 0)
            return i;
        std::memcpy(l.first.data(), entry.data() + heads, static_cast<size_t>(produced));
    }
    return count;
}

}  // namespace jkit
