// CString over GBK text.
#include <gtest/gtest.h>

#include "KrAfxCore.h"

namespace {

// Raw GBK bytes: a double-byte character whose trail byte is an ASCII letter or a backslash.
const char kLeadTrailLower[] = "\x81\x61";   // trail 'a'
const char kLeadTrailUpper[] = "\x81\x41";   // trail 'A'
const char kLeadTrailSlash[] = "\x95\x5C";   // trail '\\'

// A lead byte such as 0x81 claims the byte after it, so only bytes standing alone may change case:
// in 81 61 7A the 0x61 stays and only the z becomes Z.
TEST(CStringCase, DoubleByteTrailBytesNeverChange) {
    struct Case {
        const char* in;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"abcXYZ", "ABCXYZ", "abcxyz"},
        {"中文abc", "中文ABC", "中文abc"},
        {"\x81\x61z", "\x81\x61Z", "\x81\x61z"},
        {"A\x81\x41", "A\x81\x41", "a\x81\x41"},
        {"\x81\x61\x81\x41mixED", "\x81\x61\x81\x41MIXED", "\x81\x61\x81\x41mixed"},
        {"\x81", "\x81", "\x81"},  // a lone lead byte at the end stays
    };
    for (const Case& c : cases) {
        // Two strings are built because MakeUpper and MakeLower change the string they are called
        // on.
        CString u(c.in), l(c.in);
        EXPECT_STREQ(c.upper, u.MakeUpper()) << c.in;
        EXPECT_STREQ(c.lower, l.MakeLower()) << c.in;
    }
    // The two characters differ only in bit 0x20 of the trail byte, so a fold done byte by byte
    // would call them equal.
    CString a(kLeadTrailLower), b(kLeadTrailUpper);
    EXPECT_NE(0, a.CompareNoCase(b)) << "different characters must not fold together";
    EXPECT_EQ(0, CString("AbC中").CompareNoCase("aBc中"));
}

TEST(CStringFind, SkipsTrailBytes) {
    CString s = CString(kLeadTrailSlash) + "\\x";  // byte 1 is a trail 0x5C, byte 2 the real '\'
    EXPECT_EQ(2, s.Find('\\'));
    EXPECT_EQ(2, s.ReverseFind('\\'));
    EXPECT_EQ(2, s.Find("\\x"));
    EXPECT_EQ(-1, CString(kLeadTrailSlash).Find('\\'));
    // The literal is split because \x61 would otherwise take the following a as another hex digit.
    // The result counts replacements: the two outer letters, not the trail byte.
    EXPECT_EQ(2, CString("a\x81\x61" "a").Replace('a', 'b'));
    CString r = CString("x") + kLeadTrailLower;
    EXPECT_EQ(0, r.Replace("a", "b")) << "a trail byte is not an 'a'";
    // Positions are byte offsets: 中文 fills bytes 0 to 3 in GBK. The same literal in UTF-8 would
    // give 6.
    EXPECT_EQ(4, CString("中文abc").Find("abc"));
    EXPECT_EQ(-1, CString("abc").Find("abc", 1));
    EXPECT_EQ(3, CString("a.b.c").ReverseFind('.'));
    EXPECT_EQ(1, CString("abcabc").Find('b', 0));
    // The search starts at 2 and passes over the b at 1, yet the result still counts from the
    // start of the string.
    EXPECT_EQ(4, CString("abcabc").Find('b', 2));
}

TEST(CStringFormat, RuntimeFormatsIncluding64Bit) {
    CString s;
    // The smallest 64-bit value is written as a subtraction because 9223372036854775808 does not
    // fit a signed literal.
    s.Format("%I64d|%I64u", (__int64)(-9223372036854775807LL - 1), (unsigned __int64)18446744073709551615ULL);
    EXPECT_STREQ("-9223372036854775808|18446744073709551615", s);
    CString fmt;
    // %% yields a percent sign and %d the 3, which makes a format known only at run time.
    fmt.Format("%%.%df", 3);
    EXPECT_STREQ("%.3f", fmt);
    s.Format(fmt, 2.71828);
    EXPECT_STREQ("2.718", s);
    s.Format("%+.2f%%", 1.5);
    EXPECT_STREQ("+1.50%", s);
    s.Format("%s=%d", "代码", 510050);
    EXPECT_STREQ("代码=510050", s);
    // The width of 5 includes the point, so 3.1 is padded to 003.1.
    s.AppendFormat("|%05.1f", 3.14159);
    EXPECT_STREQ("代码=510050|003.1", s);
    // The string itself as an argument.
    s = "ab";
    // Both arguments point into the string being written, so its old text must stay readable until
    // the formatting is done.
    s.Format("%s%s", (LPCSTR)s, (LPCSTR)s);
    EXPECT_STREQ("abab", s);
    // Longer than any fixed buffer.
    CString big(' ', 5000);
    s.Format("[%s]", (LPCSTR)big);
    EXPECT_EQ(5002, s.GetLength());
}

