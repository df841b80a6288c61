// Collections, files and archives, threads, exceptions, the clock hook and profiles.
#include <gtest/gtest.h>

#include "KrAfxCore.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One array is carried through every step, so each expectation depends on the edits before it; the
// trailing comments track the contents.
TEST(Collections, ArrayInsertRemoveSetSize) {
    CArray<int> a;
    for (int i = 0; i < 5; ++i) a.Add(i);  // 0 1 2 3 4
    a.InsertAt(2, 9, 2);                    // 0 1 9 9 2 3 4
    a.RemoveAt(0);                          // 1 9 9 2 3 4
    // Index 4 plus count 5 reaches past the 6 elements, so the whole call is ignored instead of
    // being cut down to the last two.
    a.RemoveAt(4, 5);                       // out of range: no change
    ASSERT_EQ(6, a.GetSize());
    EXPECT_EQ(9, a[1]);
    EXPECT_EQ(4, a.GetAt(5));
    a.SetAt(0, 7);
    a[5] = 8;
    // The six elements 1 9 9 2 3 4 with the first set to 7 and the last to 8. Comparing through
    // GetData also shows that the elements lie contiguously.
    const int expect[] = {7, 9, 9, 2, 3, 8};
    EXPECT_EQ(0, memcmp(expect, a.GetData(), sizeof(expect)));
    a.SetSize(2);
    EXPECT_EQ(2, a.GetCount());
    // Index 3 held 2 before the shrink to two elements, so reading 0 there proves that growing
    // again resets the slot and does not bring the old value back.
    a.SetSize(4);
    EXPECT_EQ(0, a[3]) << "grown elements are value-initialised";
    // The size is 4 here: inserting at 6 adds slots 4 and 5 as filler and puts the 1 at index 6,
    // which gives size 7.
    a.InsertAt(6, 1);  // past the end: grows
    EXPECT_EQ(7, a.GetSize());
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(nullptr, a.GetData());

    struct Rec {
        int id;
        CString name;
    };
    CArray<Rec> recs;
    recs.Add(Rec{1, "一"});
    recs.Add(Rec{2, "二"});
    EXPECT_STREQ("二", recs[1].name);

    CStringArray sa;
    sa.Add("x");
    sa.Add(CString("中"));
    sa.InsertAt(0, "first");
    EXPECT_STREQ("first", sa[0]);
    EXPECT_STREQ("中", sa.GetAt(2));
    CPtrArray pa;
    int v = 3;
    pa.Add(&v);
    EXPECT_EQ(&v, pa[0]);
}

// The list holds addresses, not ints, so Find and the expectations compare pointers.
TEST(Collections, PtrListPositions) {
    // The 10 is not a starting length: the count is 4 after four insertions.
    CPtrList list(10);
    int a = 1, b = 2, c = 3, d = 4;
    list.AddTail(&b);
    list.AddTail(&c);
    list.AddHead(&a);
    POSITION pc = list.Find(&c);
    ASSERT_NE(nullptr, pc);
    list.InsertAfter(pc, &d);  // a b c d
    EXPECT_EQ(4, list.GetCount());
    std::vector<int> seen;
    // GetNext returns the element at p and moves p on. It becomes null after the tail, which ends
    // the loop, so the for statement has no step of its own.
    for (POSITION p = list.GetHeadPosition(); p;) seen.push_back(*(int*)list.GetNext(p));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), seen);
    list.RemoveAt(list.Find(&b));
    EXPECT_EQ(&a, list.RemoveHead());
    EXPECT_EQ(&c, list.GetHead());
    EXPECT_EQ(&d, list.GetTail());
    EXPECT_EQ(nullptr, list.Find(&a));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(nullptr, list.GetHeadPosition());
}

