// The strategy builder's rule set of the numeric edit beside the shell's, whose typing rules it extends:
// the same table answered by both, so the two differ exactly where the builder's rules do; then the tidy.
#include <gtest/gtest.h>

#include <string>

#include "KrShellWidgets.h"

namespace {

KrNumEditRules BuilderRules(int set, BOOL decimal, BOOL negative) {
  KrNumEditRules r;
  r.nSet = set;
  r.bDecimal = decimal;
  r.bNegative = negative;
  return r;
}

TEST(NumEditBuilderRules, TypingBesideTheShellsSet) {
  struct Case {
    BOOL decimal, negative;
    const char* text;
    int selStart, selEnd;
    unsigned char ch;
    BOOL shell, builder;
  } cases[] = {
      {TRUE, TRUE, "", 0, 0, '.', TRUE, FALSE},      // no point on an empty text
      {TRUE, TRUE, "0", 1, 1, '5', TRUE, FALSE},     // no digit after a lone "0"
      {TRUE, TRUE, "0", 0, 0, '0', TRUE, FALSE},
      {TRUE, TRUE, "0", 0, 1, '5', TRUE, TRUE},      // typed over the selected "0": allowed
      {TRUE, TRUE, "0.", 2, 2, '5', TRUE, TRUE},
      {TRUE, TRUE, "0", 1, 1, '.', TRUE, TRUE},
      {TRUE, TRUE, "", 0, 0, '-', TRUE, TRUE},       // a leading minus where negatives are allowed
      {TRUE, FALSE, "", 0, 0, '-', FALSE, FALSE},
      {TRUE, TRUE, "12", 1, 1, '-', FALSE, FALSE},
      {TRUE, TRUE, "", 0, 0, 0xA1, FALSE, FALSE},    // full-width symbols' lead bytes
      {TRUE, TRUE, "1234", 4, 4, '5', FALSE, FALSE}, // four integer digits (the builder edit's default)
      {TRUE, TRUE, "1.234", 5, 5, '5', FALSE, FALSE},
      {TRUE, TRUE, "1234", 0, 2, '5', TRUE, TRUE},   // over a selection: the empty prefix
      {TRUE, TRUE, "1234", 4, 4, 8, TRUE, TRUE},
      {FALSE, FALSE, "", 0, 0, '0', FALSE, FALSE},   // digits-only mode as the shell's
      {FALSE, FALSE, "1", 1, 1, '0', TRUE, TRUE},
      {FALSE, FALSE, "1", 1, 1, '.', FALSE, FALSE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shell, KrNumEditAccepts(c.text, c.selStart, c.selEnd, c.ch, BuilderRules(KR_NUMEDIT_SHELL, c.decimal, c.negative)))
        << "shell '" << c.text << "' " << int(c.ch);
    EXPECT_EQ(c.builder,
              KrNumEditAccepts(c.text, c.selStart, c.selEnd, c.ch, BuilderRules(KR_NUMEDIT_BUILDER, c.decimal, c.negative)))
        << "builder '" << c.text << "' " << int(c.ch);
  }
}

TEST(NumEditBuilderRules, TidyKeepsALoneMinus) {
  struct Case {
    const char* in;
    const char* shell;  // negatives allowed
    const char* builder;
  } cases[] = {
      {"-", "0", "-"},
      {"007.500", "7.5", "7.5"},
      {"0.0", "0", "0"},
      {".5", "0.5", "0.5"},
      {"", "", ""},
      {"12.", "12", "12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shell, KrNumEditTidy(c.in, BuilderRules(KR_NUMEDIT_SHELL, TRUE, TRUE))) << c.in;
    EXPECT_EQ(c.builder, KrNumEditTidy(c.in, BuilderRules(KR_NUMEDIT_BUILDER, TRUE, TRUE))) << c.in;
  }
}

}  // namespace
