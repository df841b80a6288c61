// Which answers the local calculation takes, the copies it keeps of them, and the T+0 list.
#include <cctype>

#include "LocalCalcCore.h"

KR_CalcWorker KR_CalcWorkerOf(int funNo) {
  switch (funNo) {
    case 110302:
    case 110303:
    case 110304:
    case 110306:
      return KR_CALC_STOCK;
    case 140302:
    case 140304:
    case 140306:
    case 140505:
      return KR_CALC_OPTION;
    default:
      return KR_CALC_NONE;
  }
}

int KR_CalcTakeResult(int funNo, bool holdBase, bool orderBase) {
  switch (funNo) {
    case 110302:
      return holdBase ? 0 : -1;
    case 110303:
      return orderBase ? 0 : -1;
    case 140302:
      return 0;  // option holdings are always the library's own
    default:
      return -1;
  }
}

KR_CalcItem KR_CalcItem::Copy(int msg, const __KR_AnsHead_Normal* head, char* const rows[KR_MAX_ITEM_GROUPS]) {
  KR_CalcItem item;
  item.msg = msg;
  if (!head) return item;
  item.hasHead = true;
  std::memcpy(&item.head, head, sizeof item.head);
  const int groups = item.head.nItemGroups;
  for (int g = 0; g < KR_MAX_ITEM_GROUPS && g < groups; ++g) {
    const int count = item.head.nItemCount[g];
    const int size = item.head.nItemSize[g];
    if (count <= 0 || size <= 0 || !rows || !rows[g]) continue;
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(size);
    item.rows[g].assign(rows[g], rows[g] + bytes);
  }
  return item;
}

int KR_OptionCodeMarketIndex(int tradeMarket) {
  switch (tradeMarket) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 12:
      return 6;
    case 11:
      return 7;
    default:
      return -1;
  }
}

// ---------------------------------------------------------------------------------------------
// T+0 list
// ---------------------------------------------------------------------------------------------
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first field of a line (the line carries a TAB at its end): it ends where three spaces in a row
// begin or at a TAB.
std::string FirstField(const std::string& line) {
  size_t b = 0;
  while (b < line.size() && IsBlank(line[b])) ++b;
  size_t e = b;
  while (e < line.size() && line[e] != '\t' && line.compare(e, 3, "   ") != 0) ++e;
  while (e > b && IsBlank(line[e - 1])) --e;
  return line.substr(b, e - b);
}

// Whether a line of the list (in lower case, its line break cut off) is the list's end: "}" or "end" and
// nothing else but blanks around it. A line that merely begins with them ("end of list", "}x") is not:
// the codes after it keep their same-day sale.
bool IsEndMarker(const std::string& line) {
  size_t b = 0, e = line.size();
  while (b < e && IsBlank(line[b])) ++b;
  while (e > b && IsBlank(line[e - 1])) --e;
  const std::string word = line.substr(b, e - b);
  return word == "}" || word == "end";
}

void CopyText(char* dst, size_t dstSize, const std::string& s) {
  std::memset(dst, 0, dstSize);
  std::memcpy(dst, s.data(), std::min(s.size(), dstSize - 1));
}

}  // namespace

KR_T0List KR_ParseT0List(const char* text, size_t size) {
  KR_T0List list;
  if (!text) return list;
  // The text ends at its first zero byte, as a text read into a string does.
  const size_t n = std::min(size, static_cast<size_t>(KR_T0_MAX_BYTES));
  const void* zero = std::memchr(text, 0, n);
  std::string t(text, zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : n);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t brace = t.find('{');
  if (brace == std::string::npos) return list;
  size_t pos = brace + 2;  // after "{" and the carriage return of its line
  while (pos < t.size()) {
    const size_t eol = t.find("\r\n", pos);
    if (eol == std::string::npos) break;
    std::string line = t.substr(pos, eol - pos);
    if (IsEndMarker(line)) break;
    line += '\t';
    const std::string field = FirstField(line);
    pos = eol + 2;
    if (field.empty()) continue;
    std::string code, market;
    if (field.size() > 2) {
      code = field.substr(2, 6);
      market = field.substr(0, 2);
    } else {
      code = field;
      market = field.substr(0, 2);
    }
    KR_T0Entry e;
    CopyText(e.szCode, sizeof e.szCode, code);
    CopyText(e.szMarket, sizeof e.szMarket, market);
    list[code] = e;
  }
  return list;
}

bool KR_InT0List(const KR_T0List& list, const char* code, size_t codeBytes) {
  if (!code || list.empty()) return false;
  std::string key;
  for (size_t i = 0; i < codeBytes && i < 6 && code[i]; ++i)
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
  return list.count(key) != 0;
}
