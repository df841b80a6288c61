// The settings pages' rules as pure functions (see KrSettingsForm.h).
#include "KrSettingsForm.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

// Turns key presses and typed text on the settings pages into values the records can hold, and
// records back into page fields. A pressed key goes to the capture function of its table, which
// tests it against a key set, names it, folds twin keys to one code and answers with an outcome:
// store it, show a tip, let it through or drop it. Typed characters go through the numeric edit's
// rule, and number texts through parsers that hold counts within their integer type. The form
// functions copy whole pages to and from the packed records. Nothing is remembered between calls;
// the caller owns the arrays and vouches for their counts.
const char kKrTipNoDigitAlone[] = "快捷键不能单独为数字";
const char kKrTipDuplicate[] = "快捷键不能重复设置";
const char kKrTipDigitsOnly[] = "设置的值只能为数字";
const char kKrEditTipTitle[] = "交易设置";
const char kKrSoundTipTitle[] = "设置";
const char kKrSoundTipText[] = "音频文件格式不对，只支持wav的音频文件!";
// The 259 in this text is the 260-byte sound field less its terminating zero, so it must change
// together with the field that KrSoundPathFits measures.
const char kKrSoundLongTipText[] = "音频文件路径过长，最多259个字符!";

namespace {

const char kHotKeyTitle[] = "热键交易";
const char kLadderDupTitle[] = "下单热键";
const char kKeyOff[] = "关闭";

// Names both the ladder and the hot-key tables share; null for keys named by their character.
const char* CommonName(int vk) {
  switch (vk) {
    case 13:
      return "回车键";
    case 33:
      return "PGUP";
    case 34:
      return "PGDN";
    case 35:
      return "END键";
    case 36:
      return "HOME键";
    case 37:
      return "←";
    case 38:
      return "↑";
    case 39:
      return "→";
    case 40:
      return "↓";
    case 45:
      return "Insert键";
    case 46:
      return "Del键";
    case 106:
      return "*";
    case 107:
      return "+";
    // The main-keyboard and keypad codes of a sign share one name, in step with KrNormaliseKey,
    // which folds 189 to 109 and 191 to 111.
    case 109:
    case 189:
      return "-";
    case 111:
    case 191:
      return "/";
    default:
      return nullptr;
  }
}

// Callers pass 112 to 123 only: 112 gives "F1" and 123 gives "F12".
std::string FKeyName(int vk) {
  return "F" + std::to_string(vk - 111);
}

bool IsTopDigit(int vk) {
  return vk >= 48 && vk <= 57;
}
bool IsPadDigit(int vk) {
  return vk >= 96 && vk <= 105;
}

// The virtual-key code of a letter is its capital ASCII code, so 65 gives "A". Codes outside 1 to
// 255 give an empty name.
std::string CharName(int vk) {
  if (vk <= 0 || vk > 255) return std::string();
  return std::string(1, (char)vk);
}

bool StartsWithDigit(const std::string& s) {
  return !s.empty() && s[0] >= '0' && s[0] <= '9';
}

// Stops at the field's width as well as at a zero, so a record field filled to its last byte is
// still read within bounds.
std::string FieldText(const char* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n]) ++n;
  return std::string(p, n);
}

// Clears the whole field first, so no bytes of a longer old text stay in the record, then copies
// at most N - 1 bytes. The last byte therefore stays zero: a 30-byte key name takes 29 bytes of
// text.
template <size_t N>
void PutText(char (&field)[N], const std::string& s) {
  memset(field, 0, N);
  memcpy(field, s.data(), s.size() < N - 1 ? s.size() : N - 1);
}

// Builds a fresh capture, so a key or name already filled in for the refused press does not travel
// with the tip.
KrCapture Tip(const char* title, const char* text) {
  KrCapture c;
  c.outcome = KR_CAPTURE_TIP;
  c.tipTitle = title;
  c.tipText = text;
  return c;
}

