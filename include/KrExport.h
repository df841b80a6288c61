// Import and export markers for the system's libraries.
// A library's public header does:
//   #ifdef ORDERCODEC_BUILD
//   #define ORDERCODEC_API KR_DLL_EXPORT
//   #else
//   #define ORDERCODEC_API KR_DLL_IMPORT
//   #endif
// and its CMakeLists.txt defines ORDERCODEC_BUILD privately. In the native host build the libraries are
// static and both markers are empty.
#pragma once

#if defined(_WIN32)
#define KR_DLL_EXPORT __declspec(dllexport)
#define KR_DLL_IMPORT __declspec(dllimport)
#else
#define KR_DLL_EXPORT
#define KR_DLL_IMPORT
#endif

#ifdef __cplusplus
#define KR_EXTERN_C extern "C"
#else
#define KR_EXTERN_C
#endif
