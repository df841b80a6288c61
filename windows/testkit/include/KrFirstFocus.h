// The windows a trader types into and the first field of each: where the keyboard focus stands when the window
// opens, so that keys typed the moment it shows land there. Header only; the first-focus table test walks it, and
// a window test of one window may take its row.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct KrFirstField {
  int group, wndId;    // the hub's key of the window, as its menu opens it
  const char* caption;  // the window's caption, for messages
  const char* library;  // the plug-in that registers it
  int field;            // the control id of the first field
  int holder;           // the control id of the child window that holds the field (0: any that holds one shown)
  const char* typed;    // keys typed at once (digits and a point): the field's text then begins with them
};

inline const std::vector<KrFirstField>& KrFirstFields() {
  static const std::vector<KrFirstField> rows = {
      {40000, 40002, "普通交易", "OrderDesk", 7076, 0, "10000009"},       // 合约编码
      {40000, 40005, "热键交易", "OptionKeyDesk", 17019, 0, "10000001"},  // the active panel's code
      {40000, 40008, "股票交易", "StockDesk", 1045, 0, "600000"},         // 证券代码
      {40000, 40012, "股票热键", "StockKeyDesk", 9051, 0, "600000"},      // the active panel's code
      {40000, 40016, "高频交易", "RapidOrderPad", 10004, 0, "600000"},    // 证券代码
      {40000, 40006, "行权", "ExerciseDesk", 1004, 0, "3"},               // 行权数量 (the contract comes from the list)
      {40000, 40007, "锁定/解锁", "CoverLock", 9002, 0, "510050"},        // 证券代码
      {40000, 50011, "资金股份调拨", "AllocationDesk", 1024, 0, "100"},   // 转账金额
      {50000, 50006, "银衍转账", "BankLinkDesk", 1001, 0, "123456"},      // 银行密码 (资金密码 greyed unless asked)
      {10000, 10002, "期权计算器", "PricingCalc", 6002, 0, "25"},         // 波动率 (the contract is picked)
      {10000, 10001, "交易设置", "SettingsVault", 14070, 0, "5"},         // the first page's first number
      {40000, 40015, "组合保证金", "ComboMarginDesk", 11006, 0, "1"},     // the first leg's quantity
      {40000, 40010, "ETF", "EtfDesk", 1054, 0, "510050"},                // the ETF's code (completed to its item)
  };
  return rows;
}
