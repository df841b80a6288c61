/*
 * Supplies the rules of an option order box: it finds a contract, proposes a starting price, steps
 * the typed price and quantity, checks the input and words the confirmation and failure texts.
 * Prices are integers of 1/10000 yuan, so a tick is 1 at four decimals and 10 otherwise.
 * OkdCheckInput parses the texts, brings in OkdLimitMessage when asked, and hands the numbers out
 * when no message is left. The functions keep no state between calls.
 */
#include "KrOptionKeyDeskCore.h"
#include "KrFormat.h"
#include "KrOrderBoxRules.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {


}  // namespace

const KRMD_struOptionBasicInfo* OkdFindBasic(const KRMD_struOptionBasicInfo* basics, int count, const char* code) {
  // An empty code would compare equal to a record whose code is empty, so it is refused up front.
  if (!basics || !code || !*code) return nullptr;
  for (int i = 0; i < count; ++i) {
    const KRMD_struOptionBasicInfo& b = basics[i];
    // The caller may pass either kind of code. Both are tested on one record before the next, so
    // the earliest record wins whichever code matched.
    if (strncmp(b.szTradeCode, code, sizeof b.szTradeCode) == 0) return &b;
    if (strncmp(b.szOptionCode, code, sizeof b.szOptionCode) == 0) return &b;
  }
  return nullptr;
}

int32_t OkdDefaultPrice(const KRMD_struOptionSnapshot* snap, const KRMD_struOptionBasicInfo* basics, int count,
                        int source, int offset, int decimals) {
  if (!snap) return 0;
  int64_t base = 0;
  // The sources run from the highest price to the lowest: 0 high limit, 1 to 5 side 2 from level 4
  // down to 0, 6 last, 7 to 11 side 1 from level 0 up to 4, 12 low limit. Source 2 thus reads
  // arrnSide2Price[3].
  if (source == 0 || source == 12) {
    const KRMD_struOptionBasicInfo* b = nullptr;
    for (int i = 0; basics && i < count && !b; ++i)
      if (strncmp(basics[i].szOptionCode, snap->szCode, sizeof snap->szCode) == 0) b = &basics[i];
    if (b) base = source == 0 ? b->nHighLimitPrice : b->nLowLimitPrice;
  } else if (source >= 1 && source <= 5) {
    base = snap->arrnSide2Price[5 - source];
  } else if (source == 6) {
    base = snap->nLastPrice != 0 ? snap->nLastPrice : snap->nRefPrice;
  } else if (source >= 7 && source <= 11) {
    base = snap->arrnSide1Price[source - 7];
  }
  // Leaves before the offset is added, so a missing price stays 0.
  if (base <= 0) return 0;
  static const int kTicks[] = {20, 10, 5, 2, 1, 0, -1, -2, -5, -10, -20};
  // The offset is a position in the table, and one outside 0 to 10 means one tick up. Position 8
  // is -5 ticks, so 1234 at three decimals becomes 1184.
  const int ticks = offset >= 0 && offset <= 10 ? kTicks[offset] : 1;
  const int64_t price = base + (int64_t)ticks * (decimals == 4 ? 1 : 10);
  if (price <= 0) return 0;
  // The sum is held in 64 bits and capped before narrowing, so a large price cannot wrap to a
  // negative one.
  return price > INT32_MAX ? INT32_MAX : (int32_t)price;
}

bool OkdPriceSelection(const char* text, int* start, int* end) {
  if (!text) return false;
  const int len = (int)strlen(text);
  const char* dot = strchr(text, '.');
  // Counts the digits after the dot, or the whole length without one. In 0.1234 the range is 4 to
  // 6, the last two digits; a single decimal is selected alone. With two or none the result is
  // false and start and end stay untouched.
  const int n = dot ? len - (int)(dot - text) - 1 : len;
  if (n > 2) {
    *start = len - 2;
    *end = len;
    return true;
  }
  if (n == 1) {
    *start = len - 1;
    *end = len;
    return true;
  }
  return false;
}

bool OkdStepPrice(const char* text, int decimals, bool add, int step, std::string* out) {
  const int64_t tick = decimals == 4 ? 1 : 10;
  const int64_t value = KrOrderPrice(text ? text : "", decimals) + (add ? 1 : -1) * tick * step;
  // A step that would reach 0 or less is refused and leaves the old text in place.
  if (value <= 0) return false;
  *out = KrPriceText(value, decimals);
  return true;
}

bool OkdStepQuantity(const char* text, bool add, int step, std::string* out) {
  long long value = KrOrderQuantity(text ? text : "");
  // A negative parse result counts as 0, so stepping up starts from there.
  if (value < 0) value = 0;
  value += add ? step : -step;
  if (value < 0) value = 0;
  // Stepping 3 down by 5 is held at 0 and refused, with out unchanged.
  if (value <= 0) return false;
  *out = KrFormat("%lld", value);
  return true;
}

