# What keeps the build short: ccache set up from the project itself, shared precompiled headers, and a host
# build of only what its tests, fuzzers and benchmarks need. scripts/build-cost.sh prints what a build cost.

# Every saving below beyond step one (GoogleMock out of the tests' precompiled header, unity batches) can be
# turned off together, so that the cost before and after is measured on one tree:
#   cmake --preset win -B build/before -DKR_BUILD_COST_TUNING=OFF -DKR_COMPILE_TIMER=ON
option(KR_BUILD_COST_TUNING "Unity batches and the lean test precompiled header" ON)

# ---- ccache ---------------------------------------------------------------------------------------------------
# Paths under the source tree are hashed relative to the build folder, so two checkouts (or a fresh clone in
# another folder) share their hits; the precompiled headers need the two sloppiness settings to be cached at all.
# A miss costs little on top of the compile: the depend mode takes the unit's headers from the compiler's own
# dependency file (-MD) instead of running the preprocessor once more, and the inode cache hashes each header
# (the precompiled ones are 100-170 MB) once per build instead of once per unit. Measured on a window test unit of
# 5.8 s (one core, empty cache, two rounds): plain ccache added 1.8-3.1 s, these two settings 0.04-0.16 s.
find_program(KR_CCACHE ccache)
option(KR_COMPILE_TIMER "Record each compile's CPU time in compile-times.txt (scripts/build-cost.sh)" OFF)
# The compilers' heap on transparent huge pages where the kernel offers them on request (glibc 2.35 and later;
# older ones ignore the setting): a compiler touches some hundreds of megabytes once, and every small page of it
# costs a fault. Measured on eleven units of the Windows preset (one core, three rounds): 4 % less CPU time.
option(KR_COMPILER_HUGEPAGES "Compilers' heap on transparent huge pages (GLIBC_TUNABLES)" ON)
set(KR_LAUNCHER_ENV)
if(KR_COMPILER_HUGEPAGES)
  set(KR_LAUNCHER_ENV GLIBC_TUNABLES=glibc.malloc.hugetlb=1)
endif()
set(KR_LAUNCHER)
if(KR_CCACHE)
  set(KR_LAUNCHER /usr/bin/env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_SLOPPINESS=pch_defines,time_macros
                  CCACHE_DEPEND=1 CCACHE_INODECACHE=1 ${KR_LAUNCHER_ENV})
  if(KR_COMPILE_TIMER)
    list(APPEND KR_LAUNCHER ${CMAKE_SOURCE_DIR}/scripts/compile-timer.sh)
  else()
    list(APPEND KR_LAUNCHER ${KR_CCACHE})
  endif()
elseif(KR_COMPILE_TIMER)
  set(KR_LAUNCHER /usr/bin/env KR_TIMER_NO_CCACHE=1 ${KR_LAUNCHER_ENV} ${CMAKE_SOURCE_DIR}/scripts/compile-timer.sh)
elseif(KR_LAUNCHER_ENV)
  set(KR_LAUNCHER /usr/bin/env ${KR_LAUNCHER_ENV})
endif()
if(KR_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${KR_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KR_LAUNCHER})
endif()

# ---- optimisation level of the window code (Windows build) ------------------------------------------------------
# The window and control libraries, the shell and the test peer spend their run time waiting on messages, sockets
# and the user; -O2's extra passes cost them a sixth more compile time (user CPU) and buy nothing a test or a trader
# sees. They compile at KR_WINDOW_OPT, with a precompiled header family of their own at that level (KrPchWinLight). The data layers, coders, engines and the platform below the windows keep the build
# type's level (their speed is measured), and the tests keep their own -O0.
set(KR_WINDOW_OPT -O1 CACHE STRING "Windows build: optimisation level of the window, control, shell and peer code")
set(KR_WINDOW_OPT_ROOTS windows controls shell peer theme platform/mfc)

