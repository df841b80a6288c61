// The rules of the settings window's pages, as pure functions: key names and key capture, the
// numeric edit's character and focus-loss rules, the risk page's record <-> field mapping, the order
// page's record <-> control values, the rates page's parsing and the common-contract check.
// Portable (no Windows header): the pages read the window state, call these and apply the answer.
#pragma once

#include <stdint.h>

#include <set>
#include <string>

#include "KrNumEditRule.h"
#include "SettingsVault.h"

// ---- key names ----------------------------------------------------------------------------------

// Name of a key on the quick-trade ladder page.
std::string KrLadderKeyName(int vk);
// Name of a key on the hot-key and code-list pages.
std::string KrHotKeyName(int vk);
// Name of a key on the rapid-order page: F1..F12 and digits, every other key empty.
std::string KrRapidKeyName(int vk);
// Name of an action of the ladder and hot-key pages ("买入", ...); empty for others.
const char* KrActionName(int action);
// Name of an order kind of the rapid-order page; empty for others.
const char* KrRapidKindName(int kind);

bool KrInLadderSet(int vk);
bool KrInHotKeySet(int vk);
// 187 -> 107, 189 -> 109, 191 -> 111, 56 -> 106; others unchanged.
int KrNormaliseKey(int vk);

// Modifier state as the page reads it when the key arrives.
struct KrKeyMods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};
// Prefix ("Alt+", "Shift+", "Ctrl+" or empty, in that precedence) and its KR_MODIFIER_* code.
const char* KrModifierPrefix(const KrKeyMods& mods, int* modifier);

// ---- key capture --------------------------------------------------------------------------------

enum KrCaptureOutcome {
  KR_CAPTURE_STORE = 0,  // the cell and the open edit show name; the record gets key, name, modifier
  KR_CAPTURE_TIP,        // refused with the tip (tipTitle, tipText); the list gets the focus
  KR_CAPTURE_IGNORE,     // refused silently (the key is dropped)
  KR_CAPTURE_PASS,       // not captured: goes on to the control with the focus (typed)
  KR_CAPTURE_DROP,       // not captured: dropped, so Enter and Escape do not close the window
  KR_CAPTURE_DEFAULT,    // no cell open on the ladder page: the key gets the default handling
};

struct KrCapture {
  KrCaptureOutcome outcome = KR_CAPTURE_IGNORE;
  int key = 0;
  std::string name;
  int modifier = 0;
  const char* tipTitle = "";
  const char* tipText = "";
};

extern const char kKrTipNoDigitAlone[];  // "快捷键不能单独为数字"
extern const char kKrTipDuplicate[];     // "快捷键不能重复设置"
extern const char kKrTipDigitsOnly[];    // "设置的值只能为数字"

// Ladder page: key vk pressed with the key cell of row `row` open (editOpen) or no cell open.
// Backspace stores key -1 with the name "关闭".
KrCapture KrCaptureLadder(int vk, bool editOpen, bool shiftDown, int row, const KR_struShortCut* records, int count);
// Hot-key page action row `row` (record `row` of records); duplicates by name against every other record.
KrCapture KrCaptureAction(int vk, const KrKeyMods& mods, bool editOpen, int row,
                          const KR_struShortCutHotKeyTrd* records, int count);
// Fine-tune list, row 0 (price) or 1 (amount), column 1 (step), 2 (increase) or 3 (decrease).
// On KR_CAPTURE_STORE for columns 2 and 3, action is the record's action (14..17). Column 1 is judged
// before the "=" rule of the key columns: any non-digit key there, "=" included, gets the digits-only tip.
KrCapture KrCaptureFineTune(int vk, bool shiftDown, bool editOpen, int row, int col, int* action);
// Code list: column 0 types every key; column 1 as an action row against the other code records.
KrCapture KrCaptureCode(int vk, const KrKeyMods& mods, bool editOpen, int row, int col,
                        const KR_struShortCutCode* records, int count);
// Rapid-order row: duplicates by normalised key code against the other records.
KrCapture KrCaptureRapid(int vk, bool editOpen, int row, const KR_struQXShortKey* records, int count);

// ---- numeric edit -------------------------------------------------------------------------------

enum KrEditVerdict { KR_EDIT_ACCEPT = 0, KR_EDIT_REFUSE, KR_EDIT_REFUSE_TIP };
struct KrEditLimits {
  int limited = 0;
  int intDigits = 4;
  int decDigits = 3;
};
// The settings' number fields' typing rule: the numeric edit's one judge (KrNumEditJudgeKey, the order boxes' set;
// limited: decimal mode at intDigits and decDigits) for ch typed into text over [selStart, selEnd), held to the
// field's text limit of limit characters (0: none). Its reason is what the field says of a refused key.
KrNumEditVerdict KrEditCharVerdict(const std::string& text, int selStart, int selEnd, unsigned ch, const KrEditLimits& lim,
                                   int limit);
