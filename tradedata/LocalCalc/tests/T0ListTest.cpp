// The T+0 list file: the lines between "{" and a line that is "}" (or "end"), the first field of each line.
#include <gtest/gtest.h>

#include <string>

#include "LocalCalcCore.h"

namespace {

// Checks the parser of the T+0 list, the look-up by code and the limit on the text read. Entries
// parses a text and writes the list out as "code/market " in key order, so one string comparison
// covers the content, the number of entries and their order; on the way it checks that each key
// equals the code stored in its entry. The tests either compare that string or ask KR_InT0List
// about single codes.
std::string Entries(const std::string& text) {
  const KR_T0List list = KR_ParseT0List(text.data(), text.size());
  std::string out;
  for (const auto& e : list) {
    EXPECT_STREQ(e.first.c_str(), e.second.szCode);
    out += e.first + "/" + e.second.szMarket + " ";
  }
  return out;
}

}  // namespace

TEST(T0List, Lines) {
  // The first two characters of a field are the market and up to six after them the code, both in
  // lower case. So "end of list" becomes market "en" and code "d of l", and a field of one or two
  // characters serves as both. A line counts only once its line break has been read.
  struct Case {
    const char* name;
    // A std::string and not a plain pointer, so that one case can carry a zero byte inside its
    // text.
    std::string text, entries;
  } cases[] = {
      {"prefix, six digits, three spaces and a name", "begin\r\n{\r\nsh511880   货币ETF\r\n}\r\nend\r\n",
       "511880/sh "},
      {"TAB-separated fields", "{\r\n\tsz159001\t货币ETF\t1\r\nsh511990\tx\r\n}\r\n", "159001/sz 511990/sh "},
      {"a field of two characters or fewer", "{\r\nab   name\r\nc\r\n}\r\n", "ab/ab c/c "},
      {"end before the brace", "{\r\nsh511880\r\nend\r\nsh511990\r\n}\r\n", "511880/sh "},
      {"an indented end line ends the list", "{\r\nsh511880\r\n  END \t\r\nsh511990\r\n}\r\n", "511880/sh "},
      {"a line that only begins with end or } does not",
       "{\r\nsh511880\r\n  end of list\r\n}x\r\nsh511990\r\n}\r\n", "511880/sh 511990/sh d of l/en }x/}x "},
      {"no opening brace", "sh511880\r\nsh511990\r\n}\r\n", ""},
      {"the last line without its line break", "{\r\nsh511880\r\nsh511990", "511880/sh "},
      {"a repeated code: the later line holds", "{\r\nsh511880\r\nsz511880\r\n}\r\n", "511880/sz "},
      {"upper-case input", "{\r\nSH511880   ETF\r\nSZ15900A\r\n}\r\n", "15900a/sz 511880/sh "},
      {"lines without a field and a short code", "{\r\n   \r\n\t\r\nsh5118\r\n}\r\n", "5118/sh "},
      {"a name after one space stays in the field", "{\r\nsh511880 货币\r\n}\r\n", "511880/sh "},
      {"empty file", "", ""},
      {"the text ends at a zero byte", std::string("{\r\nsh511880\r\nsh51", 17) + '\0' + "1990\r\n}\r\n", "511880/sh "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.entries, Entries(c.text)) << c.name;
}

TEST(T0List, LookUpIgnoresCaseAndReadsSixCharacters) {
  const std::string text = "{\r\nSH511880\r\nsz15900A\r\n}\r\n";
  const KR_T0List list = KR_ParseT0List(text.data(), text.size());
  struct Case {
    // "5118801" is found because the seventh character is not looked at; an empty code is never
    // found.
    const char* code;
    bool in;
  } cases[] = {{"511880", true}, {"15900a", true}, {"15900A", true}, {"5118801", true}, {"511990", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(c.in, KR_InT0List(list, c.code, std::strlen(c.code))) << c.code;
  EXPECT_FALSE(KR_InT0List(KR_T0List(), "511880", 6));
}

TEST(T0List, ReadsAtMostOneMebibyte) {
  std::string text = "{\r\n";
  while (text.size() < KR_T0_MAX_BYTES - 12) text += "\r\n";
  // From 3 bytes in steps of 2, the padding ends 11 bytes below the limit. The first line takes 10
  // with its break, so a single character of the second is still inside, and that unfinished line
  // is dropped.
  text += "sh511880\r\nsh511990\r\n}\r\n";  // the second line runs past the bound
  EXPECT_EQ("511880/sh ", Entries(text));
}