KrCapture Outcome(KrCaptureOutcome o) {
  KrCapture c;
  c.outcome = o;
  return c;
}

// What a page does with a key it does not capture: backspace and digits are typed, the rest dropped.
KrCapture NotCaptured(int vk) {
  return Outcome((vk == 8 || IsTopDigit(vk) || IsPadDigit(vk)) ? KR_CAPTURE_PASS : KR_CAPTURE_DROP);
}

// Steps shared by an action row and a code list's key column, up to the duplicate check. Returns
// false with *out set when the key is settled already.
bool NameWithModifier(int vk, const KrKeyMods& mods, KrCapture* out) {
  if (!KrInHotKeySet(vk)) {
    *out = NotCaptured(vk);
    return false;
  }
  int modifier = 0;
  std::string prefix = KrModifierPrefix(mods, &modifier);
  std::string name = prefix + KrHotKeyName(vk);
  // These are refused without a tip: a bare "=", a modifier with a top-row digit other than 8, and
  // Shift with "-". The digit test looks at the code, so Ctrl with keypad 5 goes on as "Ctrl+5".
  // The 8 is let by because Shift+8 becomes "*" below.
  if ((modifier == 0 && name == "=") || (modifier != 0 && IsTopDigit(vk) && vk != 56) || name == "Shift+-") {
    *out = Outcome(KR_CAPTURE_IGNORE);
    return false;
  }
  // The shifted signs take the name the keypad key has, so the duplicate check by name treats
  // Shift+"=" and keypad "+" as one binding. The modifier stays Shift in the capture.
  if (name == "Shift+=") name = "+";
  if (name == "Shift+8") name = "*";
  out->outcome = KR_CAPTURE_STORE;
  out->key = KrNormaliseKey(vk);
  out->name = name;
  out->modifier = modifier;
  return true;
}

// A key with its modifier on an action row or a code list's key column: refused when another record
// holds the same name, or when the name is a digit alone.
template <typename Record>
KrCapture CaptureNamedKey(int vk, const KrKeyMods& mods, int row, const Record* records, int count) {
  KrCapture c;
  if (!NameWithModifier(vk, mods, &c)) return c;
  // Names carry their modifier prefix, so "A" and "Alt+A" may stand in two rows. The edited row is
  // skipped, which lets the user press its present key again.
  for (int i = 0; i < count; ++i)
    if (i != row && FieldText(records[i].keyName, sizeof records[i].keyName) == c.name)
      return Tip(kHotKeyTitle, kKrTipDuplicate);
  // Only a digit without a prefix is caught: "5" is refused, while "Ctrl+5" starts with a letter
  // and passes.
  if (StartsWithDigit(c.name)) return Tip(kHotKeyTitle, kKrTipNoDigitAlone);
  return c;
}

}  // namespace

// ---- key names --------------------------------------------------------------------------------

std::string KrLadderKeyName(int vk) {
  // 56 and 187 are named by their shifted signs, because KrCaptureLadder lets these two keys in
  // only while Shift is down.
  if (vk == 56) return "*";
  if (vk == 187) return "+";
  if (vk >= 112 && vk <= 123) return FKeyName(vk);
  if (const char* n = CommonName(vk)) return n;
  return CharName(vk);
}

// Names the key as if Shift were up; the callers work out the shifted signs. Digits and 187 must
// be settled before the fallback, since KrLadderKeyName would turn 8 into "*" and "=" into "+".
std::string KrHotKeyName(int vk) {
  if (IsTopDigit(vk)) return std::string(1, (char)('0' + vk - 48));
  if (IsPadDigit(vk)) return std::string(1, (char)('0' + vk - 96));
  if (vk == 187) return "=";
  if (vk == 220) return "\\";
  return KrLadderKeyName(vk);
}

