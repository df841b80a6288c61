// The numeric edit's typing rule: each branch that refuses a key names its reason where it refuses it.
#include "KrNumEditRule.h"

#include <utility>

namespace {

// Decides whether one typed key may enter a numeric edit, and gives a refusal code and a text for
// the user when it may not. KrNumEditJudgeKey is the entry: it clamps the selection, lets
// backspace through, sends the key to the digit rule or the rule for other characters, and checks
// the length limit last. The rule set in nSet chooses which tests apply. A digit typed over a
// selection is judged by the text to the left of it, through KrNumEditJudgePrefix. No state is
// kept between calls.
KrNumEditVerdict Refused(int refusal, std::string reason) {
  KrNumEditVerdict v;
  v.accepted = false;
  v.refusal = refusal;
  v.reason = std::move(reason);
  return v;
}

std::string IntDigits(const KrNumEditRules& r) { return "整数部分最多" + std::to_string(r.nIntDigits) + "位"; }
std::string DecDigits(const KrNumEditRules& r) { return "最多" + std::to_string(r.nDecDigits) + "位小数"; }

// The character rule of a key that is neither a digit nor a backspace.
KrNumEditVerdict JudgeOther(const std::string& text, int selStart, unsigned char ch, const KrNumEditRules& r) {
  const bool builder = r.nSet == KR_NUMEDIT_BUILDER;
  const bool shell = r.nSet == KR_NUMEDIT_SHELL || builder;
  const bool ladder = r.nSet == KR_NUMEDIT_LADDER || r.nSet == KR_NUMEDIT_STOCK;
  const bool signed_ = (shell || ladder) && r.bNegative;  // a set that types a sign, with negatives allowed
  // Bytes from 0x80 up include those of double-byte characters, so full-width digits are refused
  // here with their own reason.
  if (ch >= 0x80) return Refused(KR_NUMEDIT_REFUSED_CHARACTER, "只能输入半角数字");
  // Comes before the point and the sign, so a whole-number edit refuses "-" even when bNegative is
  // set.
  if (!r.bDecimal || r.nSet == KR_NUMEDIT_DIGITS) return Refused(KR_NUMEDIT_REFUSED_CHARACTER, "只能输入数字");
  if (ch == '.') {
    if (text.find('.') != std::string::npos) return Refused(KR_NUMEDIT_REFUSED_POINT, "已有小数点");
    // In these sets ".5" has to be typed as "0.5".
    if ((ladder || builder) && text.empty()) return Refused(KR_NUMEDIT_REFUSED_POINT, "小数点前须先输入数字");
    return KrNumEditVerdict();
  }
  if (ch == '-') {
    if (!signed_) return Refused(KR_NUMEDIT_REFUSED_CHARACTER, "不能输入负数");
    if (selStart != 0) return Refused(KR_NUMEDIT_REFUSED_SIGN_PLACE, "负号只能在最前面");
    return KrNumEditVerdict();
  }
  return Refused(KR_NUMEDIT_REFUSED_CHARACTER, signed_ ? "只能输入数字、小数点和负号" : "只能输入数字和小数点");
}

// The digit rule.
KrNumEditVerdict JudgeDigit(const std::string& text, int selStart, int selEnd, unsigned char ch,
                            const KrNumEditRules& r) {
  const bool builder = r.nSet == KR_NUMEDIT_BUILDER;
  const bool stock = r.nSet == KR_NUMEDIT_STOCK;
  const bool ladder = r.nSet == KR_NUMEDIT_LADDER || stock;
  if (r.nSet == KR_NUMEDIT_DIGITS) return KrNumEditVerdict();
  if (!r.bDecimal) {
    // The first digit of a whole number cannot be 0. The stock set also refuses a 0 at the start
    // of existing text, where "5" would become "05".
    if (ch == '0' && (text.empty() || (stock && selStart == 0))) return Refused(KR_NUMEDIT_REFUSED_ZERO, "首位不能是0");
    return KrNumEditVerdict();
  }
  if (selStart != selEnd) return KrNumEditJudgePrefix(text.substr(0, static_cast<size_t>(selStart)), r);
  const size_t point = text.find('.');
  if (point == std::string::npos) {
    // After a lone "0" these sets accept no further digit, which keeps out "05"; a point goes
    // through JudgeOther and gives "0.".
    if ((ladder || builder) && text == "0") return Refused(KR_NUMEDIT_REFUSED_ZERO, "0后面只能输入小数点");
    if (static_cast<int>(text.size()) >= r.nIntDigits) return Refused(KR_NUMEDIT_REFUSED_WHOLE_FULL, IntDigits(r));
    return KrNumEditVerdict();
  }
  // The caret is at or before the point, so the digit joins the whole part. The point's index is
  // that part's length: in "123.4" it is 3, and with nIntDigits 3 the key is refused.
  if (static_cast<int>(point) >= selStart) {
    if (static_cast<int>(point) >= r.nIntDigits) return Refused(KR_NUMEDIT_REFUSED_INT_DIGITS, IntDigits(r));
    return KrNumEditVerdict();
  }
  // Counts what follows the point: "1.25" gives 4 - 1 - 1 = 2, so with nDecDigits 2 a third
  // decimal is refused.
  if (static_cast<int>(text.size() - text.rfind('.') - 1) >= r.nDecDigits)
    return Refused(KR_NUMEDIT_REFUSED_DEC_DIGITS, DecDigits(r));
  return KrNumEditVerdict();
}

}  // namespace