TEST(Collections, OrderedMapByBytes) {
    // The order is that of unsigned bytes: 'A' is 0x41, 'b' is 0x62, and the first byte of the
    // Chinese character is above 0x7F. Compared as signed chars, that key would come first.
    std::map<CString, int, CStringByteLess> m;
    m["b"] = 2;
    m["中"] = 3;
    m["A"] = 1;
    std::vector<CString> keys;
    for (auto& kv : m) keys.push_back(kv.first);
    ASSERT_EQ(3u, keys.size());
    EXPECT_STREQ("A", keys[0]);
    EXPECT_STREQ("b", keys[1]);
    EXPECT_STREQ("中", keys[2]);
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        // GetTempPathA returns a path ending in a backslash, so the format adds none. The process
        // id keeps test programs running at the same time off each other's file.
        path_.Format("%skrafx_file_%lu.bin", dir, GetCurrentProcessId());
        DeleteFileA(path_);
    }
    // Runs after the test body's locals are destroyed, so no CFile object of the test is left when
    // the file is deleted.
    void TearDown() override { DeleteFileA(path_); }
    CString path_;
};

// One file passes through all the phases, each relying on what the last one left: ten digits, cut
// to "0123", extended to "0123xy", then emptied.
TEST_F(FileTest, CreateWriteSeekTruncateReopen) {
    CFile f;
    ASSERT_TRUE(f.Open(path_, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary));
    f.Write("0123456789", 10);
    EXPECT_EQ(10u, f.GetLength());
    f.Seek(2, CFile::begin);
    // Zero-filled and longer than the three bytes read, so the result is a terminated string for
    // the comparison.
    char buf[8] = {};
    EXPECT_EQ(3u, f.Read(buf, 3));
    EXPECT_STREQ("234", buf);
    EXPECT_EQ(10u, f.SeekToEnd());
    // The position was 10 after SeekToEnd; cutting the file to 4 bytes also leaves the position at
    // the new end.
    f.SetLength(4);
    EXPECT_EQ(4u, f.GetLength());
    EXPECT_EQ(4u, f.GetPosition());

    // shareDenyWrite: a second writer is refused, a reader is let in.
    CFile other;
    CFileException err;
    EXPECT_FALSE(other.Open(path_, CFile::modeWrite | CFile::shareDenyNone, &err));
    EXPECT_EQ(CFileException::sharingViolation, err.m_cause);
    // The reader has to share writing, because f already holds the file open for writing; a
    // stricter share mode would conflict with that handle.
    EXPECT_TRUE(other.Open(path_, CFile::modeRead | CFile::shareDenyNone));
    other.Close();
    f.Flush();
    f.Close();

    // modeNoTruncate keeps what is there.
    ASSERT_TRUE(f.Open(path_, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    EXPECT_EQ(4u, f.GetLength());
    f.SeekToEnd();
    f.Write("xy", 2);
    f.Close();
    ASSERT_TRUE(f.Open(path_, CFile::modeRead));
    memset(buf, 0, sizeof(buf));
    // Asks for 8 bytes and gets the 6 that exist: a short read is reported by the count and is not
    // an error. The memset above supplies the terminator.
    EXPECT_EQ(6u, f.Read(buf, sizeof(buf)));
    EXPECT_STREQ("0123xy", buf);
    EXPECT_EQ(0u, f.Read(buf, 1)) << "end of file reads nothing";
    f.Close();
    // modeCreate alone truncates.
    ASSERT_TRUE(f.Open(path_, CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(0u, f.GetLength());
}

// SetUp has deleted the path, so both openings fail. Open reports it by returning FALSE and
// filling err, while the constructor can only throw.
TEST_F(FileTest, MissingFileAndThrowingConstructor) {
    CFile f;
    CFileException err;
    EXPECT_FALSE(f.Open(path_, CFile::modeRead, &err));
    EXPECT_EQ(CFileException::fileNotFound, err.m_cause);
    bool caught = false;
    try {
        CFile g(path_, CFile::modeRead);
    } catch (CException* e) {
        caught = true;
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
        EXPECT_FALSE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
        char msg[256];
        EXPECT_TRUE(e->GetErrorMessage(msg, sizeof(msg)));
        // The exception arrives as a pointer and the catcher owns it, so it is released here,
        // after its last use.
        e->Delete();
    }
    EXPECT_TRUE(caught);
}

TEST_F(FileTest, ArchiveRoundTripAndTruncation) {
    {
        CFile f(path_, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        EXPECT_TRUE(ar.IsStoring());
        // The cast picks the 8-byte overload for -5. The archive stores bare values without type
        // marks, so they must be read back in the same order and with the same types.
        ar << 7 << -1 << (LONGLONG)-5 << 2.5 << CString("列宽");
        ar.Close();
    }
    {
        CFile f(path_, CFile::modeRead);
        // Two ints, a LONGLONG, a double, then the string as a 4-byte length and 4 bytes of text,
        // two per character: 32 bytes in all.
        EXPECT_EQ(4u + 4 + 8 + 8 + 4 + 4, f.GetLength());
        unsigned char head[4];
        f.Read(head, 4);
        EXPECT_EQ(7, head[0]) << "little-endian int32";
        EXPECT_EQ(0, head[3]);
        // Reading the head moved the file on by 4 bytes; without going back, the archive would
        // start at the second value.
        f.SeekToBegin();
        CArchive ar(&f, CArchive::load);
        int a = 0, b = 0;
        LONGLONG c = 0;
        double d = 0;
        CString s;
        ar >> a >> b >> c >> d >> s;
        EXPECT_EQ(7, a);
        EXPECT_EQ(-1, b);
        EXPECT_EQ(-5, c);
        EXPECT_EQ(2.5, d);
        EXPECT_STREQ("列宽", s);
        bool threw = false;
        try {
            // All 32 bytes have been consumed, so one more int has nothing to read and must throw
            // instead of leaving a quietly unchanged.
            ar >> a;
        } catch (CArchiveException* e) {
            threw = e->m_cause == CArchiveException::endOfFile;
            e->Delete();
        }
        EXPECT_TRUE(threw);
    }
    {
        // A stored length beyond the file is refused, not trusted.
        CFile f(path_, CFile::modeCreate | CFile::modeWrite);
        // Positive as a signed int, so a test for negative lengths would not stop it; the file
        // ends right after these 4 bytes.
        int huge = 0x7FFFFFF0;
        f.Write(&huge, 4);
        f.Close();
        CFile r(path_, CFile::modeRead);
        CArchive ar(&r, CArchive::load);
        CString s;
        bool threw = false;
        try {
            ar >> s;
        } catch (CArchiveException* e) {
            threw = true;
            e->Delete();
        }
        EXPECT_TRUE(threw);
    }
}

struct ThreadProbe {
    // Outside the range of Windows thread priorities, so a value the thread never wrote cannot
    // pass for a real one.
    int priority = -100;
    AFX_MODULE_STATE* state = nullptr;
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};

// Runs on the new thread. It fills the probe before setting the event, and its return value
// becomes the thread's exit code.
UINT __cdecl ProbeProc(LPVOID p) {
    ThreadProbe* probe = static_cast<ThreadProbe*>(p);
    probe->priority = GetThreadPriority(GetCurrentThread());
    probe->state = AfxGetModuleState();
    SetEvent(probe->done);
    return 42;
}

TEST(Threads, BeginThreadPriorityAndSuspendedStart) {
    ThreadProbe probe;
    CWinThread* t = AfxBeginThread(ProbeProc, &probe, THREAD_PRIORITY_ABOVE_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, t);
    EXPECT_NE(0u, t->m_nThreadID);
    EXPECT_EQ(THREAD_PRIORITY_ABOVE_NORMAL, t->GetThreadPriority());
    // Must be cleared while the thread is still suspended. Otherwise the object could delete
    // itself when the thread ends, and the handle and the delete below would use freed memory.
    t->m_bAutoDelete = FALSE;
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(probe.done, 50)) << "created suspended";
    t->ResumeThread();
    // Waits for the thread itself, not for the event, so the exit code is final and the probe is
    // completely written.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread, 5000));
    DWORD code = 0;
    GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(42u, code);
    EXPECT_EQ(THREAD_PRIORITY_ABOVE_NORMAL, probe.priority);
    EXPECT_EQ(AfxGetModuleState(), probe.state) << "the thread starts in its creator's module state";
    delete t;
    CloseHandle(probe.done);
}

TEST(Threads, AutoDeleteThreadsRunAndClean) {
    // Many short self-deleting threads; the counter proves each ran once.
    static LONG counter;
    // The counter is static so that a lambda without captures, which converts to a plain function
    // pointer, can reach it. It therefore keeps its value between repeated runs and is reset here.
    counter = 0;
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 100, nullptr);
    struct Arg {
        HANDLE sem;
    } arg{sem};
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(nullptr, AfxBeginThread(
                               [](LPVOID p) -> UINT {
                                   // Counting comes before the release, so once the test has taken
                                   // 20 releases, all 20 increments are visible.
                                   InterlockedIncrement(&counter);
                                   ReleaseSemaphore(static_cast<Arg*>(p)->sem, 1, nullptr);
                                   return 0;
                               },
                               &arg));
    // The thread objects may already be gone, so the test waits on the semaphore and never touches
    // the returned pointers. The waits also keep arg alive until each thread has read it.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(sem, 5000));
    EXPECT_EQ(20, counter);
    CloseHandle(sem);
}

// Two threads add 10000 each. Without the lock, overlapping read-add-write steps could lose
// increments and the sum could fall short of 20000.
TEST(Sync, CriticalSectionGuardsCounter) {
    static CCriticalSection cs;
    static int shared;
    shared = 0;
    auto proc = [](LPVOID) -> UINT {
        for (int i = 0; i < 10000; ++i) {
            cs.Lock();
            ++shared;
            cs.Unlock();
        }
        return 0;
    };
    CWinThread* t1 = AfxBeginThread(proc, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    CWinThread* t2 = AfxBeginThread(proc, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    // Both threads are still suspended, so neither can delete its object before the handles are
    // copied and waited on.
    t1->m_bAutoDelete = t2->m_bAutoDelete = FALSE;
    t1->ResumeThread();
    t2->ResumeThread();
    HANDLE hs[2] = {t1->m_hThread, t2->m_hThread};
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, hs, TRUE, 10000));
    EXPECT_EQ(20000, shared);
    EXPECT_NE(nullptr, (CRITICAL_SECTION*)cs);
    {
        CSingleLock lock(&cs, TRUE);
        EXPECT_TRUE(lock.IsLocked());
    }
    EXPECT_TRUE(TryEnterCriticalSection(&cs.m_sect));
    LeaveCriticalSection(&cs.m_sect);
    delete t1;
    delete t2;
}

TEST(Exceptions, ThrowHelpersAndKinds) {
    struct Case {
        void (*thrower)();
        CRuntimeClass* kind;
    } cases[] = {
        {[] { AfxThrowMemoryException(); }, RUNTIME_CLASS(CMemoryException)},
        {[] { AfxThrowResourceException(); }, RUNTIME_CLASS(CResourceException)},
        {[] { AfxThrowOleException(HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY)); }, RUNTIME_CLASS(COleException)},
    };
    for (const Case& c : cases) {
        // Stays null if the helper returns without throwing, so the comparison below fails in that
        // case too.
        CRuntimeClass* got = nullptr;
        try {
            c.thrower();
        } catch (CException* e) {
            // Compared by the address of the class record, which demands the exact class; IsKindOf
            // would also accept a derived one.
            got = e->GetRuntimeClass();
            EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
            e->Delete();
        }
        EXPECT_EQ(c.kind, got);
    }
    try {
        AfxThrowOleException(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    } catch (COleException* e) {
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), e->m_sc);
        e->Delete();
    }
}

// The clock setting is shared by the whole process, so each replacement is undone with null before
// the test ends.
TEST(Hooks, ClockCanBeFixed) {
    SYSTEMTIME fixed = {};
    fixed.wYear = 2016;
    fixed.wMonth = 2;
    fixed.wDay = 29;
    fixed.wHour = 9;
    fixed.wMinute = 30;
    AfxSetTestNow(&fixed);
    SYSTEMTIME now;
    AfxGetLocalTime(&now);
    EXPECT_EQ(2016, now.wYear);
    EXPECT_EQ(29, now.wDay);
    EXPECT_EQ(30, now.wMinute);
    AfxSetTestNow(nullptr);
    AfxGetLocalTime(&now);
    // Null brings back the real clock; this relies on the machine's date being later than 2016.
    EXPECT_GT(now.wYear, 2016);
    AfxSetClockHook([](SYSTEMTIME* p) {
        memset(p, 0, sizeof(*p));
        p->wYear = 2001;
    });
    AfxGetLocalTime(&now);
    EXPECT_EQ(2001, now.wYear);
    AfxSetClockHook(nullptr);
}

struct ShellCall {
    std::string verb, file;
    int show;
};
// Global because the hook is a plain function pointer and cannot capture a local list.
std::vector<ShellCall> g_shellCalls;

TEST(Hooks, ShellOpenGoesThroughTheHook) {
    g_shellCalls.clear();
    AfxSetShellOpenHook([](LPCSTR verb, LPCSTR file, int show) -> BOOL {
        // A null verb is replaced because a std::string cannot be built from null. The file needs
        // no such guard, since a null file never gets as far as the hook.
        g_shellCalls.push_back({verb ? verb : "", file, show});
        // The answer depends on show, so the TRUE and FALSE results below prove that AfxShellOpen
        // hands back what the hook returned.
        return show == SW_SHOWNORMAL;
    });
    EXPECT_TRUE(AfxShellOpen(nullptr, "open", "https://example.invalid/a", SW_SHOWNORMAL));
    EXPECT_FALSE(AfxShellOpen(nullptr, "open", "notes.txt", SW_HIDE));
    EXPECT_FALSE(AfxShellOpen(nullptr, "open", nullptr, SW_SHOWNORMAL)) << "nothing to open reaches no one";
    // Removed before the ASSERT, which leaves the test on failure and would otherwise leave the
    // hook installed for later tests.
    AfxSetShellOpenHook(nullptr);
    ASSERT_EQ(2u, g_shellCalls.size());
    EXPECT_EQ("open", g_shellCalls[0].verb);
    EXPECT_EQ("https://example.invalid/a", g_shellCalls[0].file);
    EXPECT_EQ(SW_HIDE, g_shellCalls[1].show);
}

TEST(Profile, IniFileAndRegistryRoundTrip) {
    CWinApp app("KrAfxProfileTest");
    EXPECT_EQ(&app, AfxGetApp());
    EXPECT_STREQ("KrAfxProfileTest", AfxGetAppName());
    CString ini = app.GetProfileFilePath();
    EXPECT_NE(-1, ini.Find("\\config\\KrAfxProfileTest.ini"));
    DeleteFileA(ini);

    // Holds a zero byte and bytes above 0x7F, so a store that treated the data as text would cut
    // or change it.
    BYTE blob[] = {0x00, 0xFF, 0x12, 0xA5};
    // Pass 0 uses the INI file, pass 1 the registry. The defaults must come back at the start of
    // the second pass too, so values from the first must not show through.
    for (int useRegistry = 0; useRegistry < 2; ++useRegistry) {
        if (useRegistry) app.SetRegistryKey("KrAfxTests");
        EXPECT_STREQ("缺省", app.GetProfileString("节", "名", "缺省"));
        EXPECT_EQ(17u, app.GetProfileInt("节", "数", 17));
        EXPECT_TRUE(app.WriteProfileString("节", "名", "值"));
        EXPECT_TRUE(app.WriteProfileInt("节", "数", -3));
        EXPECT_TRUE(app.WriteProfileBinary("节", "块", blob, sizeof(blob)));
        EXPECT_STREQ("值", app.GetProfileString("节", "名"));
        // GetProfileInt returns an unsigned value, so -3 comes back as a large number until it is
        // cast.
        EXPECT_EQ(-3, (int)app.GetProfileInt("节", "数", 0));
        LPBYTE data = nullptr;
        UINT n = 0;
        ASSERT_TRUE(app.GetProfileBinary("节", "块", &data, &n));
        ASSERT_EQ(sizeof(blob), n);
        EXPECT_EQ(0, memcmp(blob, data, n));
        // GetProfileBinary allocates the buffer and the caller must free it with delete[].
        delete[] data;
        // Also prepares the next run: the INI file is deleted at the end, but the registry values
        // go only through this call, and leftovers would defeat the checks for defaults.
        EXPECT_TRUE(app.WriteProfileString("节", nullptr, nullptr));  // drop the section
        EXPECT_STREQ("", app.GetProfileString("节", "名"));
    }
    DeleteFileA(ini);
}

}  // namespace