std::string OkdLimitMessage(int64_t price, const KRMD_struOptionBasicInfo* basic, int decimals) {
  // Without a basic record both limits are 0, so a price above 0 is reported as over the limit. A
  // price equal to a limit passes.
  const uint32_t low = basic ? basic->nLowLimitPrice : 0, high = basic ? basic->nHighLimitPrice : 0;
  const bool four = decimals == 4;
  if ((uint64_t)price < low)
    return KrFormat(four ? "委托价格[%.4f]小于跌停价[%.4f]" : "委托价格[%.3f]小于跌停价[%.3f]", price / 10000.0, low / 10000.0);
  if ((uint64_t)price > high)
    return KrFormat(four ? "委托价格[%.4f]大于涨停价[%.4f]" : "委托价格[%.3f]大于涨停价[%.3f]", price / 10000.0, high / 10000.0);
  return std::string();
}

// Later checks overwrite earlier ones: a limit message replaces the first input error, and a
// missing contract code replaces both. That last case returns no focus although a message is set,
// so callers must test the message and not the focus.
OkdFocus OkdCheckInput(const OkdInputCheck& in, std::string* message, int64_t* priceOut, int64_t* quantityOut) {
  message->clear();
  OkdFocus focus = OKD_FOCUS_NONE;
  const char* priceText = in.priceText ? in.priceText : "";
  const char* quantityText = in.quantityText ? in.quantityText : "";
  const bool hasPrice = *priceText != '\0';
  // Exactly the numbers shown, or refused: "0.23456" at four decimals and "1.5" are no price and no quantity.
  const int64_t price = KrOrderPrice(priceText, in.decimals);
  const long long quantity = KrOrderQuantity(quantityText);
  if (!in.tradeCode || !*in.tradeCode) {
    *message = "请选择委托品种";
    focus = OKD_FOCUS_CODE;
  } else if (!hasPrice || price <= 0) {
    // A price of 0 is no limit price: the row would be refused right before the send.
    *message = "请输入正确的委托价格";
    focus = OKD_FOCUS_PRICE;
  } else if (!*quantityText || quantity <= 0) {
    // A quantity of 0 would plan no row at all and the order would vanish without a word.
    *message = "请输入正确的委托数量";
    focus = OKD_FOCUS_QUANTITY;
  } else if (!in.split && quantity > in.maxPerOrder) {
    *message = KrFormat("委托数量[%lld]大于单笔限价委托数量上限[%d]", quantity, in.maxPerOrder);
    focus = OKD_FOCUS_QUANTITY;
  }
  if (price > 0 && in.limitCheck) {
    std::string limit = OkdLimitMessage(price, in.basic, in.decimals);
    if (!limit.empty()) {
      *message = limit;
      focus = OKD_FOCUS_PRICE;
    }
  }
  if (!in.contractCode || !*in.contractCode) {
    *message = "未获取到行情代码表信息!";
    focus = OKD_FOCUS_NONE;
  }
  // The outputs are written only on success; otherwise the caller's values stay as they were.
  if (message->empty()) {
    if (priceOut) *priceOut = price;
    if (quantityOut) *quantityOut = quantity;
  }
  return focus;
}

std::string OkdSummaryText(const char* tradeMode, const char* code, const char* name, int64_t quantity,
                           int64_t price, int64_t contractUnit, int decimals, int rows) {
  // Multiplied as integers and scaled once: unit 10000, price 1234 and quantity 3 give 3702.00.
  const double amount = (double)(contractUnit * price * quantity) / 10000.0;
  const std::string count = rows > 1 ? KrFormat("\r\n委托笔数:%d", rows) : std::string();
  return KrFormat("\r\n交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n委托数量:%lld\r\n委托价格:%s元\r\n"
                  "委托金额:%.2f元%s\n-------------------------------\n",
                  tradeMode, code, name, (long long)quantity, KrPriceText(price, decimals).c_str(), amount,
                  count.c_str());
}

std::string OkdFailureText(const char* error, const char* tradeType, const char* code, int64_t quantity,
                           int64_t price) {
  // The price has four decimals here whatever the contract, unlike OkdSummaryText.
  return KrFormat("委托失败:%s\r\n交易方式:%s\r\n合约编码:%s\r\n委托数量:%lld\r\n委托价格:%.4f元\n-------------------------------\n",
                error, tradeType, code, (long long)quantity, price / 10000.0);
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Maps a character to a Windows virtual-key code. The four arithmetic signs give the numeric
// keypad's codes. Letters use their upper-case ASCII value, and digits pass through because their
// codes equal their characters.
int OkdCharKeyCode(unsigned char c) {
  switch (c) {
    case '*': return 106;
    case '+': return 107;
    case '-': return 109;
    case '/': return 111;
    case '=': return 187;
    case '\\': return 220;
    default: break;
  }
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return c;
}

// A step key is rejected in each field, so its character does not land in the text. Backspace
// arrives as a character too and must pass, or deleting would stop working.
bool OkdRejectsChar(OkdField field, char c, bool stepKey) {
  switch (field) {
    case OKD_FIELD_PRICE: return stepKey || !(IsDigit(c) || c == '.' || c == '\b');
    case OKD_FIELD_QUANTITY: return stepKey || !(IsDigit(c) || c == '\b');
    default: return stepKey;
  }
}
