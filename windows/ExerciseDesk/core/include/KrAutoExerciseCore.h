// The automatic exercise page's rules without windows: the market conversion of the code list's market kinds,
// the strategy texts, the request rows of an agreement added (140500), deleted (140502, from the form or from
// a listed agreement) and listed (140503), and the texts of its questions, log lines and answers. Portable
// (no Windows header): tested natively and fuzzed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KrExerciseCore.h"
#include "TradeInline.h"
#include "TradeRecOptionExercise.h"

namespace krautoex {

enum {
  kFunAdd = 140500,
  kFunDelete = 140502,
  kFunList = 140503,
  kCallKind = 35,
  kPutKind = 36,
};

// The strategy value and agreement quantity of every request the form sends.
constexpr double kFormStrategyValue = 0.0001;

// The trade market of a code list's market kind: 1→2, 2→100, 3→101, 4→102, 5→103, 6→12, 7→11; -1 for others.
int MarketExchangeToTradeExchange(int marketKind);
// The trade market of a contract taken into the form: kind 0 gives market 1, others are converted.
int TakenMarket(int marketKind);
// The log line of a kind that could not be converted.
std::string ConversionFailureLog(int marketKind, int line);

// "实值X元即行权" (1), "盈利X元即行权" (2), "盈利百分比即行权" (3), "亏损百分比即行权" (4); empty for others.
const char* StrategyText(int type);
// 35 for a call ('C'), 36 for a put ('P'); -1 for other characters.
int OptionKindCode(char optionType);

// The form's contract and agreement.
struct FormContract {
  int market = 0;
  std::string contract;     // contract code
  std::string agreement;    // agreement number (delete only)
  std::string accountText;  // the form's account text (delete only: used when the shareholder row has none)
  int optionKind = 0;       // 35 or 36
  int strategyType = 1;
};

// The 140500 row from the form: holder is the 119-byte shareholder row of the market, ref the order reference.
CKROptionReqFun0500 AddRow(const char* common, const FormContract& f, const char* holder, const char* ref);
// The 140502 row from the form (no order reference).
CKROptionReqFun0501 DeleteRow(const char* common, const FormContract& f, const char* holder);
// The 140502 row of a listed agreement with the shareholder row of its market: the agreement's own values;
// the agreement's account text replaces the shareholder row's when it is not empty.
CKROptionReqFun0501 DeleteRowOf(const char* common, const CKROptionAnsFun0503& agreement, const char* holder);
// The 140503 query row: every agreement, paging '0'.
CKROptionReqFun0503 ListRow(const char* common);

// ---- texts ------------------------------------------------------------------------------------------------

std::string AlreadyText(const std::string& contract, const std::string& name);
std::string AddQuestion(const std::string& contract, const std::string& name, int strategyType);
std::string DeleteQuestion(const std::string& contract, const std::string& name, const std::string& agreement,
                           int strategyType);
// The question before deleting a listed agreement.
std::string ListDeleteQuestion(const CKROptionAnsFun0503& agreement);
// The level 2 log lines of rows sent.
std::string AddSentLog(const CKROptionReqFun0500& row);
std::string DeleteSentLog(const CKROptionReqFun0501& row);

// One line per 140500 answer row: the market text is "SH" for 12 and "SZ" for 11, the previous row's for
// another market (empty for the first).
std::vector<krexercise::AnswerLine> AddAnswerLines(const CKROptionAnsFun0500* rows, int count);
// One line per 140502 answer row.
std::vector<krexercise::AnswerLine> DeleteAnswerLines(const CKROptionAnsFun0502* rows, int count);

}  // namespace krautoex
