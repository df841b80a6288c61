// Writing and reading 100,000 realistic entries (orders, cancels, queries) through the journal core on a
// real file, unencrypted, beside the baselines: the same compressed entries written with one sequential
// write each, and decoded from memory with the codec alone. Also 10,000 entries, for the growth.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "JournalTestKit.h"

namespace {

// Compares the journal core with two baselines on real POSIX files. PosixFile and PosixStorage put
// pread, pwrite and open behind the journal's storage interfaces, so JournalCore runs unchanged.
// Requests builds the input, and Entries writes it once through a JournalCore and cuts the
// resulting file into the compressed entries that the baselines write or decode. That preparation
// stays outside the timed loops. Each benchmark counts iterations times entries as its items, so
// the rates can be set side by side, and removes its temporary file at the end.
class PosixFile : public kr::journal::JournalFile {
public:
    // Takes ownership of fd: the destructor closes it, so the caller must not.
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { close(fd_); }
    int ReadAt(int64_t offset, void* data, int length) override {
        return static_cast<int>(pread(fd_, data, static_cast<size_t>(length), offset));
    }
    int WriteAt(int64_t offset, const void* data, int length) override {
        return static_cast<int>(pwrite(fd_, data, static_cast<size_t>(length), offset));
    }
    // Moves the descriptor's own offset, which does no harm here because pread and pwrite take
    // explicit offsets.
    int64_t Size() override { return lseek(fd_, 0, SEEK_END); }

private:
    int fd_;
};

class PosixStorage : public kr::journal::JournalStorage {
public:
    std::unique_ptr<kr::journal::JournalFile> Open(const std::string& path, kr::journal::OpenKind kind) override {
        // kRead keeps these flags, so a missing file fails to open. Only kCreate truncates; kWrite
        // leaves existing bytes in place.
        int flags = O_RDONLY;
        if (kind == kr::journal::OpenKind::kWrite) flags = O_WRONLY | O_CREAT;
        if (kind == kr::journal::OpenKind::kCreate) flags = O_RDWR | O_CREAT | O_TRUNC;
        const int fd = open(path.c_str(), flags, 0644);
        if (fd < 0) return nullptr;
        return std::unique_ptr<kr::journal::JournalFile>(new PosixFile(fd));
    }
    bool Random(unsigned char* data, int length) override {
        // A fixed pattern (11, 48, 85, ...). The benchmarks open their journals with encrypt 0 and
        // never convert one, so no key is drawn from it.
        for (int i = 0; i < length; ++i) data[i] = static_cast<unsigned char>(i * 37 + 11);
        return true;
    }
};

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    // The process id at the end keeps runs that overlap from sharing a file.
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name + std::to_string(getpid());
}

std::vector<jkit::Request> Requests(int n) {
    jkit::RequestMaker m(21);
    std::vector<jkit::Request> reqs;
    reqs.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) reqs.push_back(m.Next(i));
    return reqs;
}

// Writes the journal once and returns its compressed entries, one by one.
std::vector<jkit::Bytes> Entries(const std::vector<jkit::Request>& reqs, const std::string& path) {
    PosixStorage storage;
    jkit::TestCipher cipher;
    kr::journal::JournalCore w(storage, cipher);
    w.Open(2, path.c_str(), 1, 0, nullptr, nullptr, 0, 0, 0);
    std::vector<jkit::Bytes> out;
    jkit::Bytes file;
    int32_t last = 0;
    std::vector<int32_t> ends;
    for (const jkit::Request& q : reqs) {
        jkit::Request c = q;
        w.WriteRecord(&c.info, c.Data());
        // Entries carry no length prefix, so the write position after each one is the only record
        // of where it ends. It must be taken before Close, which zeroes the head.
        ends.push_back(w.Head().nWritePos);
    }
    w.Close();
    auto f = storage.Open(path, kr::journal::OpenKind::kRead);
    file.resize(static_cast<size_t>(f->Size()));
    f->ReadAt(0, file.data(), static_cast<int>(file.size()));
    for (int32_t end : ends) {
        // Positions count from the end of the 1024-byte head. With ends 40 and 65 the entries are
        // file bytes 1024 to 1063 and 1064 to 1088.
        out.emplace_back(file.begin() + 1024 + last, file.begin() + 1024 + end);
        last = end;
    }
    return out;
}

void JournalWrite(benchmark::State& state) {
    const auto reqs = Requests(static_cast<int>(state.range(0)));
    const std::string path = TempPath("journal-write");
    PosixStorage storage;
    jkit::TestCipher cipher;
    for (auto _ : state) {
        kr::journal::JournalCore w(storage, cipher);
        // Mode 2 empties the file and the core is new, so each iteration starts with no previous
        // entry for the codec to build on.
        w.Open(2, path.c_str(), 1, 0, nullptr, nullptr, 0, 0, 0);
        for (const jkit::Request& q : reqs) {
            jkit::Request& c = const_cast<jkit::Request&>(q);
            // One call makes three file writes (recovery record, data, counters), against the
            // single write per entry in BaselineWrite.
            if (w.WriteRecord(&c.info, c.Data()) != 0) state.SkipWithError("write failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}

void BaselineWrite(benchmark::State& state) {
    const std::string path = TempPath("journal-base");
    const auto entries = Entries(Requests(static_cast<int>(state.range(0))), path);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (const jkit::Bytes& e : entries)
            if (write(fd, e.data(), e.size()) != static_cast<ssize_t>(e.size())) state.SkipWithError("write failed");
        close(fd);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}

void JournalRead(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = TempPath("journal-read");
    // Called for the file it leaves at path; the returned entries are dropped.
    Entries(Requests(n), path);
    PosixStorage storage;
    jkit::TestCipher cipher;
    for (auto _ : state) {
        kr::journal::JournalCore r(storage, cipher);
        r.Open(0, path.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0);
        // Null makes the first GetNextRecord allocate the buffer; later calls reuse it, so one
        // delete[] per pass is enough.
        char* entry = nullptr;
        for (int i = 0; i < n; ++i)
            if (r.GetNextRecord(entry) != 0) state.SkipWithError("read failed");
        delete[] entry;
    }
    state.SetItemsProcessed(state.iterations() * n);
    std::remove(path.c_str());
}

void BaselineDecode(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = TempPath("journal-decode");
    const auto entries = Entries(Requests(n), path);
    jkit::Bytes data;
    // Joins the entries back to back, as they lie in the file behind the head.
    for (const jkit::Bytes& e : entries) data.insert(data.end(), e.begin(), e.end());
    for (auto _ : state)
        if (jkit::DecodeInMemory(data, n, 1024) != n) state.SkipWithError("decode failed");
    state.SetItemsProcessed(state.iterations() * n);
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(JournalWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(JournalRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineDecode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