function(kr_apply_window_opt)
  if(KR_HOST OR NOT KR_BUILD_COST_TUNING OR NOT KR_WINDOW_OPT)
    return()
  endif()
  _kr_targets_in(${CMAKE_SOURCE_DIR} all)
  set(n 0)
  foreach(t ${all})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR t MATCHES "^KrPch")
      continue()
    endif()
    get_target_property(is_test ${t} KR_TEST)
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    set(window OFF)
    foreach(r ${KR_WINDOW_OPT_ROOTS})
      if(rel STREQUAL r OR rel MATCHES "^${r}/")
        set(window ON)
      endif()
    endforeach()
    if(NOT window OR is_test)
      continue()
    endif()
    # After the build type's own -O2, so it is the level that counts.
    target_compile_options(${t} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${KR_WINDOW_OPT}>)
    set_target_properties(${t} PROPERTIES KR_WINDOW_OPT ON)
    math(EXPR n "${n} + 1")
  endforeach()
  message(STATUS "window code at ${KR_WINDOW_OPT}: ${n} targets")
endfunction()

# ---- precompiled headers ----------------------------------------------------------------------------------------
# Most units spend their time reading the same headers: GoogleTest and GoogleMock in every test, the MFC-like
# layer (and windows.h under it) in every window library. Each family's headers are compiled once, in a target of
# their own, and every target of the family reuses them. A target is put in a family at the end of the configure
# (kr_apply_pch): tests by kr_add_gtest, window code by linking KRAfx (directly or through another library).
# GCC falls back to the headers' text when a unit's flags do not fit a precompiled header (-Winvalid-pch says so),
# so a family only takes units compiled with its flags.
option(KR_PCH "Shared precompiled headers" ON)
set(KR_PCH_STD <algorithm> <array> <atomic> <cstdint> <cstring> <functional> <map> <memory> <mutex> <string>
               <thread> <vector>)

# kr_pch_family(<name> <test: ON|OFF> <headers...>): the target that compiles a family's headers.
# The tests' headers. GoogleMock is left out: most tests use only GoogleTest, and reading GoogleMock's headers
# cost every test unit more than the few that use it (they include <gmock/gmock.h> themselves) gain.
if(KR_BUILD_COST_TUNING)
  set(KR_PCH_TEST_HEADERS <gtest/gtest.h>)
else()
  set(KR_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
endif()

function(kr_pch_family name test)
  set(dummy ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${dummy})
    file(WRITE ${dummy} "// The unit that builds the ${name} precompiled headers.\n")
  endif()
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${dummy})
  if(test)
    # The test units' own flags (kr_add_gtest): executables, -O0.
    target_link_libraries(${name} PRIVATE gmock gtest)
    target_compile_options(${name} PRIVATE -O0)
    target_compile_definitions(${name} PRIVATE KR_PLAIN_INLINE)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    if(KR_HOST)
      target_compile_options(${name} PRIVATE -fPIE)
    endif()
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # No time stamp in the precompiled header: ccache can restore it and the units that use it still hit.
    target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# The targets a target links, through the libraries' interfaces (generator expressions are left out). With a
# third argument ALL: through every library's own links too, a static library's private ones ($<LINK_ONLY:...>
# in its interface) included: what a program linking the target is linked with.
function(_kr_link_closure target out)
  set(all OFF)
  if(ARGC GREATER 2 AND ARGV2 STREQUAL "ALL")
    set(all ON)
  endif()
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND (all OR t STREQUAL target))
      get_target_property(libs ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l ${libs} ${ilibs})
      if(all)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      endif()
      if(l AND NOT l MATCHES "NOTFOUND$" AND NOT l MATCHES "^\\$<" AND TARGET ${l})
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Definitions that change what windows.h and the C runtime declare: a unit with one of them keeps its own
# reading of the headers.
set(KR_PCH_FOREIGN_DEFS UNICODE _UNICODE WIN32_LEAN_AND_MEAN)

