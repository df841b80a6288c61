// What the hot-key window's tests against the peer share: the texts of its tip dialogs kept as they show, each
// answered OK, and the check that a request whose later answers never come names its rows in one tip. Header
// only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KrPeerTrade.h"
#include "KrTradeWindowTest.h"
#include "OptionKeyDeskRes.h"

class OkdTipsTest : public KrTradeWindowTest {
 protected:
  // Every tip's text kept (and, with errors, every error dialog's) and the dialog answered OK. Any other dialog
  // goes to `other`, which closes it; without `other` its empty text is kept and it is answered OK.
  void CatchTips(std::function<void(CWnd*)> other, bool errors = false) {
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([this, other, errors](CWnd* dlg) {
      HWND body = ::GetDlgItem(dlg->m_hWnd, IDC_OKD_TIP_TEXT);
      if (!body && errors) body = ::GetDlgItem(dlg->m_hWnd, IDC_OKD_ERROR_TEXT);
      if (!body && other) {
        other(dlg);
        return;
      }
      char text[512] = {};
      if (body) ::GetWindowTextA(body, text, sizeof text);
      tips_.push_back(text);
      dlg->PostMessage(WM_COMMAND, IDOK, 0);
    });
  }
  std::string TipsText() const {
    std::string all;
    for (const std::string& t : tips_) all += "[" + t + "]";
    return all;
  }
  // The answers of funNo held at the peer after their first part: waits for the tip `want` that names the rows
  // whose answers never came, lets the held answers go, and checks that the tip showed and that it is the only
  // one naming rows left without an answer.
  void ExpectLostRowsNamedOnce(int funNo, const std::string& want) {
    const bool told = PumpUntil([&] { return std::find(tips_.begin(), tips_.end(), want) != tips_.end(); }, 15000);
    peer_.Release(funNo);
    EXPECT_TRUE(told) << TipsText();
    PumpFor(300);  // guards the check that the lost rows are named once
    EXPECT_EQ(1, std::count_if(tips_.begin(), tips_.end(),
                               [](const std::string& t) { return t.find("未收到应答") != std::string::npos; }))
        << TipsText();
  }

  std::vector<std::string> tips_;
};