TEST(CStringEdit, PiecesTrimInsertDelete) {
    CString s("Hello, 世界");
    // Lengths count bytes: seven for the ASCII part and two for each Chinese character.
    EXPECT_EQ(11, s.GetLength());
    EXPECT_STREQ("Hello", s.Left(5));
    EXPECT_STREQ("世界", s.Right(4));
    EXPECT_STREQ("世界", s.Mid(7));
    EXPECT_STREQ(", ", s.Mid(5, 2));
    // Positions and counts out of range are clamped to an empty or whole string.
    EXPECT_STREQ("", s.Mid(50));
    EXPECT_STREQ("Hello, 世界", s.Left(99));
    EXPECT_STREQ("", s.Left(-1));
    EXPECT_STREQ("", s.Mid(3, -2));

    CString t("  \t x y \r\n");
    EXPECT_STREQ("x y", CString(t).Trim());
    EXPECT_STREQ("x y \r\n", CString(t).TrimLeft());
    EXPECT_STREQ("  \t x y", CString(t).TrimRight());
    EXPECT_STREQ("12", CString("0012").TrimLeft('0'));
    // The argument is a set of characters, not a suffix.
    EXPECT_STREQ("a", CString("a,;").TrimRight(",;"));
    // A trail byte that equals a trim character is part of its character.
    CString dbcsTail = CString("a") + kLeadTrailSlash;
    // Cutting the final 0x5C would leave the lead byte 0x95 alone.
    EXPECT_STREQ(dbcsTail, CString(dbcsTail).TrimRight('\\'));

    CString e("abcdef");
    EXPECT_EQ(5, e.Delete(1));
    EXPECT_STREQ("acdef", e);
    // Delete returns the new length; a count past the end removes just what is there.
    EXPECT_EQ(2, e.Delete(2, 100));
    EXPECT_STREQ("ac", e);
    EXPECT_EQ(2, e.Delete(5, 1));
    EXPECT_EQ(3, e.Insert(1, 'b'));
    EXPECT_STREQ("abc", e);
    // An index past the end appends, 3 + 4 = 7 bytes; a negative one, below, inserts at the front.
    EXPECT_EQ(7, e.Insert(100, "中文"));
    EXPECT_STREQ("abc中文", e);
    EXPECT_EQ(9, e.Insert(-3, "<>"));
    EXPECT_STREQ("<>abc中文", e);
    EXPECT_EQ(2, CString("a-b-c").Remove('-'));

    CString rep("1.5.1.5");
    EXPECT_EQ(2, rep.Replace("1.5", "中"));
    EXPECT_STREQ("中.中", rep);
    EXPECT_EQ(1, rep.Replace(".", ""));
    EXPECT_STREQ("中中", rep);

    int pos = 0;
    CString line("a,,b;c");
    std::vector<CString> tokens;
    // pos turns -1 only on the call that finds no token, so it is tested before the push. The
    // empty piece between the two commas is skipped.
    for (CString tok = line.Tokenize(",;", pos); pos != -1; tok = line.Tokenize(",;", pos)) tokens.push_back(tok);
    ASSERT_EQ(3u, tokens.size());
    EXPECT_STREQ("b", tokens[1]);
}

TEST(CStringBuffer, GetBufferReleaseBufferAndCopies) {
    CString s;
    LPSTR p = s.GetBuffer(64);
    strcpy(p, "written by a C call");
    // Without an argument the length is taken from the terminating zero that strcpy wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(19, s.GetLength());
    p = s.GetBuffer(10);
    s.ReleaseBuffer(7);
    EXPECT_STREQ("written", s);
    EXPECT_STREQ("written", (LPCSTR)s);
    CString c(s);
    c.SetAt(0, 'W');
    EXPECT_STREQ("written", s) << "copies are independent";
    EXPECT_EQ('W', c[0]);
    EXPECT_EQ(0, c.GetAt(100));
    // The source is the buffer being extended, so growing it must not lose the text still to be
    // copied.
    s += s;
    EXPECT_STREQ("writtenwritten", s);
    s = s.Mid(7);
    EXPECT_STREQ("written", s);
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ("", s);
    CString n((LPCSTR)nullptr);
    EXPECT_TRUE(n.IsEmpty());
    CString part("abcdef", 3);
    EXPECT_STREQ("abc", part);
    CString rep('x', 3);
    EXPECT_STREQ("xxx", rep);
    CString w(L"\u4e2d");  // 中 through the ANSI code page
    EXPECT_STREQ("中", w);
}

TEST(CStringCompare, OperatorsAndOrder) {
    CString a("abc"), b("abd");
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE("abc" == a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(b >= a);
    EXPECT_LT(a.Compare("abd"), 0);
    EXPECT_STREQ("abc-abd", a + "-" + b);
    EXPECT_STREQ("xabc", 'x' + a);
    // Byte order for map keys: GBK bytes above ASCII sort after it.
    CStringByteLess less;
    // The bytes must compare as unsigned: as signed chars, those above 0x7F would be negative and
    // sort before z.
    EXPECT_TRUE(less(CString("z"), CString("中")));
}

}  // namespace
