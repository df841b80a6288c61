// Test module A.
#include "TestModules.h"

#define KR_TEST_MODULE_FN(name) ModA_##name
#include "TestModuleCommon.inl"

IMPLEMENT_DYNCREATE(CShape, CObject)
