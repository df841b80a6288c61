// Small helpers the asset window's layouts share: their images beside the program, their fonts, the log
// module.
#pragma once

#include <string>

#include "KrAfx.h"
#include "KrGdiPlus.h"
#include "KrPath.h"

namespace krassetui {

const int kLogModule = 50002;

// config\icon\<name> beside the program, decoded; null when missing.
inline Gdiplus::Bitmap* LoadImageBeside(const char* name) {
  char exe[MAX_PATH] = {0};
  const DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder(exe, n);
  const size_t cut = folder.find_last_of("\\/");
  folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
  return KrLoadImageFile(KrPathJoin(folder, "config", "icon", name).c_str());
}

// "宋体" of the given height and weight: default character set, output and clipping precision, proof
// quality, variable pitch.
inline BOOL MakeFont(CFont& font, int height, int weight) {
  return font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "宋体");
}

}  // namespace krassetui
