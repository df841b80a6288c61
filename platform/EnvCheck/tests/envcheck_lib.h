#pragma once
#include <string>
#include "KrExport.h"

#ifdef ENVCHECKLIB_BUILD
#define ENVCHECKLIB_API KR_DLL_EXPORT
#else
#define ENVCHECKLIB_API KR_DLL_IMPORT
#endif

// Allocated here, freed by the caller in another module.
ENVCHECKLIB_API std::string EnvCheck_MakeString(int n);
ENVCHECKLIB_API int EnvCheck_MakeArray(int*& out, int count);
// Frees a string that the caller allocated.
ENVCHECKLIB_API void EnvCheck_TakeString(std::string* s);
