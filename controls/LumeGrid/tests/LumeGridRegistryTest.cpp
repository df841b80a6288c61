// Registry arrays through CLMGRegistrySP under the test program's own registry key.
#include <gtest/gtest.h>

#include "LumeGrid.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Has to match the name given to SetRegistryKey in SetUp, since the cleanup deletes by this path.
const char* const kRoot = "Software\\KR_LMG_TEST";

class LumeGridRegistryTest : public ::testing::Test {
protected:
    std::unique_ptr<CWinApp> app;
    void SetUp() override {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
        // MFC expects one application object at a time, so each test makes its own and TearDown
        // drops it before the next. Its registry key is the base under which the tests expect the
        // opened keys.
        app.reset(new CWinApp("LmgRegistryTest"));
        app->SetRegistryKey("KR_LMG_TEST");
    }
    void TearDown() override {
        app.reset();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    }
    // Opening, unlike creating, leaves the registry as it was, so the check itself cannot make the
    // key appear.
    static bool KeyExists(const char* path) {
        HKEY h = nullptr;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
        ::RegCloseKey(h);
        return true;
    }
    // Writes a value of any type directly, going round CLMGRegistry. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    static void PutRaw(const char* value, DWORD type, const void* data, DWORD size) {
        HKEY h = nullptr;
        // Opens the key if it exists, so repeated calls gather their values under the same Raw-0.
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KR_LMG_TEST\\Raw-0", 0, nullptr, 0,
                                                   KEY_WRITE, nullptr, &h, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExA(h, value, 0, type, (const BYTE*)data, size));
        ::RegCloseKey(h);
    }
};

TEST_F(LumeGridRegistryTest, ArraysRoundTripUnderTheModulesKey) {
    std::vector<int> thousand;
    // Runs from -7000 to 23969, so negative numbers and values wider than one byte are covered.
    for (int i = 0; i < 1000; ++i) thousand.push_back(i * 31 - 7000);
    const std::vector<std::vector<int>> intCases = {{}, {1}, {1, 0, 1, 0, 0, 1, 1}, thousand};
    const std::vector<std::vector<std::string>> textCases = {
        {}, {"510050 "}, {"510050 ", "深证100 ", "沪深300  ", "  "}, {std::string(300, 'Q')}};

    for (size_t i = 0; i < intCases.size(); ++i) {
        CString key;
        key.Format("Ints-%d", (int)i);
        CArray<int, int> out;
        for (int v : intCases[i]) out.Add(v);
        {
            // The inner block ends the writer's life before the reader opens the key.
            CLMGRegistrySP sp;
            CLMGRegistry& reg = sp.Create(FALSE, FALSE);
            ASSERT_TRUE(reg.Open(key));
            EXPECT_STREQ((CString(kRoot) + "\\" + key).GetString(), reg.GetKeyPath().GetString());
            ASSERT_TRUE(reg.Write("CheckBoxInfo", out));
        }
        CLMGRegistrySP sp;
        CLMGRegistry& reg = sp.Create(FALSE, TRUE);
        ASSERT_TRUE(reg.Open(key));
        CArray<int, int> back;
        // A leftover element shows that Read replaces the contents instead of appending, which
        // matters most for the empty case.
        back.Add(12345);
        ASSERT_TRUE(reg.Read("CheckBoxInfo", back)) << i;
        std::vector<int> got(back.GetData(), back.GetData() + back.GetSize());
        EXPECT_EQ(intCases[i], got) << i;
        // The same stored value can also be read into a DWORD array; only the number of elements
        // is compared.
        CDWordArray asDwords;
        ASSERT_TRUE(reg.Read("CheckBoxInfo", asDwords));
        EXPECT_EQ((INT_PTR)intCases[i].size(), asDwords.GetSize());
    }
    for (size_t i = 0; i < textCases.size(); ++i) {
        CString key;
        key.Format("Texts-%d", (int)i);
        CStringArray out;
        for (const std::string& s : textCases[i]) out.Add(s.c_str());
        CLMGRegistrySP w;
        ASSERT_TRUE(w.Create(FALSE, FALSE).Open(key));
        ASSERT_TRUE(w->Write("ComETFList", out));
        CLMGRegistrySP r;
        ASSERT_TRUE(r.Create(FALSE, TRUE).Open(key));
        CStringArray back;
        ASSERT_TRUE(r->Read("ComETFList", back)) << i;
        std::vector<std::string> got;
        for (INT_PTR k = 0; k < back.GetSize(); ++k) got.push_back((LPCSTR)back[k]);
        EXPECT_EQ(textCases[i], got) << i;
    }
    // The stored form: a binary value of a count and little-endian values.
    HKEY h = nullptr;
    // Ints-2 is the third case, the seven flags 1, 0, 1, 0, 0, 1, 1.
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KR_LMG_TEST\\Ints-2", 0, KEY_READ, &h));
    BYTE raw[64] = {};
    DWORD type = 0, size = sizeof(raw);
    // size goes in as the room in the buffer and comes back as the number of bytes stored.
    ASSERT_EQ(ERROR_SUCCESS, ::RegQueryValueExA(h, "CheckBoxInfo", nullptr, &type, raw, &size));
    ::RegCloseKey(h);
    EXPECT_EQ((DWORD)REG_BINARY, type);
    // Four bytes of count and seven values of four bytes each: 32 in all. The first value
    // therefore starts at byte 4 and the second at byte 8.
    EXPECT_EQ(4u + 7 * 4, size);
    EXPECT_EQ(7, raw[0]);
    EXPECT_EQ(1, raw[4]);
    EXPECT_EQ(0, raw[8]);
}