// Letters, arrows and signs give an empty name here, and KrCaptureRapid still stores their key
// code.
std::string KrRapidKeyName(int vk) {
  if (vk >= 112 && vk <= 123) return FKeyName(vk);
  if (IsTopDigit(vk) || IsPadDigit(vk)) return KrHotKeyName(vk);
  return std::string();
}

// One table serves the ladder and the hot-key windows: their action codes overlap only at 7, which
// means the same in both. The step actions 14 to 17 give an empty text, like an unknown code.
const char* KrActionName(int action) {
  switch (action) {
    case 0:
      return "买入";
    case 1:
      return "卖出";
    case 2:
      return "市价买入";
    case 3:
      return "市价卖出";
    case 4:
      return "备兑开仓";
    case 5:
      return "备兑平仓";
    case 6:
      return "撤最新单";
    case 7:
      return "撤销全部";
    case 8:
      return "平仓全部";
    case 9:
      return "切换到买入交易区";
    case 10:
      return "切换到卖出交易区";
    case 11:
      return "全屏/半屏";
    case 12:
      return "焦点上移";
    case 13:
      return "焦点下移";
    case 18:
      return "切换到可撤单区";
    default:
      return "";
  }
}

const char* KrRapidKindName(int kind) {
  switch (kind) {
    case KR_RAPID_BUY:
      return "普通买入";
    case KR_RAPID_SELL:
      return "普通卖出";
    case KR_RAPID_MARGIN_BUY:
      return "融资买入";
    case KR_RAPID_SHORT_SELL:
      return "融劵卖出";
    case KR_RAPID_BUY_TO_RETURN:
      return "买劵还劵";
    case KR_RAPID_SELL_TO_REPAY:
      return "卖劵还款";
    default:
      return "";
  }
}

// Of the digits only 8 belongs here, as the key of "*". Home, End and the keypad digits are left
// out, unlike in KrInHotKeySet.
bool KrInLadderSet(int vk) {
  return vk == 33 || vk == 34 || (vk >= 37 && vk <= 40) || vk == 45 || vk == 46 || vk == 56 || (vk >= 65 && vk <= 90) ||
         vk == 106 || vk == 107 || vk == 109 || (vk >= 111 && vk <= 123) || vk == 187 || vk == 189 || vk == 191;
}

// The range 96 to 107 takes in the keypad digits together with keypad "*" and "+". Digits are
// members although they cannot be bound alone, so that they reach the tip or combine with a
// modifier.
bool KrInHotKeySet(int vk) {
  return (vk >= 33 && vk <= 40) || vk == 45 || vk == 46 || IsTopDigit(vk) || (vk >= 65 && vk <= 90) ||
         (vk >= 96 && vk <= 107) || vk == 109 || (vk >= 111 && vk <= 123) || vk == 187 || vk == 189 || vk == 191 ||
         vk == 220;
}

// Folds main-keyboard signs to their keypad codes, so both keys compare equal once stored. It does
// not look at Shift: 56 becomes 106 whatever was held, so callers must test for a digit or for
// Shift on the code as pressed.
int KrNormaliseKey(int vk) {
  switch (vk) {
    case 187:
      return 107;
    case 189:
      return 109;
    case 191:
      return 111;
    case 56:
      return 106;
    default:
      return vk;
  }
}

// A binding holds one modifier: Alt wins over Shift and Shift over Ctrl, so Ctrl+Alt+A is named
// "Alt+A". The modifier pointer may be null when only the prefix is wanted.
const char* KrModifierPrefix(const KrKeyMods& mods, int* modifier) {
  int m = KR_MODIFIER_NONE;
  const char* p = "";
  if (mods.alt) {
    m = KR_MODIFIER_ALT;
    p = "Alt+";
  } else if (mods.shift) {
    m = KR_MODIFIER_SHIFT;
    p = "Shift+";
  } else if (mods.ctrl) {
    m = KR_MODIFIER_CTRL;
    p = "Ctrl+";
  }
  if (modifier) *modifier = m;
  return p;
}

// ---- key capture ------------------------------------------------------------------------------

