// The numeric edit's typing rule without windows: one judge that decides whether a typed character passes AND
// why it does not, so the reason a field says always comes from the rule that refused the key. The shell's
// numeric edit (CNumEdit, KrShellWidgets.h), the settings' number fields (SettingsFormCore) and any edit that
// calls KrNumEditTyped judge with it; it builds in both presets and its table test runs under the sanitizers.
#pragma once

#include <string>

// Six rule sets share the numeric edit. The shell's (the default): the 0xA1-0xA4 lead bytes refused, a
// leading "-" when negatives are allowed, the prefix test with its length rule, trailing decimal zeros
// dropped by the tidy. The order boxes': no lead-byte filter, no minus sign, the prefix test without its
// length rule, trailing decimals kept by the tidy (the settings' number fields type by this set too). The
// ladder's: the order boxes' rules plus the lead-byte filter, no "." on an empty text, "-" only at position 0
// when negatives are allowed (on by default for this set), no digit after a lone "0". The stock windows': the
// ladder's rules, and in whole-number mode no "0" typed at the start of a text either (sign allowed by default
// for this set too). The option hot-key window's: the shell's typing rules without the minus sign (never
// typed, whatever the negatives flag says), the order boxes' tidy (trailing decimals kept, an all-zero text
// gives "0", a lone "-" is left as it is). Every byte from 0x80 up is refused by every set.
enum KrNumEditRuleSet {
  KR_NUMEDIT_SHELL = 0,
  KR_NUMEDIT_ORDER = 1,
  KR_NUMEDIT_LADDER = 2,
  KR_NUMEDIT_STOCK = 3,
  KR_NUMEDIT_KEYDESK = 4,
  // The strategy builder's: the shell's typing rules plus no "." on an empty text and no digit after a lone
  // "0" (as the ladder's set), and the shell's tidy that keeps a lone "-" as it is.
  KR_NUMEDIT_BUILDER = 5,
  // A code of digits (a contract code): any digit anywhere, a "0" first too, nothing else; the field's text
  // limit bounds it. Whole-number mode only; no tidy.
  KR_NUMEDIT_DIGITS = 6
};

// The flags are ints (the Windows BOOL), so the windows' TRUE and FALSE set them as before.
struct KrNumEditRules {
  int bDecimal = 0;    // 0: digits only
  int nIntDigits = 4;  // most characters before the point (decimal mode)
  int nDecDigits = 3;  // most digits after the point
  int bGrouping = 0;   // "," every three digits when the focus leaves (integer mode)
  int bNegative = 0;   // a leading "-" may be typed (decimal mode; never in the order boxes' set)
  int nSet = KR_NUMEDIT_SHELL;
};

// Which rule refused a key (KR_NUMEDIT_TAKEN when none did).
enum KrNumEditRefusal {
  KR_NUMEDIT_TAKEN = 0,
  KR_NUMEDIT_REFUSED_CHARACTER,   // a character the field never takes (a letter, a full-width byte, a sign)
  KR_NUMEDIT_REFUSED_POINT,       // a second point, or a point the set refuses on an empty text
  KR_NUMEDIT_REFUSED_SIGN_PLACE,  // a "-" anywhere but first
  KR_NUMEDIT_REFUSED_ZERO,        // a "0" first in a whole number, or a digit after a lone "0"
  KR_NUMEDIT_REFUSED_WHOLE_FULL,  // a digit into a number without a point whose integer part is full
  KR_NUMEDIT_REFUSED_INT_DIGITS,  // a digit before the point, or over a selection, past the integer digits
  KR_NUMEDIT_REFUSED_DEC_DIGITS,  // a digit past the decimals
  KR_NUMEDIT_REFUSED_LENGTH       // a printable character past the field's text limit
};

// The judge's word on one key: taken, or refused by one rule with the reason the tip under the field says
// ("只能输入数字", "最多3位小数", "整数部分最多4位", "本栏最多3个字符", ...). Refused always has a reason, taken none.
struct KrNumEditVerdict {
  bool accepted = true;
  int refusal = KR_NUMEDIT_TAKEN;  // KrNumEditRefusal
  std::string reason;
};

// The one typing rule: a character ch typed into text over the selection [selStart, selEnd) (clamped to the
// text) under the rule set, then held to the field's text limit of limit characters (0: none; a backspace and
// the other control characters are never held to it). A backspace passes; every other control character is
// refused as a character the field never takes.
KrNumEditVerdict KrNumEditJudgeKey(const std::string& text, int selStart, int selEnd, unsigned char ch,
                                   const KrNumEditRules& rules, int limit = 0);
// The prefix test for a digit typed over a selection, on the text left of the selection: its own verdict with
// the reason (a decimal-mode prefix past the decimals or the integer digits; without a point, the integer digits
// in the shell's, the hot-key window's and the builder's sets). An empty prefix passes.
KrNumEditVerdict KrNumEditJudgePrefix(const std::string& prefix, const KrNumEditRules& rules);
// The text limit's part of the judge alone: a printable character typed over [selStart, selEnd) of a text of
// length characters, where the field holds at most limit (0: no limit). Empty when it fits.
std::string KrNumEditLimitReason(int length, int selStart, int selEnd, unsigned char ch, int limit);
