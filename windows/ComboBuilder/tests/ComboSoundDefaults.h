// The order-default settings the builder's order tests run under: the sent and the failure sound switched on.
// Set() keeps the settings it replaces; Restore() (or the end of the object) puts them back.
#pragma once
#include <cstring>
#include <vector>

#include "KrQueryKitCore.h"
#include "SettingsVault.h"

class ComboSoundDefaults {
 public:
  static constexpr const char* kSentSound = "c:\\snd\\ok.wav";
  static constexpr const char* kFailedSound = "c:\\snd\\bad.wav";

  void Set() {
    Restore();
    KR_GetDefaultParam(saved_, savedCount_, 0);
    std::vector<char> rec(krquery::kDefaultParamSize, 0);
    const int on = 1;
    std::memcpy(rec.data() + 72, &on, 4);
    std::strcpy(rec.data() + 76, kSentSound);
    std::memcpy(rec.data() + 336, &on, 4);
    std::strcpy(rec.data() + 340, kFailedSound);
    KR_SetDefaultParam(rec.data(), 1);
  }
  void Restore() {
    if (!saved_) return;
    KR_SetDefaultParam(saved_, savedCount_);
    delete[] static_cast<char*>(saved_);
    saved_ = nullptr;
    savedCount_ = 0;
  }
  ~ComboSoundDefaults() { Restore(); }

 private:
  void* saved_ = nullptr;
  int savedCount_ = 0;
};
