// What the trader is told of the cancels a server refused (an order filled or cancelled already, an order the
// server does not know): the one text every window that sends cancels shows, in its own box, whatever path sent
// them. The three kinds' cancel answers share one row layout (CKRStockAnsFun0201; the option and futures rows
// are the same type). A cancel the server took says nothing here: its outcome is in the order lists.
// The transport's own answers for rows whose outcome is unknown (the rest of a request lost, the link gone) are
// not refusals: the windows name those cancels to be looked up (UnknownCancelsText and its kin).
// Header only and portable.
#pragma once

#include <cstring>
#include <string>

#include "TradeRecStockOrder.h"

namespace krcancel_detail {
inline std::string Field(const char* s, size_t n) {
  std::string t(s, strnlen(s, n));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}
}  // namespace krcancel_detail

// headResult, headText: the answer head's result and text; rows, count: its rows (none for a refusal without
// rows). "" when nothing was refused; else one line per refused row, "合同号:[<order number>]撤单失败:<the
// server's text>" (the head's text for a row without one), or "撤单失败:<the head's text>" ("撤单失败" when it
// has none) for a refused answer without rows; the lines joined by "\r\n".
inline std::string KrCancelRefusalText(int headResult, const std::string& headText, const CKRStockAnsFun0201* rows,
                                       int count) {
  using krcancel_detail::Field;
  std::string text;
  bool anyRow = false;
  for (int i = 0; rows && i < count; ++i) {
    anyRow = true;
    const CKRStockAnsFun0201& r = rows[i];
    if (r.nResult == 0) continue;  // judged by the row's own result: a taken cancel may carry a text too
    std::string why = Field(r.szErrText, sizeof r.szErrText);
    if (why.empty()) why = headText;
    if (!text.empty()) text += "\r\n";
    text += "合同号:[" + Field(r.szText1, sizeof r.szText1) + "]撤单失败:" + why;
  }
  if (!anyRow && headResult != 0) text = headText.empty() ? std::string("撤单失败") : "撤单失败:" + headText;
  return text;
}