TEST_F(LumeGridRegistryTest, ReadOnlyNeverCreatesAndNeverWrites) {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, TRUE);
    EXPECT_FALSE(reg.Open("SettingFunDlg-0"));
    EXPECT_FALSE(KeyExists("Software\\KR_LMG_TEST\\SettingFunDlg-0"));
    // The failed open must not leave even the parent key behind.
    EXPECT_FALSE(KeyExists(kRoot));
    CArray<int, int> a;
    a.Add(1);
    EXPECT_FALSE(reg.Read("CheckBoxInfo", a));  // no key open
    // A failed read leaves the caller's array as it was.
    EXPECT_EQ(1, a.GetSize());

    {
        CLMGRegistrySP w;
        // For a writer, opening is enough to create the key; no value is written here.
        ASSERT_TRUE(w.Create(FALSE, FALSE).Open("SettingFunDlg-0"));
    }
    // The reader whose first open failed can be used again once the key exists.
    ASSERT_TRUE(reg.Open("SettingFunDlg-0"));
    EXPECT_FALSE(reg.Write("CheckBoxInfo", a));
    EXPECT_FALSE(reg.Read("CheckBoxInfo", a));  // written nothing
    // A key name never climbs out of the module's key.
    CLMGRegistrySP w;
    EXPECT_FALSE(w.Create(FALSE, FALSE).Open("..\\Other"));
    EXPECT_FALSE(w->Open("\\Other"));
}

TEST_F(LumeGridRegistryTest, ForeignOrMalformedValuesReadAsMissing) {
    const BYTE shortCount[] = {5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};            // says 5, holds 2
    // Read as numbers, these bytes claim one value and have three left over. That must fail too,
    // so the size has to fit exactly and not merely be large enough.
    const BYTE textPastEnd[] = {1, 0, 0, 0, 0x40, 0, 0, 0, 'a', 'b', 'c'};   // a 64-byte text in 3 bytes
    // A count of 0x7FFFFFFF with no values after it. Multiplied by 4 it no longer fits in 32 bits,
    // so a size check must not wrap round.
    const BYTE hugeCount[] = {0xFF, 0xFF, 0xFF, 0x7F};
    const DWORD dword = 7;
    // The size counts the closing zero: seven characters and one more.
    PutRaw("Text", REG_SZ, "510050 ", 8);
    PutRaw("Number", REG_DWORD, &dword, sizeof(dword));
    PutRaw("ShortCount", REG_BINARY, shortCount, sizeof(shortCount));
    PutRaw("TextPastEnd", REG_BINARY, textPastEnd, sizeof(textPastEnd));
    PutRaw("HugeCount", REG_BINARY, hugeCount, sizeof(hugeCount));
    // No bytes at all, not even a count. This differs from a stored empty array, which reads back
    // successfully.
    PutRaw("Empty", REG_BINARY, "", 0);

    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, TRUE);
    ASSERT_TRUE(reg.Open("Raw-0"));
    for (const char* value : {"Text", "Number", "ShortCount", "TextPastEnd", "HugeCount", "Empty", "Missing"}) {
        CArray<int, int> ints;
        // Elements put in beforehand show that a failed read neither clears nor partly fills the
        // output.
        ints.Add(9);
        CStringArray texts;
        texts.Add("kept");
        EXPECT_FALSE(reg.Read(value, ints)) << value;
        EXPECT_FALSE(reg.Read(value, texts)) << value;
        EXPECT_EQ(1, ints.GetSize()) << value;
        EXPECT_STREQ("kept", texts[0].GetString()) << value;
    }
    // The plain kinds still read as themselves.
    int n = 0;
    CString s;
    EXPECT_TRUE(reg.Read("Number", n));
    EXPECT_EQ(7, n);
    EXPECT_TRUE(reg.Read("Text", s));
    EXPECT_STREQ("510050 ", s.GetString());
}

}  // namespace