KrCapture KrCaptureLadder(int vk, bool editOpen, bool shiftDown, int row, const KR_struShortCut* records, int count) {
  // Keypad digits get the tip even while no cell is being edited; top-row digits get it only
  // during editing. The 8 is spared here because it may be the "*" key, which the Shift test
  // further down decides.
  if (IsPadDigit(vk) || (editOpen && IsTopDigit(vk) && vk != 56)) return Tip(kHotKeyTitle, kKrTipNoDigitAlone);
  if (!editOpen) return Outcome(KR_CAPTURE_DEFAULT);
  // Backspace unbinds the row. It returns before the duplicate check, so several rows can be off
  // at once with the same -1.
  if (vk == 8) {
    KrCapture c;
    c.outcome = KR_CAPTURE_STORE;
    c.key = -1;
    c.name = kKeyOff;
    return c;
  }
  if (!KrInLadderSet(vk)) return Outcome(KR_CAPTURE_IGNORE);
  if ((vk == 187 || vk == 56) && !shiftDown) return Outcome(KR_CAPTURE_IGNORE);
  KrCapture c;
  c.name = KrLadderKeyName(vk);
  c.key = KrNormaliseKey(vk);
  // Compares key codes, not names, and only the new one is folded here, so the stored ladder keys
  // must already be in normalised form.
  for (int i = 0; i < count; ++i)
    if (i != row && records[i].key == c.key) return Tip(kLadderDupTitle, kKrTipDuplicate);
  c.outcome = KR_CAPTURE_STORE;
  return c;
}

KrCapture KrCaptureAction(int vk, const KrKeyMods& mods, bool editOpen, int row,
                          const KR_struShortCutHotKeyTrd* records, int count) {
  if (!editOpen) return NotCaptured(vk);
  return CaptureNamedKey(vk, mods, row, records, count);
}

KrCapture KrCaptureFineTune(int vk, bool shiftDown, bool editOpen, int row, int col, int* action) {
  // The table has two rows: 0 is the price step and 1 the amount step.
  if (!editOpen || row < 0 || row > 1) return NotCaptured(vk);
  // Chosen order: the step column is judged first, so the "=" key there gets the same "digits only" tip
  // as every other non-digit key instead of the silent refusal "=" without Shift gets in the key columns.
  if (col == 1) {
    if (IsTopDigit(vk) || IsPadDigit(vk) || vk == 8) return Outcome(KR_CAPTURE_PASS);
    return Tip(kHotKeyTitle, kKrTipDigitsOnly);
  }
  if (col != 2 && col != 3) return NotCaptured(vk);
  if (!KrInHotKeySet(vk)) return NotCaptured(vk);
  KrCapture c;
  c.name = KrHotKeyName(vk);
  if (c.name == "=") {
    // Unshifted names are used in this table, so "=" counts only with Shift down and is then
    // stored under the name "+".
    if (!shiftDown) return Outcome(KR_CAPTURE_IGNORE);
    c.name = "+";
  }
  if (StartsWithDigit(c.name)) return Tip(kHotKeyTitle, kKrTipNoDigitAlone);
  c.outcome = KR_CAPTURE_STORE;
  c.key = vk;
  // Relies on each DOWN code being its UP code plus one: row 1, column 3 gives 16 + 1 = 17,
  // KR_HOTKEY_AMOUNT_DOWN. The action is written only when the key is to be stored.
  if (action) *action = (row == 0 ? KR_HOTKEY_PRICE_UP : KR_HOTKEY_AMOUNT_UP) + (col == 3 ? 1 : 0);
  return c;
}

KrCapture KrCaptureCode(int vk, const KrKeyMods& mods, bool editOpen, int row, int col,
                        const KR_struShortCutCode* records, int count) {
  if (!editOpen) return NotCaptured(vk);
  // Column 0 holds the contract code, which is typed as text, so its keys are not captured.
  if (col == 0) return Outcome(KR_CAPTURE_PASS);
  return CaptureNamedKey(vk, mods, row, records, count);
}