// Judges a digit about to follow prefix. An empty prefix accepts it, because the digit then starts
// the text.
KrNumEditVerdict KrNumEditJudgePrefix(const std::string& prefix, const KrNumEditRules& r) {
  if (prefix.empty()) return KrNumEditVerdict();
  const size_t first = prefix.find('.');
  if (first != std::string::npos) {
    if (static_cast<int>(prefix.size() - prefix.rfind('.') - 1) >= r.nDecDigits)
      return Refused(KR_NUMEDIT_REFUSED_DEC_DIGITS, DecDigits(r));
    if (static_cast<int>(first) >= r.nIntDigits) return Refused(KR_NUMEDIT_REFUSED_INT_DIGITS, IntDigits(r));
    return KrNumEditVerdict();
  }
  // Only the shell's sets bound a prefix without a point by its length.
  const bool bounded = r.nSet == KR_NUMEDIT_SHELL || r.nSet == KR_NUMEDIT_KEYDESK || r.nSet == KR_NUMEDIT_BUILDER;
  if (bounded && static_cast<int>(prefix.size()) >= r.nIntDigits)
    return Refused(KR_NUMEDIT_REFUSED_INT_DIGITS, IntDigits(r));
  return KrNumEditVerdict();
}

// An empty result means the key fits. The selected characters are replaced, so they do not count:
// length 10 with 3 selected and limit 10 gives 8 and fits, while with no selection it gives 11 and
// is refused. Control keys and a limit of 0 or less are not checked.
std::string KrNumEditLimitReason(int length, int selStart, int selEnd, unsigned char ch, int limit) {
  if (ch < 0x20 || limit <= 0) return std::string();
  const int start = selStart < 0 ? 0 : selStart > length ? length : selStart;
  const int end = selEnd < start ? start : selEnd > length ? length : selEnd;
  if (length - (end - start) + 1 <= limit) return std::string();
  return "本栏最多" + std::to_string(limit) + "个字符";
}

KrNumEditVerdict KrNumEditJudgeKey(const std::string& text, int selStart, int selEnd, unsigned char ch,
                                   const KrNumEditRules& r, int limit) {
  const int size = static_cast<int>(text.size());
  // Clamping keeps 0 <= start <= end <= size, which the substr call and the comparisons with the
  // point's index rely on.
  const int start = selStart < 0 ? 0 : selStart > size ? size : selStart;
  const int end = selEnd < start ? start : selEnd > size ? size : selEnd;
  if (ch == 8) return KrNumEditVerdict();
  KrNumEditVerdict v = ch >= '0' && ch <= '9' ? JudgeDigit(text, start, end, ch, r) : JudgeOther(text, start, ch, r);
  // The character rules speak first, so a wrong key in a full field is refused for its character
  // and not for the length.
  if (!v.accepted) return v;
  std::string full = KrNumEditLimitReason(size, start, end, ch, limit);
  if (!full.empty()) return Refused(KR_NUMEDIT_REFUSED_LENGTH, std::move(full));
  return v;
}
