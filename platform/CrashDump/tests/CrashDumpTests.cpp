#include "CrashDump.h"

#include <dbghelp.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Build(const char* path, const KR_CrashDumpTime& t, int size = 512, const char* suffix = nullptr) {
    std::vector<char> out(static_cast<size_t>(size), 'x');
    const int n = KR_BuildCrashDumpPath(path, t, out.data(), size, suffix);
    if (n < 0) return "<too small>";
    EXPECT_EQ(static_cast<size_t>(n), strlen(out.data()));
    return std::string(out.data());
}

const KR_CrashDumpTime kNoon = {2026, 12, 12, 6, 11, 21};

}  // namespace

TEST(CrashDumpName, BuiltFromTheLoweredPathAndTheLocalTime) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\Apps\\client.exe", "c:\\apps\\client20261212061121.dmp"},
        {"C:\\APPS\\CLIENT.EXE", "c:\\apps\\client20261212061121.dmp"},
        {"c:\\a\\plugin.dll.exe", "c:\\a\\plugin20261212061121.dmp20261212061121.dmp"},
        // Folder names are lowered but never rewritten.
        {"D:\\Tools.exe\\Lib.dll\\Quorvane.exe", "d:\\tools.exe\\lib.dll\\quorvane20261212061121.dmp"},
        // Neither ending: the dump never takes the executable's own name.
        {"c:\\bin\\client", "c:\\bin\\client20261212061121.dmp"},
        // GBK second bytes that look like 'A'..'Z' or '\\' stay as they are.
        {"c:\\\xC6\xDA\xC8\xA8\\\xB2\x5C\\X.exe", "c:\\\xC6\xDA\xC8\xA8\\\xB2\x5C\\x20261212061121.dmp"},
        {"c:\\\x81\x41\\A.EXE", "c:\\\x81\x41\\a20261212061121.dmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Build(c.path, kNoon)) << c.path;
}