KrCapture KrCaptureRapid(int vk, bool editOpen, int row, const KR_struQXShortKey* records, int count) {
  if (!editOpen || !KrInHotKeySet(vk)) return NotCaptured(vk);
  KrCapture c;
  c.name = KrRapidKeyName(vk);
  c.key = KrNormaliseKey(vk);
  // Duplicates are found by key code, not by key name: every key but F1..F12 and the digits has an empty
  // name, so a name check would refuse B in one row after A in another (both empty) and leave the trader
  // only the function keys. The code check refuses only a key that is really bound twice; kept on purpose
  // (SettingsCapture.RapidRow pins it).
  for (int i = 0; i < count; ++i)
    if (i != row && records[i].key > 0 && KrNormaliseKey(records[i].key) == c.key)
      return Tip(kHotKeyTitle, kKrTipDuplicate);
  // Runs after the duplicate check. An empty name does not start with a digit, so unnamed keys go
  // on to be stored.
  if (StartsWithDigit(c.name)) return Tip(kHotKeyTitle, kKrTipNoDigitAlone);
  c.outcome = KR_CAPTURE_STORE;
  return c;
}

// ---- numeric edit -----------------------------------------------------------------------------

// The settings' fields type by the numeric edit's own rule, the order boxes' set at the field's digits; a digit
// refused because a number without a point has all its integer digits is the one the range tip answers.
KrNumEditVerdict KrEditCharVerdict(const std::string& text, int selStart, int selEnd, unsigned ch, const KrEditLimits& lim,
                                   int limit) {
  KrNumEditRules rules;
  rules.bDecimal = lim.limited ? 1 : 0;
  rules.nIntDigits = lim.intDigits;
  rules.nDecDigits = lim.decDigits;
  rules.nSet = KR_NUMEDIT_ORDER;
  const unsigned char byte = ch > 0xFF ? 0xFF : static_cast<unsigned char>(ch);  // past a byte: never a digit
  return KrNumEditJudgeKey(text, selStart, selEnd, byte, rules, limit);
}

KrEditVerdict KrEditCharRule(const std::string& text, int selStart, int selEnd, unsigned ch, const KrEditLimits& lim) {
  const KrNumEditVerdict v = KrEditCharVerdict(text, selStart, selEnd, ch, lim, 0);
  if (v.accepted) return KR_EDIT_ACCEPT;
  // A refusal for any other reason stays silent; only a full whole-number part asks the field to
  // show its range tip.
  return v.refusal == KR_NUMEDIT_REFUSED_WHOLE_FULL ? KR_EDIT_REFUSE_TIP : KR_EDIT_REFUSE;
}

// Builds the largest number of that many digits: 4 gives 9999. It stops at nine nines because ten
// would overflow an int; zero or negative digits give 0.
int KrDigitsLimit(int intDigits) {
  int v = 0;
  for (int i = 0; i < intDigits && i < 9; ++i) v = v * 10 + 9;
  return v;
}

std::string KrCountLimitTip(const char* field, int intDigits) {
  return std::string(field ? field : "") + "不能超过" + std::to_string(KrDigitsLimit(intDigits));
}

// Writes the upper bound as a row of nines, so 3 digits read "[0-999]". A negative count is held
// to 0 before it becomes an unsigned length.
std::string KrEditRangeTip(int intDigits) {
  return "输入的数值范围限定为[0-" + std::string(intDigits > 0 ? (size_t)intDigits : 0, '9') + "]";
}

// Drops leading zeros and a trailing point, then puts back the one zero a decimal needs: "007"
// becomes "7", "12." becomes "12", "000" becomes "0" and "0.50" stays as it is. An empty field
// stays empty.
std::string KrEditFocusLoss(const std::string& text) {
  if (text.empty()) return text;
  size_t i = 0;
  while (i < text.size() && text[i] == '0') ++i;
  std::string s = text.substr(i);
  if (s.empty()) return "0";
  if (s.back() == '.') s.pop_back();
  if (!s.empty() && s[0] == '.') s = "0" + s;
  return s;
}

