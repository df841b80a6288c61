// Every image the theme list names was made, in each of its places, as a valid image of the size
// the list gives (frames x frame width, frame height), and GDI+ reads it back at that size.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string place, file;
    int frameW = 0, frameH = 0, frames = 0;
};

std::vector<Entry> ReadList() {
    std::vector<Entry> out;
    std::ifstream in(KR_THEME_LIST);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Entry e;
        if (!(s >> e.place >> e.file >> e.frameW >> e.frameH >> e.frames)) continue;
        out.push_back(e);
    }
    return out;
}

std::vector<std::string> PathsOf(const Entry& e) {
    // Tests run in the program's folder, where the window hub's folders are.
    if (e.place == "skin") return {"config\\Skin\\100\\" + e.file, "config\\Skin\\101\\" + e.file};
    if (e.place == "icon") return {"config\\icon\\" + e.file};
    if (e.place == "bin") return {e.file};
    if (e.place == "appskin") return {"config\\Skin\\" + e.file};
    // A library's own images sit in a folder of their own, apart from the program's.
    if (e.place.compare(0, 4, "lib:") == 0) return {std::string(KR_THEME_RES) + "/" + e.place.substr(4) + "/" + e.file};
    return {std::string(KR_THEME_RES) + "/" + e.file};
}

bool ReadAll(const std::string& path, std::string* bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    *bytes = s.str();
    return true;
}

uint32_t Be32(const std::string& b, size_t at) {
    return (uint32_t)(uint8_t)b[at] << 24 | (uint32_t)(uint8_t)b[at + 1] << 16 | (uint32_t)(uint8_t)b[at + 2] << 8 |
           (uint32_t)(uint8_t)b[at + 3];
}
int32_t Le32(const std::string& b, size_t at) {
    return (int32_t)((uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 | (uint32_t)(uint8_t)b[at + 2] << 16 |
                     (uint32_t)(uint8_t)b[at + 3] << 24);
}

// Width and height from the file's own header; false when it is not a PNG (or BMP for .bmp).
bool HeaderSize(const std::string& b, bool bmp, int* w, int* h) {
    // A JPEG: its size sits in the first start-of-frame segment; the file ends with the end marker.
    if (b.size() >= 4 && (uint8_t)b[0] == 0xFF && (uint8_t)b[1] == 0xD8) {
        for (size_t at = 2; at + 9 < b.size() && (uint8_t)b[at] == 0xFF;) {
            const uint8_t m = (uint8_t)b[at + 1];
            const size_t len = (size_t)(uint8_t)b[at + 2] << 8 | (uint8_t)b[at + 3];
            if (m >= 0xC0 && m <= 0xC2) {
                *h = (int)((uint8_t)b[at + 5] << 8 | (uint8_t)b[at + 6]);
                *w = (int)((uint8_t)b[at + 7] << 8 | (uint8_t)b[at + 8]);
                return (uint8_t)b[b.size() - 2] == 0xFF && (uint8_t)b[b.size() - 1] == 0xD9;
            }
            at += 2 + len;
        }
        return false;
    }
    if (bmp) {
        if (b.size() < 26 || b.compare(0, 2, "BM") != 0) return false;
        *w = Le32(b, 18);
        *h = Le32(b, 22) < 0 ? -Le32(b, 22) : Le32(b, 22);
        return true;
    }
    static const char sig[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (b.size() < 33 || b.compare(0, 8, std::string(sig, 8)) != 0 || b.compare(12, 4, "IHDR") != 0) return false;
    *w = (int)Be32(b, 16);
    *h = (int)Be32(b, 20);
    // The last chunk is IEND: a file cut short fails here.
    return b.size() >= 12 && b.compare(b.size() - 8, 4, "IEND") == 0;
}

class ThemeImages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput in;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &in, nullptr), Gdiplus::Ok);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token_); }
    static ULONG_PTR token_;
};
ULONG_PTR ThemeImages::token_ = 0;