// The same judge's word as the settings window's three: taken, refused, or refused with the range tip (a digit
// into a number without a point whose integer digits are all there).
KrEditVerdict KrEditCharRule(const std::string& text, int selStart, int selEnd, unsigned ch, const KrEditLimits& lim);
// "输入的数值范围限定为[0-999]" for 3 integer digits.
std::string KrEditRangeTip(int intDigits);
// The largest number of intDigits digits (9999999 for 7; at most 9 digits).
int KrDigitsLimit(int intDigits);
// A count field's limit as the confirm names it: field + "不能超过" + the largest number of intDigits digits.
std::string KrCountLimitTip(const char* field, int intDigits);
extern const char kKrEditTipTitle[];  // "交易设置"
// The text a field takes when it loses the focus (empty stays empty).
std::string KrEditFocusLoss(const std::string& text);

// ---- risk page ----------------------------------------------------------------------------------

struct KrRiskFields {
  int marginOn = 0;
  int64_t margin = 0;
  int positionOn = 0;
  int perUnderlying = 0;
  int speculative = 0;
  int fundOn = 0;
  int64_t fund = 0;
  int ordersOn = 0;
  int orders = 0;
  int cancelsOn = 0;
  int cancels = 0;
  int singleOn = 0;
  int single = 0;
  int allOn = 0;
  int all = 0;
  int otmOn = 0;
  double call = 0;
  double put = 0;
  int days = 0;
};
void KrRiskFromRecords(const KR_struWindContTrade* records, int count, KrRiskFields& f);
// Writes the fields into the records of the kinds present; other kinds and bytes 17.. stay.
void KrRiskToRecords(const KrRiskFields& f, KR_struWindContTrade* records, int count);
// A threshold in percent as the field shows it ("5", "3.5", "0.29").
std::string KrPercentText(double v);

// ---- order settings page ------------------------------------------------------------------------

// Whether a sound path is taken: empty, or ".wav" (any letter case) after its first character.
bool KrSoundPathAccepted(const char* path);
// Whether a sound path fits its 260-byte record field with its end (259 characters at most).
bool KrSoundPathFits(const char* path);
extern const char kKrSoundTipTitle[];      // "设置"
extern const char kKrSoundTipText[];       // "音频文件格式不对，只支持wav的音频文件!"
extern const char kKrSoundLongTipText[];   // "音频文件路径过长，最多259个字符!"

// What the order page's controls hold; buyChoice / sellChoice are the selection of the combo of
// the current mode.
struct KrOrderForm {
  int confirmOrder = 0, confirmCancel = 0, cancelSame = 0, confirmCloseAll = 0;
  int buyMode = 0, buyChoice = 0, sellMode = 0, sellChoice = 0;
  std::string quick[4];
  int soundOn[3] = {0, 0, 0};
  std::string soundPath[3];
  int closeCoveredFirst = 0;
  int activateOnHover = 0;
  std::string maxAmount;
  int autoSplit = 0;
};
void KrOrderFormFromRecord(const KR_struDefaultParam& r, KrOrderForm& f);
// The tip text when the form's sound paths are refused (not a wave file first, then too long for its
// field), or null.
const char* KrOrderFormRefusal(const KrOrderForm& f);
// False when KrOrderFormRefusal refuses: the paths and the close priority are then not written.
bool KrOrderFormToRecord(const KrOrderForm& f, KR_struDefaultParam& r);

// ---- rates page and number fields ---------------------------------------------------------------

// A field's text read as a decimal number cut toward zero; not a number gives 0; bounded to int (a number
// too long for a double, such as a pasted run of nines, reads as the bound of its sign).
int KrParseIntField(const char* text);
int64_t KrParseInt64Field(const char* text);
double KrParseDoubleField(const char* text);

// ---- common-contract check ----------------------------------------------------------------------

// Codes known to the market (the maintained code list), each read within width bytes.
// records[i].code gets codes[i] first (the code cells' texts). Rows whose code is filled and not
// known are cleared (code, key name) and fail the check; rows whose key name or code is then
// empty are cleared without failing. serverFound false fails at once (records untouched beyond
// the code copy). Returns true when the check passes; cleared[i] tells which rows were emptied.
bool KrCheckCommonCodes(KR_struShortCutCode* records, int count, const std::string* codes,
                        const std::set<std::string>& known, bool serverFound, bool* cleared);