// ---- risk page --------------------------------------------------------------------------------

void KrRiskFromRecords(const KR_struWindContTrade* records, int count, KrRiskFields& f) {
  for (int i = 0; i < count; ++i) {
    const KR_struWindContTrade& r = records[i];
    int on = r.enabled ? 1 : 0;
    // The count fields are ints and take the low 32 bits of the stored value; the margin and the
    // funds are read at full width instead.
    int low = (int)(uint32_t)(uint64_t)r.value1;
    switch (r.kind) {
      case KR_RISK_MARGIN_FLOOR:
        f.marginOn = on;
        f.margin = r.value1;
        break;
      case KR_RISK_SIDE_POSITION:
        f.positionOn = on;
        f.perUnderlying = low;
        break;
      case KR_RISK_SPECULATIVE:
        // Kinds 1 and 2 share one switch on the page, so when both records are present the later
        // one in the array decides it.
        f.positionOn = on;
        f.speculative = low;
        break;
      case KR_RISK_BOUGHT_FUNDS:
        f.fundOn = on;
        f.fund = r.value1;
        break;
      case KR_RISK_DAY_ORDERS:
        f.ordersOn = on;
        f.orders = low;
        break;
      case KR_RISK_DAY_CANCELS:
        f.cancelsOn = on;
        f.cancels = low;
        break;
      case KR_RISK_SINGLE_ORDER:
        f.singleOn = on;
        f.single = low;
        break;
      case KR_RISK_TOTAL_POSITION:
        f.allOn = on;
        f.all = low;
        break;
      case KR_RISK_DEEP_OUT_OF_MONEY:
        f.otmOn = on;
        // Thresholds are stored in hundredths of a percent: 2950 shows as 29.5.
        f.call = (double)r.value1 / 100.0;
        f.put = (double)r.value2 / 100.0;
        break;
      case KR_RISK_NEAR_EXPIRY:
        f.days = low;
        break;
      default:
        break;
    }
  }
}

// The kind already in each record chooses the field it receives, so the caller must pass records
// with their kinds set. No record is added or reordered, and an unknown kind is left untouched.
void KrRiskToRecords(const KrRiskFields& f, KR_struWindContTrade* records, int count) {
  for (int i = 0; i < count; ++i) {
    KR_struWindContTrade& r = records[i];
    auto put = [&r](int on, int64_t v) {
      r.enabled = on ? 1 : 0;
      r.value1 = v;
    };
    switch (r.kind) {
      case KR_RISK_MARGIN_FLOOR:
        put(f.marginOn, f.margin);
        break;
      case KR_RISK_SIDE_POSITION:
        // The shared switch is written to both kind 1 and kind 2, which keeps the pair in step for
        // the next load.
        put(f.positionOn, f.perUnderlying);
        break;
      case KR_RISK_SPECULATIVE:
        put(f.positionOn, f.speculative);
        break;
      case KR_RISK_BOUGHT_FUNDS:
        put(f.fundOn, f.fund);
        break;
      case KR_RISK_DAY_ORDERS:
        put(f.ordersOn, f.orders);
        break;
      case KR_RISK_DAY_CANCELS:
        put(f.cancelsOn, f.cancels);
        break;
      case KR_RISK_SINGLE_ORDER:
        put(f.singleOn, f.single);
        break;
      case KR_RISK_TOTAL_POSITION:
        put(f.allOn, f.all);
        break;
      case KR_RISK_DEEP_OUT_OF_MONEY:
        // The field holds two decimals at most: the nearest integer, so 0.29 stays 29.
        r.enabled = f.otmOn ? 1 : 0;
        r.value1 = (int64_t)llround(f.call * 100.0);
        r.value2 = (int)lround(f.put * 100.0);
        break;
      case KR_RISK_NEAR_EXPIRY:
        // The page has no switch for this limit, so the record's enabled flag keeps its value.
        r.value1 = f.days;
        break;
      default:
        break;
    }
  }
}