TEST_F(ThemeImages, ListNamesTheImagesTheWindowsLoad) {
    std::vector<Entry> list = ReadList();
    ASSERT_GT(list.size(), 40u) << "cannot read " << KR_THEME_LIST;
    std::map<std::string, const Entry*> byName;
    for (const Entry& e : list) byName[e.file] = &e;
    // A sample of names and sizes fixed by the windows' layouts.
    struct Want { const char* file; int w, h, frames; };
    const Want wants[] = {
        {"Login_Bkg.png", 580, 426, 1},      {"Login_In.png", 106, 38, 4},  {"Main_BarTool.png", 81, 30, 4},
        {"MultiLogin_ok.png", 88, 30, 4},    {"157.png", 13, 13, 6},        {"181.png", 19, 15, 4},
        {"201.png", 9, 9, 4},                {"141.png", 200, 76, 1},       {"140.png", 57, 14, 4},
        {"158.png", 15, 15, 4},              {"209.bmp", 580, 426, 1},
    };
    for (const Want& w : wants) {
        auto it = byName.find(w.file);
        ASSERT_NE(it, byName.end()) << w.file;
        EXPECT_EQ(it->second->frameW, w.w) << w.file;
        EXPECT_EQ(it->second->frameH, w.h) << w.file;
        EXPECT_EQ(it->second->frames, w.frames) << w.file;
    }
}

TEST_F(ThemeImages, EveryListedFileIsAValidImageOfItsSize) {
    std::vector<Entry> list = ReadList();
    ASSERT_FALSE(list.empty());
    int checked = 0;
    for (const Entry& e : list) {
        const bool bmp = e.file.size() > 4 && e.file.compare(e.file.size() - 4, 4, ".bmp") == 0;
        for (const std::string& path : PathsOf(e)) {
            SCOPED_TRACE(path);
            std::string bytes;
            ASSERT_TRUE(ReadAll(path, &bytes)) << "missing";
            int w = 0, h = 0;
            ASSERT_TRUE(HeaderSize(bytes, bmp, &w, &h)) << "not a whole image file";
            EXPECT_EQ(w, e.frameW * e.frames);
            EXPECT_EQ(h, e.frameH);

            wchar_t wide[MAX_PATH];
            ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH), 0);
            Gdiplus::Bitmap img(wide);
            ASSERT_EQ(img.GetLastStatus(), Gdiplus::Ok) << "GDI+ cannot decode it";
            EXPECT_EQ((int)img.GetWidth(), e.frameW * e.frames);
            EXPECT_EQ((int)img.GetHeight(), e.frameH);
            ++checked;
        }
    }
    EXPECT_GE(checked, (int)list.size());
}

TEST_F(ThemeImages, TheTwoThemesLookDifferent) {
    // Switching themes changes the look: the backgrounds and the coloured buttons differ between the
    // two folders (white glyphs and the link lights stay the same on purpose).
    for (const char* file : {"Login_Bkg.png", "Login_In.png", "Login_In2.png", "Login_Cancel.png",
                             "Main_SKIN_PIC_0.png", "SKIN_PIC_0.png"}) {
        std::string a, b;
        ASSERT_TRUE(ReadAll(std::string("config\\Skin\\100\\") + file, &a)) << file;
        ASSERT_TRUE(ReadAll(std::string("config\\Skin\\101\\") + file, &b)) << file;
        EXPECT_TRUE(a != b) << file << " is the same in both themes";
    }
}

TEST_F(ThemeImages, StateStripsAreNotBlank) {
    // Each frame of a state strip shows something (not fully transparent), and the hover frame
    // differs from the normal one, so the states can be told apart.
    for (const Entry& e : ReadList()) {
        if (e.frames < 2) continue;
        std::string path = PathsOf(e)[0];
        wchar_t wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
        Gdiplus::Bitmap img(wide);
        ASSERT_EQ(img.GetLastStatus(), Gdiplus::Ok) << path;
        auto frameSum = [&](int f, long long* alphaSum, long long* rgbSum) {
            *alphaSum = *rgbSum = 0;
            for (int y = 0; y < e.frameH; ++y)
                for (int x = 0; x < e.frameW; ++x) {
                    Gdiplus::Color c;
                    img.GetPixel(f * e.frameW + x, y, &c);
                    *alphaSum += c.GetA();
                    *rgbSum += (long long)c.GetA() * (c.GetR() * 3 + c.GetG() * 5 + c.GetB() * 7 + x + y * 11);
                }
        };
        long long a0, s0, a1, s1;
        frameSum(0, &a0, &s0);
        frameSum(1, &a1, &s1);
        EXPECT_GT(a0, 0) << path << " frame 0 is empty";
        EXPECT_GT(a1, 0) << path << " frame 1 is empty";
        EXPECT_TRUE(a0 != a1 || s0 != s1) << path << ": hover looks like normal";
    }
}

}  // namespace