function(_kr_targets_in dir out)
  get_property(ts DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(s ${subs})
    _kr_targets_in(${s} more)
    list(APPEND ts ${more})
  endforeach()
  set(${out} ${ts} PARENT_SCOPE)
endfunction()

function(kr_apply_pch)
  if(NOT KR_PCH)
    return()
  endif()
  _kr_targets_in(${CMAKE_SOURCE_DIR} all)
  get_directory_property(global_opts DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  set(have_win OFF)
  if(NOT KR_HOST AND TARGET KRAfx)
    set(have_win ON)
    # GDI+ (gdiplus.h and the C++ <math.h> under it) in the window headers as well: measured, it made every
    # window unit that does not use it (three in four) about 0.7 CPU-s dearer to load the larger header and
    # saved the others next to nothing, so it is off. Visible to every window unit, it must not change what
    # any of them calls: a unit that called a C math function unqualified on a float would get the float
    # overload (today the window code calls them qualified or on doubles).
    option(KR_PCH_GDIPLUS "GDI+ in the window precompiled headers" OFF)
    set(win_headers <KrAfx.h>)
    if(KR_BUILD_COST_TUNING AND KR_PCH_GDIPLUS)
      list(APPEND win_headers <KrGdiPlus.h>)
    endif()
    kr_pch_family(KrPchWin OFF ${win_headers} ${KR_PCH_STD})
    target_link_libraries(KrPchWin PRIVATE KRAfx)
    kr_pch_family(KrPchWinTest ON ${win_headers} ${KR_PCH_TEST_HEADERS} ${KR_PCH_STD})
    target_link_libraries(KrPchWinTest PRIVATE KRAfx)
    # The window code at its own level (kr_apply_window_opt): the headers compiled with the same flags.
    kr_pch_family(KrPchWinLight OFF ${win_headers} ${KR_PCH_STD})
    target_link_libraries(KrPchWinLight PRIVATE KRAfx)
    target_compile_options(KrPchWinLight PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${KR_WINDOW_OPT}>)
  endif()
  kr_pch_family(KrPchTest ON ${KR_PCH_TEST_HEADERS} ${KR_PCH_STD})
  foreach(t ${all})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR t MATCHES "^KrPch" OR t STREQUAL "KRAfx")
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    if(NOT srcs MATCHES "\\.(cpp|cc|cxx)(;|$)")
      continue()
    endif()
    _kr_link_closure(${t} closure)
    # Definitions and options of the target and of everything it links.
    set(defs)
    set(opts)
    foreach(c ${closure})
      get_target_property(d ${c} INTERFACE_COMPILE_DEFINITIONS)
      get_target_property(o ${c} INTERFACE_COMPILE_OPTIONS)
      list(APPEND defs ${d})
      list(APPEND opts ${o})
    endforeach()
    get_target_property(d ${t} COMPILE_DEFINITIONS)
    get_target_property(o ${t} COMPILE_OPTIONS)
    list(APPEND defs ${d})
    # Options beyond the build's own (add_compile_options) set a target apart.
    get_target_property(light ${t} KR_WINDOW_OPT)
    foreach(x ${o})
      if(light AND x STREQUAL "$<$<COMPILE_LANGUAGE:C,CXX>:${KR_WINDOW_OPT}>")
        continue()
      endif()
      if(NOT x IN_LIST global_opts)
        list(APPEND opts ${x})
      endif()
    endforeach()
    list(REMOVE_ITEM opts NOTFOUND o-NOTFOUND d-NOTFOUND)
    set(foreign OFF)
    foreach(f ${KR_PCH_FOREIGN_DEFS})
      if(f IN_LIST defs)
        set(foreign ON)
      endif()
    endforeach()
    get_target_property(is_test ${t} KR_TEST)
    set(win OFF)
    if(have_win AND ("KRAfx" IN_LIST closure))
      set(win ON)
    endif()
    set(family)
    if(is_test)
      if(win)
        set(family KrPchWinTest)
      else()
        set(family KrPchTest)
      endif()
    elseif(win AND NOT opts)
      # A window library or program with the plain flags.
      if(light)
        set(family KrPchWinLight)
      else()
        set(family KrPchWin)
      endif()
    endif()
    if(family AND NOT foreign)
      list(APPEND members_${family} ${t})
      target_precompile_headers(${t} REUSE_FROM ${family})
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # ccache hashes the precompiled header itself rather than reading it as text.
        target_compile_options(${t} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
      endif()
    endif()
  endforeach()
  foreach(f KrPchTest KrPchWinTest KrPchWin KrPchWinLight)
    list(LENGTH members_${f} n)
    message(STATUS "precompiled headers ${f}: ${n} targets")
  endforeach()
endfunction()

# ---- unity batches ----------------------------------------------------------------------------------------------
# A checked target compiles its sources in batches of up to KR_UNITY_BATCH (CMake's unity build): the headers its
# sources share (GoogleTest, the layer under test, windows.h) are read once per batch rather than once per source.
#
# Only checked targets are batched, so that a library or test added later never meets a clash unannounced:
#   - opt in: kr_unity(<target>...) in the target's CMakeLists.txt after it is created (or its name in
#     KR_UNITY_TARGETS below), once it builds and its tests pass with -DKR_UNITY=ON;
#   - opt out: kr_no_unity(<target>...), or drop the name from KR_UNITY_TARGETS; -DKR_UNITY=OFF turns them all off;
#   - keep one source out: set_source_files_properties(x.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON).
# Within a checked target a source is batched only with sources it cannot change silently:
#   - a source that defines, undefines or tests a macro (#define, #undef, #if, #ifdef, #ifndef), or has a
#     #pragma, compiles on its own: a macro of one source would reach the sources after it in the batch without
#     a word, and a test of a macro could read one that a header of an earlier source defined;
#   - only sources with the same file-level `using namespace` directives share a batch (a directive would let
#     another source's unqualified call find a different function).
# What is left of a clash fails the build: two file-local variables, types or functions of one name and
# signature are a redefinition in one batch; rename one (a name of its own per source) or keep the source out.
# What the compiler cannot see, and the author of a checked target looks for before opting in:
#   - two file-local functions of one name with different parameters become overloads of each other (so does a
#     file-level `using ns::Name;` with a function of that name in another source): give file-local helpers
#     names of their own;
#   - a macro a header defines reaches the later sources of the batch: one that renames a name (windows.h's
#     A/W names) renames it in them too, which a link or a compile error shows.
option(KR_UNITY "Unity batches for the checked targets (KrBuildCost.cmake)" ON)
set(KR_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
# Checked with -DKR_UNITY=ON: built and their tests passed (libraries several of whose sources share headers,
# and the tests of several sources). Targets in folders with work under way stay out until it has landed.
set(KR_UNITY_TARGETS
  # codec tests (the coders themselves keep one unit per source: their cost is the optimiser's, not the headers',
  # and their objects stay as the benchmarks measured them). Kept out for now, their sources repeating file-local
  # constants or helpers of one name (a shared private header would let them in): QuoteStore, QuoteStoreTest,
  # AccountStoreTest, QueryDeckTest.
  CodecCoreTests FeedCodecTests OrderCodecTests TradeRecordsTests
  # controls
  FrameDialog GridBox GridBoxTest LumeGrid LumeGridTests QueryKit QueryKitTest QueryKitCore QueryKitCoreTest
  QuickFind SymbolPicker SymbolPickerTest WidgetKit WidgetKitTest
  # engines
  EtfLedgerCore EtfLedgerRows LegBookCore LegBookData PlaybookCore
  # market and trade data, stores, settings, transport
  QuoteCore QuoteCoreTest AccountStore AccountStoreRoadTest
  LocalCalcCoreTest TradeJournal SettingsVault WireClient
  # platform
  SheetBook SheetBookTests ToolBox KRAfx KRAfxModule KrAfxCoreTest
  # shell
  QuorvaneShell QuorvaneLoginTests ShellCore SkinKit SkinKitTests
  # windows
  AssetPanel ComboHoldings ContractBoard QueryDeck RiskNoticeBoard TrendScope)
# Checked later (scripts/unity-names.py finds no file-local name twice among their sources, or the sources now
# share such names from a private header):
list(APPEND KR_UNITY_TARGETS
  LadderDeskCore OrderDeskCore ShellWidgets OrderKitCore OrderKitCoreTest LoginBatch LoginBatchTest
  AccountStoreFiles CancelBoard KrAfxControlsTest KrAfxTestModA KrAfxWindowTest LayoutStore LayoutStoreCore
  LegBookPeerTest LocalCalcPeerTest OperationFileTest PriceFamilyTest PricingCalcPeerTest QuickFindTest
  RapidOrderPad RiskGatePeerTest SymbolPickerPeerTest TradeJournalCore TrendScopeCore WindowHubTest XListBox
  EtfLedgerRowsTests CondTriggerCore ExerciseDeskCore ExerciseDeskCoreTest ExerciseDeskTest LocalCalcCore
  LocalOrderFileTest OrderDeskTest PlaybookStoreKit TrendCoreTest)

function(kr_unity)
  set_property(GLOBAL APPEND PROPERTY KR_UNITY_OPT_IN ${ARGN})
endfunction()
function(kr_no_unity)
  set_property(GLOBAL APPEND PROPERTY KR_UNITY_OPT_OUT ${ARGN})
endfunction()

# The host build with the sanitizers batches the checked targets too, libraries and tests (both at -O0 there, so
# their units spend much of their time reading the same headers), except the codec table tests: under clang with
# the sanitizers one batch of their template tables cost more than its sources alone. The bench preset batches
# only the tests.
set(KR_HOST_UNITY_SKIP CodecCoreTests FeedCodecTests OrderCodecTests TradeRecordsTests TickCodecTests)

function(kr_apply_unity)
  if(NOT KR_UNITY OR NOT KR_BUILD_COST_TUNING)
    return()
  endif()
  get_property(opt_in GLOBAL PROPERTY KR_UNITY_OPT_IN)
  get_property(opt_out GLOBAL PROPERTY KR_UNITY_OPT_OUT)
  set(targets ${KR_UNITY_TARGETS} ${opt_in})
  list(REMOVE_DUPLICATES targets)
  set(n_targets 0)
  set(n_batched 0)
  set(n_alone 0)
  foreach(t ${targets})
    if(NOT TARGET ${t} OR t IN_LIST opt_out)
      continue()
    endif()
    if(KR_HOST)
      get_target_property(is_test ${t} KR_TEST)
      # The bench preset's libraries keep one unit per source, as their figures were measured.
      if(t IN_LIST KR_HOST_UNITY_SKIP OR (NOT is_test AND NOT KR_SANITIZE))
        continue()
      endif()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(srcs ${t} SOURCES)
    set(keys)
    foreach(src ${srcs})
      if(NOT src MATCHES "\\.(cpp|cc|cxx)$" OR src MATCHES "^\\$<")
        continue()
      endif()
      if(IS_ABSOLUTE ${src})
        set(file ${src})
      else()
        set(file ${dir}/${src})
      endif()
      get_source_file_property(skip ${file} TARGET_DIRECTORY ${t} SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(group ${file} TARGET_DIRECTORY ${t} UNITY_GROUP)
      get_source_file_property(generated ${file} TARGET_DIRECTORY ${t} GENERATED)
      if(skip OR group OR generated OR NOT EXISTS ${file})
        # kept out by hand, batched already by another target of the folder, or written by the build
        continue()
      endif()
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*(define|undef|if|ifdef|ifndef|pragma)[ \t]|^[ \t]*using[ \t]+namespace[ \t]")
      set(alone OFF)
      set(usings)
      foreach(l ${lines})
        if(l MATCHES "^[ \t]*#")
          set(alone ON)
        else()
          string(REGEX REPLACE "[ \t]+" " " l "${l}")
          string(STRIP "${l}" l)
          list(APPEND usings "${l}")
        endif()
      endforeach()
      if(alone)
        math(EXPR n_alone "${n_alone} + 1")
        continue()
      endif()
      list(SORT usings)
      string(MD5 key "${usings}")
      string(SUBSTRING ${key} 0 8 key)
      if(NOT DEFINED count_${key})
        set(count_${key} 0)
        list(APPEND keys ${key})
      endif()
      math(EXPR batch "${count_${key}} / ${KR_UNITY_BATCH}")
      math(EXPR count_${key} "${count_${key}} + 1")
      set_source_files_properties(${file} TARGET_DIRECTORY ${t} PROPERTIES UNITY_GROUP u${key}_${batch})
      math(EXPR n_batched "${n_batched} + 1")
    endforeach()
    foreach(key ${keys})
      unset(count_${key})
    endforeach()
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    math(EXPR n_targets "${n_targets} + 1")
  endforeach()
  message(STATUS "unity batches: ${n_targets} targets, ${n_batched} sources batched, "
                 "${n_alone} compiled alone (macros or pragmas)")
endfunction()

# ---- host: only what the tests, fuzzers and benchmarks need ---------------------------------------------------
# Every library of the host build is built when a test, fuzz target or benchmark links it, and not on its own.
function(kr_host_only_needed)
  if(NOT KR_HOST)
    return()
  endif()
  _kr_targets_in(${CMAKE_SOURCE_DIR} all)
  foreach(t ${all})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "LIBRARY$" AND NOT type STREQUAL "INTERFACE_LIBRARY")
      set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
endfunction()

function(_kr_end_of_configure)
  kr_apply_window_opt()
  kr_apply_fuzz_opt()
  kr_apply_pch()
  kr_apply_unity()
  kr_host_only_needed()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _kr_end_of_configure)