TEST(CrashDumpName, ASuffixGoesBetweenTheTimeAndTheEnding) {
    EXPECT_EQ("c:\\apps\\quorvane20261212061121_TradeQuery.dmp",
              Build("C:\\Apps\\Quorvane.exe", kNoon, 512, "_TradeQuery"));
    EXPECT_EQ("c:\\bin\\client20261212061121_TradeQuery.dmp", Build("c:\\bin\\client", kNoon, 512, "_TradeQuery"));
    EXPECT_EQ("c:\\client20261212061121.dmp", Build("c:\\client.exe", kNoon, 512, ""));
    EXPECT_EQ("<too small>", Build("c:\\client.exe", kNoon, 512, "_ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
    const std::string exact = "c:\\client20261212061121_TradeQuery.dmp";
    EXPECT_EQ("<too small>", Build("c:\\client.exe", kNoon, static_cast<int>(exact.size()), "_TradeQuery"));
}

TEST(CrashDumpName, UnknownTimePartsAndSmallBuffers) {
    const KR_CrashDumpTime unknown = {0, 0, 0, -1, -1, -1};
    EXPECT_EQ("c:\\p00000000-1-1-1.dmp", Build("c:\\p.exe", unknown));
    EXPECT_EQ("<too small>", Build("c:\\apps\\client.exe", kNoon, 20));
    const std::string exact = "c:\\client20261212061121.dmp";
    EXPECT_EQ(exact, Build("c:\\client.exe", kNoon, static_cast<int>(exact.size()) + 1));
    EXPECT_EQ("<too small>", Build("c:\\client.exe", kNoon, static_cast<int>(exact.size())));
}

namespace {

// The writer of the second child: notes each call in the file named after "--crash-in-writer " and crashes
// as a dump writer meeting a damaged process would.
void CrashingWriter(const char*, EXCEPTION_POINTERS*) {
    const char* arg = strstr(GetCommandLineA(), "--crash-in-writer ");
    if (arg != nullptr) {
        FILE* f = fopen(arg + strlen("--crash-in-writer "), "ab");
        if (f != nullptr) {
            fputs("write\n", f);
            fclose(f);
        }
    }
    volatile int* nowhere = nullptr;
    *nowhere = 2;
}

// The children: install the filter (the second with the crashing writer) and crash before the tests run.
const bool kIsChild = [] {
    const char* cmd = GetCommandLineA();
    const bool plain = strstr(cmd, "--crash-child") != nullptr;
    const bool inWriter = strstr(cmd, "--crash-in-writer ") != nullptr;
    if (!plain && !inWriter) return false;
    KR_InstallCrashDumpFilter();
    if (inWriter) KR_SetCrashDumpWriter(CrashingWriter);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return true;
}();

std::string SelfPath() {
    char self[MAX_PATH] = {};
    EXPECT_GT(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    return self;
}

// Runs this program with the arguments; its exit code, or -1 when it has not ended within a minute.
long RunChild(const std::string& args) {
    std::string cmd = "\"" + SelfPath() + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -2;
    long result = -1;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        result = static_cast<long>(code);
    } else {
        TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}

std::vector<std::string> DumpsBeside(const std::string& folder, const std::string& stem) {
    std::vector<std::string> found;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + stem + "*.dmp").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
        found.push_back(folder + fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return found;
}

// What a dump file holds, read back through DbgHelp.
struct DumpContents {
    bool read = false;
    DWORD exceptionCode = 0;
    DWORD exceptionThread = 0;
    size_t threads = 0;
    bool crashedThreadHasStackAndContext = false;
    std::vector<std::string> modules;  // file names, lowered
    ULONG memoryRanges = 0;
};

DumpContents ReadDump(const std::string& path) {
    DumpContents c;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return c;
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    void* base = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    void* stream = nullptr;
    ULONG size = 0;
    if (base != nullptr && MiniDumpReadDumpStream(base, ExceptionStream, nullptr, &stream, &size)) {
        const auto* e = static_cast<const MINIDUMP_EXCEPTION_STREAM*>(stream);
        c.exceptionCode = e->ExceptionRecord.ExceptionCode;
        c.exceptionThread = e->ThreadId;
        if (MiniDumpReadDumpStream(base, ThreadListStream, nullptr, &stream, &size)) {
            const auto* list = static_cast<const MINIDUMP_THREAD_LIST*>(stream);
            c.threads = list->NumberOfThreads;
            for (ULONG i = 0; i < list->NumberOfThreads; ++i) {
                const MINIDUMP_THREAD& t = list->Threads[i];
                if (t.ThreadId == c.exceptionThread && t.Stack.Memory.DataSize > 0 && t.ThreadContext.DataSize > 0)
                    c.crashedThreadHasStackAndContext = true;
            }
        }
        if (MiniDumpReadDumpStream(base, ModuleListStream, nullptr, &stream, &size)) {
            const auto* list = static_cast<const MINIDUMP_MODULE_LIST*>(stream);
            for (ULONG i = 0; i < list->NumberOfModules; ++i) {
                const auto* name = reinterpret_cast<const MINIDUMP_STRING*>(static_cast<const char*>(base) +
                                                                           list->Modules[i].ModuleNameRva);
                std::string narrow;
                for (ULONG k = 0; k < name->Length / sizeof(WCHAR); ++k)
                    narrow += static_cast<char>(tolower(name->Buffer[k] < 128 ? name->Buffer[k] : '?'));
                c.modules.push_back(narrow.substr(narrow.find_last_of("\\/") + 1));
            }
        }
        if (MiniDumpReadDumpStream(base, MemoryListStream, nullptr, &stream, &size))
            c.memoryRanges = static_cast<const MINIDUMP_MEMORY_LIST*>(stream)->NumberOfMemoryRanges;
        c.read = true;
    }
    if (base != nullptr) UnmapViewOfFile(base);
    if (mapping != nullptr) CloseHandle(mapping);
    CloseHandle(file);
    return c;
}

}  // namespace

TEST(CrashDumpFilter, ACrashingChildLeavesADumpBesideItsExecutable) {
    ASSERT_FALSE(kIsChild);
    const std::string path = SelfPath();
    const size_t slash = path.find_last_of("\\/");
    const std::string folder = path.substr(0, slash + 1);
    std::string stem = path.substr(slash + 1);
    stem = stem.substr(0, stem.rfind('.'));
    for (char& c : stem) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (const std::string& old : DumpsBeside(folder, stem)) DeleteFileA(old.c_str());

    const long code = RunChild("--crash-child");
    ASSERT_NE(-2, code) << "started";
    ASSERT_NE(-1, code) << "ended within a minute";
    EXPECT_NE(0, code);

    const std::vector<std::string> dumps = DumpsBeside(folder, stem);
    ASSERT_EQ(1u, dumps.size());
    WIN32_FILE_ATTRIBUTE_DATA info;
    ASSERT_TRUE(GetFileAttributesExA(dumps[0].c_str(), GetFileExInfoStandard, &info));
    EXPECT_GT(info.nFileSizeLow, 1000u);
    const std::string name = dumps[0].substr(folder.size());
    EXPECT_EQ(stem.size() + 18, name.size()) << name;  // YYYYMMDDhhmmss.dmp

    // The fault, the thread it struck with its registers and stack, and the modules. The memory is the threads'
    // stacks and the code around where each stands, never a copy of every function's unwind data: gathering that
    // costs one read per function of every module (tens of thousands in the client) and kept a crashed process
    // alive past a minute on a busy machine.
    const DumpContents c = ReadDump(dumps[0]);
    ASSERT_TRUE(c.read);
    EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), c.exceptionCode);
    EXPECT_TRUE(c.crashedThreadHasStackAndContext);
    EXPECT_NE(c.modules.end(), std::find(c.modules.begin(), c.modules.end(), stem + ".exe"));
    EXPECT_NE(c.modules.end(), std::find(c.modules.begin(), c.modules.end(), "kernel32.dll"));
    EXPECT_GE(c.memoryRanges, 1u);
    EXPECT_LE(c.memoryRanges, 2 * c.threads);
    for (const std::string& d : dumps) DeleteFileA(d.c_str());
}

// A fault while the dump is written reaches the filter again: the process ends at once, the writer called once,
// rather than the filter calling itself until the process hangs.
TEST(CrashDumpFilter, AFaultWhileWritingEndsTheProcess) {
    ASSERT_FALSE(kIsChild);
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    // Named after this process: copies of this program run side by side must not share it.
    const std::string marker =
        std::string(temp) + "kr_crash_in_writer_" + std::to_string(GetCurrentProcessId()) + ".txt";
    DeleteFileA(marker.c_str());
    const long code = RunChild("--crash-in-writer " + marker);
    ASSERT_NE(-2, code) << "started";
    ASSERT_NE(-1, code) << "ended within a minute";
    EXPECT_NE(0, code);
    std::string written;
    if (FILE* f = fopen(marker.c_str(), "rb")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) written.append(buf, n);
        fclose(f);
    }
    DeleteFileA(marker.c_str());
    EXPECT_EQ("write\n", written);
}