// Two decimals are always printed first, so stripping zeros stops at the point at the latest:
// 12.50 becomes "12.5", and 10.00 becomes "10" without losing its own zero.
std::string KrPercentText(double v) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// ---- order settings page ----------------------------------------------------------------------

bool KrSoundPathAccepted(const char* path) {
  if (!path || !*path) return true;
  size_t n = strlen(path);
  // Starts at 1 so that something must precede the extension: ".wav" alone is refused. The bound i
  // + 4 <= n keeps the look-ahead inside the text.
  for (size_t i = 1; i + 4 <= n; ++i)
    if (path[i] == '.' && tolower((unsigned char)path[i + 1]) == 'w' && tolower((unsigned char)path[i + 2]) == 'a' &&
        tolower((unsigned char)path[i + 3]) == 'v')
      return true;
  return false;
}

// Requires room for the terminating zero, so 259 bytes is the longest path PutText can store
// uncut.
bool KrSoundPathFits(const char* path) {
  return !path || strlen(path) < sizeof(KR_struDefaultParam{}.soundAcceptFile);
}

const char* KrOrderFormRefusal(const KrOrderForm& f) {
  // All three paths are tested for their type before any is tested for length, so a wrong type in
  // the last field is reported ahead of a long path in the first.
  for (const std::string& p : f.soundPath)
    if (!KrSoundPathAccepted(p.c_str())) return kKrSoundTipText;
  for (const std::string& p : f.soundPath)
    if (!KrSoundPathFits(p.c_str())) return kKrSoundLongTipText;
  return nullptr;
}

void KrOrderFormFromRecord(const KR_struDefaultParam& r, KrOrderForm& f) {
  f.confirmOrder = r.confirmOrder;
  f.confirmCancel = r.confirmCancel;
  f.cancelSame = r.cancelSameBeforeOrder;
  f.confirmCloseAll = r.confirmCloseAll;
  f.buyMode = r.condBuyPriceKind;
  f.buyChoice = r.condBuyPriceIndex;
  f.sellMode = r.condSellPriceKind;
  f.sellChoice = r.condSellPriceIndex;
  for (int i = 0; i < 4; ++i) f.quick[i] = std::to_string(r.quickAmount[i]);
  f.soundOn[0] = r.soundOnAccept;
  f.soundOn[1] = r.soundOnFail;
  f.soundOn[2] = r.soundOnFill;
  f.soundPath[0] = FieldText(r.soundAcceptFile, sizeof r.soundAcceptFile);
  f.soundPath[1] = FieldText(r.soundFailFile, sizeof r.soundFailFile);
  f.soundPath[2] = FieldText(r.soundFillFile, sizeof r.soundFillFile);
  f.closeCoveredFirst = r.closeCoveredFirst;
  f.activateOnHover = r.activateOnHover;
  f.maxAmount = std::to_string(r.maxOrderAmount);
  f.autoSplit = r.autoSplit;
}

