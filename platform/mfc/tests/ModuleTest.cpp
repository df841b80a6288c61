// Module states across DLLs: deferred start, resource handles, dynamic creation, plug-in load
// and unload. Module A is linked; module B is loaded at run time like a plug-in.
#include <gtest/gtest.h>

#include "modules/TestModules.h"

namespace {

typedef void (*GetInfoFn)(TestModuleInfo*);
typedef int (*CountFn)();

TEST(Modules, DeferredStartResourceScopeAndDynamicCreation) {
    // Linked at start, yet nothing ran under the loader lock: InitInstance waits for the first
    // call that enters the module's state.
    EXPECT_EQ(0, ModA_PeekInitCount());
    TestModuleInfo a = {};
    ModA_GetInfo(&a);
    EXPECT_EQ(1, a.initCount);
    EXPECT_TRUE(a.threadJoinedInInit);
    HMODULE hA = GetModuleHandleA("KrAfxTestModA.dll");
    ASSERT_NE(nullptr, hA);
    EXPECT_EQ((HINSTANCE)hA, a.hInstance);
    EXPECT_EQ((HINSTANCE)hA, a.resourceInScope);
    EXPECT_STREQ("模块甲", a.text101);
    ModA_GetInfo(&a);
    EXPECT_EQ(1, a.initCount) << "InitInstance runs once";
    // Outside the scope the program's state is current again.
    EXPECT_EQ(GetModuleHandleA(nullptr), AfxGetResourceHandle());

    CObject* obj = RUNTIME_CLASS(CShape)->CreateObject();
    ASSERT_NE(nullptr, obj);
    EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_STREQ("CShape", obj->GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(&CShape::classCShape, CShape::GetThisClass());
    delete obj;
}

TEST(Modules, PluginLoadCreateTermUnload) {
    HMODULE hB = LoadLibraryA("KrAfxTestModB.dll");
    ASSERT_NE(nullptr, hB);
    auto peekInit = (CountFn)(void*)GetProcAddress(hB, "ModB_PeekInitCount");
    auto exitCount = (CountFn)(void*)GetProcAddress(hB, "ModB_ExitCount");
    auto getInfo = (GetInfoFn)(void*)GetProcAddress(hB, "ModB_GetInfo");
    ASSERT_TRUE(peekInit && exitCount && getInfo);
    EXPECT_EQ(0, peekInit());

    // Created by name through the class record of the plug-in; its base lives in module A.
    CRuntimeClass* cls = CRuntimeClass::FromName("CCircle");
    ASSERT_NE(nullptr, cls);
    EXPECT_TRUE(cls->IsDerivedFrom(RUNTIME_CLASS(CShape)));
    EXPECT_FALSE(RUNTIME_CLASS(CShape)->IsDerivedFrom(cls));
    EXPECT_EQ(RUNTIME_CLASS(CShape), cls->GetBaseClass());
    CObject* obj = cls->CreateObject();
    ASSERT_NE(nullptr, obj);
    ASSERT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_EQ(1, static_cast<CShape*>(obj)->Sides());
    delete obj;
    EXPECT_EQ(nullptr, CRuntimeClass::CreateObject("NoSuchClass"));

    // The hub's way in: start the module explicitly after loading it.
    EXPECT_TRUE(AfxInitModule(hB));
    EXPECT_EQ(1, peekInit());
    TestModuleInfo b = {};
    getInfo(&b);
    EXPECT_EQ(1, b.initCount);
    EXPECT_TRUE(b.threadJoinedInInit);
    EXPECT_STREQ("模块乙", b.text101) << "each module loads its own string 101";
    EXPECT_EQ((HINSTANCE)hB, b.resourceInScope);

    AfxTermModule(hB);
    EXPECT_EQ(1, exitCount());
    AfxTermModule(hB);
    EXPECT_EQ(1, exitCount()) << "ExitInstance runs once";
    FreeLibrary(hB);
    EXPECT_EQ(nullptr, CRuntimeClass::FromName("CCircle")) << "an unloaded module's classes are forgotten";
}

TEST(Modules, ProgramExitHookEndsLinkedModules) {
    TestModuleInfo a = {};
    ModA_GetInfo(&a);  // make sure A has started
    int before = ModA_ExitCount();
    AfxTermModules();
    EXPECT_EQ(before + 1, ModA_ExitCount());
    AfxTermModules();
    EXPECT_EQ(before + 1, ModA_ExitCount());
}

}  // namespace
