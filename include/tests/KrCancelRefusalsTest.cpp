// The text of the cancels a server refused (KrCancelRefusals.h), over answers of the shapes servers send.
#include "KrCancelRefusals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Zeroing the whole row first, then copying at most size - 1 bytes, keeps both texts terminated
// even when the source fills the field.
CKRStockAnsFun0201 Row(int result, const char* orderNo, const char* why) {
  CKRStockAnsFun0201 r;
  std::memset(&r, 0, sizeof r);
  r.nResult = result;
  std::strncpy(r.szText1, orderNo, sizeof r.szText1 - 1);
  std::strncpy(r.szErrText, why, sizeof r.szErrText - 1);
  return r;
}

// A row is reported by its own result, not the head's: with results -1, 0 and -1 only the first
// and third are named, joined by one line break and with none at the end. The head's text steps in
// where a row has none, or where there are no rows.
TEST(KrCancelRefusals, EveryRefusedRowIsNamedWithTheServersText) {
  struct Case {
    const char* what;
    int headResult;
    std::string headText;
    std::vector<CKRStockAnsFun0201> rows;
    std::string want;
  } cases[] = {
      {"taken", 0, "撤单成功", {Row(0, "1001", "撤单成功")}, ""},
      {"filled already", -1, "委托已成交，不能撤单", {Row(-1, "1001", "委托已成交，不能撤单")},
       "合同号:[1001]撤单失败:委托已成交，不能撤单"},
      {"a row without a text takes the head's", -1, "委托已撤单", {Row(-1, "1002", "")}, "合同号:[1002]撤单失败:委托已撤单"},
      {"the refused rows of a cancel of all, the taken one left out", -1, "部分失败",
       {Row(-1, "1001", "委托已成交，不能撤单"), Row(0, "1002", ""), Row(-1, "1003", "委托已撤单")},
       "合同号:[1001]撤单失败:委托已成交，不能撤单\r\n合同号:[1003]撤单失败:委托已撤单"},
      {"trailing blanks of fixed fields", -1, "", {Row(-1, "1004  ", "废单不能撤单  ")}, "合同号:[1004]撤单失败:废单不能撤单"},
      {"a refusal without rows", -1, "账号未在本连接登录", {}, "撤单失败:账号未在本连接登录"},
      {"a refusal without rows or text", -1, "", {}, "撤单失败"},
      {"no rows, no refusal", 0, "", {}, ""},
  };
  // An empty case passes a null pointer with count 0, which covers the answers that carry no rows
  // at all.
  for (const Case& c : cases)
    EXPECT_EQ(c.want, KrCancelRefusalText(c.headResult, c.headText, c.rows.empty() ? nullptr : c.rows.data(),
                                          (int)c.rows.size()))
        << c.what;
}

}  // namespace