// Returns false when a sound path is refused. By then the record holds the form's numbers, flags
// and price choices, while its three paths and closeCoveredFirst keep their former values.
bool KrOrderFormToRecord(const KrOrderForm& f, KR_struDefaultParam& r) {
  r.maxOrderAmount = KrParseIntField(f.maxAmount.c_str());
  r.autoSplit = f.autoSplit;
  r.confirmOrder = f.confirmOrder;
  r.confirmCancel = f.confirmCancel;
  r.cancelSameBeforeOrder = f.cancelSame;
  r.confirmCloseAll = f.confirmCloseAll;
  r.activateOnHover = f.activateOnHover;
  r.condBuyPriceKind = f.buyMode;
  r.condSellPriceKind = f.sellMode;
  r.condBuyPriceIndex = f.buyChoice;
  r.condSellPriceIndex = f.sellChoice;
  for (int i = 0; i < 4; ++i) r.quickAmount[i] = KrParseIntField(f.quick[i].c_str());
  r.soundOnAccept = f.soundOn[0];
  r.soundOnFail = f.soundOn[1];
  r.soundOnFill = f.soundOn[2];
  // Must come before the copies below, because PutText would silently cut a path that is too long.
  if (KrOrderFormRefusal(f)) return false;
  PutText(r.soundAcceptFile, f.soundPath[0]);
  PutText(r.soundFailFile, f.soundPath[1]);
  PutText(r.soundFillFile, f.soundPath[2]);
  r.closeCoveredFirst = f.closeCoveredFirst;
  return true;
}

// ---- number fields ----------------------------------------------------------------------------

double KrParseDoubleField(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  double v = strtod(text, &end);
  // No number at the start, an infinity and a NaN all read as 0. Text after a leading number is
  // ignored, so "1.5x" gives 1.5.
  if (end == text || !isfinite(v)) return 0;
  return v;
}

namespace {

// A count field's number cut toward zero; digits beyond what a double holds read as the largest number
// of their sign (so a pasted run of nines is over every limit, not 0); not a number gives 0.
double CountOf(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  // strtod sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // typed "inf" pass for a number too large.
  errno = 0;
  // reads-no-entry: a settings form's count, checked to its end; no order field
  double v = strtod(text, &end);
  if (end == text || isnan(v)) return 0;
  if (isinf(v) && errno != ERANGE) return 0;  // "inf" spelled out is no number
  return trunc(v);
}

}  // namespace

// The limits sit a little inside the 64-bit range, about 9.22e18, so the cast never meets a double
// it cannot represent. Anything at or past them becomes the extreme value of its sign.
int64_t KrParseInt64Field(const char* text) {
  double v = CountOf(text);
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return (int64_t)v;
}

// Counts past the int range stop at its ends: "3000000000" gives 2147483647. A double holds every
// int exactly, so the comparison loses nothing.
int KrParseIntField(const char* text) {
  double v = CountOf(text);
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return (int)-2147483647 - 1;
  return (int)v;
}

// ---- common-contract check --------------------------------------------------------------------

bool KrCheckCommonCodes(KR_struShortCutCode* records, int count, const std::string* codes,
                        const std::set<std::string>& known, bool serverFound, bool* cleared) {
  for (int i = 0; i < count; ++i) {
    // The typed codes are copied in even when no server list is there to check them; codes must
    // therefore hold count entries, as must cleared when it is given.
    PutText(records[i].code, codes[i]);
    if (cleared) cleared[i] = false;
  }
  // Without a server list an unknown code cannot be told from a good one, so the check fails but
  // no row is emptied.
  if (!serverFound) return false;
  bool pass = true;
  for (int i = 0; i < count; ++i) {
    // Reads the code back from the record, so what is looked up is the text as cut to the field,
    // at most 31 bytes.
    std::string code = FieldText(records[i].code, sizeof records[i].code);
    if (!code.empty() && !known.count(code)) {
      memset(records[i].code, 0, sizeof records[i].code);
      pass = false;
    }
  }
  // Runs after the unknown codes are gone, so their key names are removed too. A row needs both a
  // key name and a code; one with either missing is emptied and marked in cleared, but only an
  // unknown code makes the result false.
  for (int i = 0; i < count; ++i) {
    if (FieldText(records[i].keyName, sizeof records[i].keyName).empty() ||
        FieldText(records[i].code, sizeof records[i].code).empty()) {
      memset(records[i].code, 0, sizeof records[i].code);
      memset(records[i].keyName, 0, sizeof records[i].keyName);
      if (cleared) cleared[i] = true;
    }
  }
  return pass;
}
