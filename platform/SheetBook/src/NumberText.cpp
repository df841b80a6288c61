// The text a number is displayed with.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "SheetBookInternal.h"

namespace sheetbook {
namespace {

std::u16string Widen(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}

// General: whole numbers (below 10^15) as their digits; others rounded to 10 significant
// digits without trailing zeros, in plain notation for exponents -5..9, else as 1.5E+20.
std::string General(double v) {
  if (v == 0) return "0";
  if (v == floor(v) && fabs(v) < 1e15) {
    char buf[32];
    snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  char buf[64];
  snprintf(buf, sizeof buf, "%.9e", v);  // [-]d.ddddddddde[+-]x..
  const char* p = buf;
  std::string out;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  std::string digits;
  for (; *p && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  const int exp = *p ? atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (exp >= -5 && exp <= 9) {
    if (exp >= 0) {
      std::string whole = digits.substr(0, std::min(digits.size(), size_t(exp) + 1));
      while (whole.size() < size_t(exp) + 1) whole.push_back('0');
      out += whole;
      if (digits.size() > size_t(exp) + 1) out += "." + digits.substr(exp + 1);
    } else {
      out += "0." + std::string(size_t(-exp - 1), '0') + digits;
    }
    return out;
  }
  out.push_back(digits[0]);
  if (digits.size() > 1) out += "." + digits.substr(1);
  char e[16];
  snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
  return out + e;
}

std::string Fixed(double v, int decimals) {
  if (decimals > 30) decimals = 30;
  std::vector<char> buf(400);
  int n = snprintf(buf.data(), buf.size(), "%.*f", decimals, v);
  if (n < 0) return "#NUM!";
  if (size_t(n) >= buf.size()) {
    buf.resize(size_t(n) + 1);
    snprintf(buf.data(), buf.size(), "%.*f", decimals, v);
  }
  std::string s(buf.data());
  // A value that rounds to zero shows no sign.
  if (!s.empty() && s[0] == '-' && s.find_first_of("123456789") == std::string::npos) s.erase(0, 1);
  return s;
}

}  // namespace

std::u16string NumberText(double value, int decimals) {
  if (!isfinite(value)) return u"#NUM!";
  return Widen(decimals < 0 ? General(value) : Fixed(value, decimals));
}

}  // namespace sheetbook
