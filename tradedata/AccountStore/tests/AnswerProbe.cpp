/*
 * Takes message 1825 and copies the answer head behind its wParam, with the lParam beside it, so
 * tests can check heads after the handler has returned.
 */
#include "AnswerProbe.h"

LRESULT CAnswerProbe::OnAnswer(WPARAM w, LPARAM l) {
  __KR_AnsHead_Normal h;
  std::memcpy(&h, reinterpret_cast<const void*>(w), sizeof h);
  heads.push_back(h);
  lparams.push_back(l);
  return 0;
}

bool CAnswerProbe::Create() {
  return CreateEx(0, nullptr, "answers", WS_OVERLAPPEDWINDOW, CRect(0, 0, 80, 60), nullptr, 0) != FALSE;
}

int CAnswerProbe::CountOf(int funNo) const {
  int n = 0;
  for (const auto& h : heads) n += h.nFunNo == funNo;
  return n;
}

BEGIN_MESSAGE_MAP(CAnswerProbe, CWnd)
  ON_MESSAGE(1825, OnAnswer)
END_MESSAGE_MAP()
