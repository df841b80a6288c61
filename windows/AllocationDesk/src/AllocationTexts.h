// Texts both pages of the allocation window show.
#pragma once

namespace kralloc {
inline const char* const kNoAccount = "没有登录普通帐号，无法进行操作！";
inline const char* const kDirections[] = {"普通交易中心-->极速交易中心", "极速交易中心-->普通交易中心"};
}  // namespace kralloc
