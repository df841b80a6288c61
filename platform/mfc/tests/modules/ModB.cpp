// Test module B.
#include "TestModules.h"

#define KR_TEST_MODULE_FN(name) ModB_##name
#include "TestModuleCommon.inl"

IMPLEMENT_DYNCREATE(CCircle, CShape)
