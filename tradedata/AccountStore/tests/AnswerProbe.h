// A window that copies the answer heads it receives, as window code does.
#pragma once

#include "KrAfx.h"

#include <cstring>
#include <vector>

#include "KrHeads.h"

class CAnswerProbe : public CWnd {
public:
  std::vector<__KR_AnsHead_Normal> heads;
  std::vector<LPARAM> lparams;
  afx_msg LRESULT OnAnswer(WPARAM w, LPARAM l);
  bool Create();
  // How many heads of a function number arrived.
  int CountOf(int funNo) const;
  DECLARE_MESSAGE_MAP()
};
