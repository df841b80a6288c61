// A message-only window that keeps a copy of every answer head sent to it under one message, as window code
// does (header-only: the test links KrAfx).
#pragma once

#include <cstring>
#include <vector>

#include "KrAfx.h"
#include "KrHeads.h"

class KrAnswerSink : public CWnd {
 public:
  explicit KrAnswerSink(UINT msg) : msg_(msg) {}
  std::vector<__KR_AnsHead_Normal> heads;
  bool Create() { return CreateEx(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr) != FALSE; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message != msg_) return CWnd::WindowProc(message, w, l);
    __KR_AnsHead_Normal h;
    std::memcpy(&h, reinterpret_cast<const void*>(w), sizeof h);
    heads.push_back(h);
    return 1;
  }

 private:
  UINT msg_;
};
