# Helpers shared by every library's CMakeLists.txt.

# Where theme/ writes the program's image resources; set here, before any library folder is read, so that a
# library read before theme/ finds it on the first configure of a fresh tree too.
set(KR_THEME_RES_DIR ${CMAKE_BINARY_DIR}/theme/res)

if(KR_HOST)
  set(KR_LIB_TYPE STATIC)
  # Line tables are what the sanitizers' and fuzzers' reports need; full debug information of the template-heavy
  # codecs cost a fifth of the host build. -DKR_HOST_DEBUG=-g gives it back for a debugger.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(KR_HOST_DEBUG -gline-tables-only CACHE STRING "Host build: debug information option")
  else()
    set(KR_HOST_DEBUG -g1 CACHE STRING "Host build: debug information option")
  endif()
  add_compile_options(-Wall -Wextra ${KR_HOST_DEBUG})
  # The host's test and fuzz programs link with LLD too where clang has it (-DKR_HOST_LLD=OFF: the system's ld).
  option(KR_HOST_LLD "Host build: link with LLD" ON)
  if(KR_HOST_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    find_program(KR_LD_LLD ld.lld)
    if(KR_LD_LLD)
      add_link_options(-fuse-ld=lld)
    endif()
  endif()
  if(KR_SANITIZE)
    set(KR_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${KR_SAN_FLAGS})
    add_compile_definitions(KR_PLAIN_INLINE)
    add_link_options(${KR_SAN_FLAGS})
    # The sanitizer build is for finding faults, not for speed (the figures come from the bench preset), and
    # under AddressSanitizer the optimiser's time is most of its compiling: -O0 compiles it in two thirds of
    # -O1's CPU time (the codec units in a quarter). The libraries that only tests link stay there; the fuzz
    # targets and every library they link compile at KR_FUZZ_OPT (kr_apply_fuzz_opt below), since a fuzz
    # target at -O0 ran a third to a tenth as many inputs a second.
    set(KR_HOST_OPT -O0 CACHE STRING "Host build with sanitizers: optimisation level of the libraries")
    foreach(lang C CXX)
      string(REGEX REPLACE "(^| )-O[0-3s]( |$)" " " CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
      string(APPEND CMAKE_${lang}_FLAGS_RELWITHDEBINFO " ${KR_HOST_OPT}")
    endforeach()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # Coverage for the fuzz targets, in every library they link.
      add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
  endif()
else()
  set(KR_LIB_TYPE SHARED)
  add_compile_options(-Wall -Wextra)
  # Debug information roughly doubles the objects' size and the links' time under mingw; a build for winedbg
  # turns it on with -DKR_DEBUG_INFO=ON.
  option(KR_DEBUG_INFO "Windows build: emit debug information" OFF)
  if(NOT KR_DEBUG_INFO)
    add_compile_options(-g0)
  endif()
  # Narrow strings are GBK at run time; sources are UTF-8.
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-finput-charset=UTF-8> $<$<COMPILE_LANGUAGE:C,CXX>:-fexec-charset=GBK>)
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
  # No "lib" prefix on our DLLs: Quorvane loads OrderCodec.dll, not libOrderCodec.dll.
  set(CMAKE_SHARED_LIBRARY_PREFIX "")
  set(CMAKE_IMPORT_LIBRARY_PREFIX "")
  set(CMAKE_STATIC_LIBRARY_PREFIX "")
  # Every binary uses the shared C++ runtime (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll):
  # C++ objects cross library boundaries and runtime globals stay one per process.
  add_link_options(-Wl,--no-undefined)
  # LLD links the same DLLs and programs (the same export tables) about ten times faster than GNU ld, which had
  # become a sixth of a two-core build. This compiler reaches it as x86_64-w64-mingw32-ld.lld beside its own ld
  # (scripts/setup.sh makes that link); without it, or with -DKR_WIN_LLD=OFF, GNU ld links as before.
  option(KR_WIN_LLD "Windows build: link with LLD where the compiler can reach it" ON)
  set(KR_LLD OFF)
  if(KR_WIN_LLD)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -fuse-ld=lld -Wl,--version
                    OUTPUT_VARIABLE _kr_ld_out ERROR_VARIABLE _kr_ld_err RESULT_VARIABLE _kr_ld_rc)
    if(_kr_ld_rc EQUAL 0 AND _kr_ld_out MATCHES "LLD")
      set(KR_LLD ON)
      add_link_options(-fuse-ld=lld)
      # LLD's MinGW driver has --whole-archive but not CMake's --push-state/--pop-state around it.
      set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
      set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
    endif()
  endif()
  if(KR_LLD)
    message(STATUS "Windows links: LLD")
  else()
    message(STATUS "Windows links: GNU ld")
  endif()
endif()

# The mingw runtime (and the few outside DLLs the system links) beside every binary.
function(kr_copy_runtime)
  if(KR_HOST)
    return()
  endif()
  set(dlls
    /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++-6.dll
    /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc_s_seh-1.dll
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll
    /usr/x86_64-w64-mingw32/bin/libgcrypt-20.dll
    /usr/x86_64-w64-mingw32/bin/libgpg-error-0.dll
    /usr/x86_64-w64-mingw32/lib/zlib1.dll)
  file(MAKE_DIRECTORY ${KR_BIN_DIR})
  foreach(d ${dlls})
    if(EXISTS ${d})
      file(COPY ${d} DESTINATION ${KR_BIN_DIR})
    endif()
  endforeach()
endfunction()
kr_copy_runtime()

# A library that needs Windows headers: skipped in the host build. Call it first in the CMakeLists.txt.
macro(kr_windows_only)
  if(KR_HOST)
    return()
  endif()
endmacro()

# GoogleTest and GoogleMock, built from Debian's sources with the build's own compiler.
macro(kr_setup_gtest)
  set(KR_GTEST_SRC /usr/src/googletest)
  if(NOT EXISTS ${KR_GTEST_SRC}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${KR_GTEST_SRC}: run scripts/setup.sh")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(_kr_shared ${BUILD_SHARED_LIBS})
  set(BUILD_SHARED_LIBS OFF)
  add_subdirectory(${KR_GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(BUILD_SHARED_LIBS ${_kr_shared})
  # Not optimised: the framework's own run time is nothing beside the tests', and -O0 compiled it in about half the
  # CPU time -O1 took under the sanitizers (a seventh less in the Windows build).
  foreach(t gtest gtest_main gmock gmock_main)
    if(TARGET ${t})
      target_compile_options(${t} PRIVATE -w -O0)
    endif()
  endforeach()
endmacro()

include(${CMAKE_CURRENT_LIST_DIR}/KrTestCost.cmake)
# A test not in the list yet: about a window test's usual time.
set(KR_TEST_UNLISTED_SECONDS 5)

# The tests that take the display's focus (FOCUS below) each hold one slot of resource "focus": the build's own
# resource file has one, so a plain `ctest` runs them one at a time on the one display; scripts/test.sh hands
# ctest a file of its own with one slot per focus display it starts, so that they run side by side.
if(NOT KR_HOST)
  set(CTEST_RESOURCE_SPEC_FILE ${CMAKE_BINARY_DIR}/kr-focus-displays.json)
  file(WRITE ${CTEST_RESOURCE_SPEC_FILE}
       "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"focus\": [{\"id\": \"0\", \"slots\": 1}]}]}\n")
endif()

# kr_add_gtest(<name> SOURCES ... [LIBS ...] [WINDOW] [FOCUS] [TIMEOUT seconds])
# One ctest entry per test binary; under Wine in the Windows build, natively (with sanitizers) on the host.
# FOCUS: the test moves the keyboard focus or activates windows, so it never shares its display with another such
# test (another test's window would take the focus in the middle of an edit): see resource "focus" above.
function(kr_add_gtest name)
  cmake_parse_arguments(A "WINDOW;FOCUS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} gmock gtest_main)
  # The test sources themselves are neither optimised nor forced to inline (KR_PLAIN_INLINE, as under the
  # sanitizers): the code under test keeps its libraries' flags, and the template-heavy table tests (a layout's
  # coders instantiated per case) compile in a quarter of the time -O1 with forced inlining took.
  target_compile_options(${name} PRIVATE -O0)
  target_compile_definitions(${name} PRIVATE KR_PLAIN_INLINE)
  # Its units share the tests' precompiled headers (KrBuildCost.cmake).
  set_target_properties(${name} PROPERTIES KR_TEST ON)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_property(GLOBAL APPEND PROPERTY KR_GTEST_TARGETS ${name})
  set(env "KR_TIMEOUT=${A_TIMEOUT}")
  if(A_FOCUS)
    # One slot of resource "focus" per display (scripts/wine-run.sh puts the test on the display it is handed).
    list(APPEND env "KR_FOCUS=1")
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "focus:1")
  endif()
  # ctest waits half a minute longer than the wrapper's own limit (KR_TIMEOUT): a program that hangs is then
  # stopped by scripts/wine-run.sh, which prints what it wrote so far (the test case it hung in) before it
  # ends; a kill by ctest would take that output with it.
  math(EXPR ctest_timeout "${A_TIMEOUT} + 30")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ctest_timeout}
                       ENVIRONMENT "${env}"
                       WORKING_DIRECTORY ${KR_BIN_DIR})
  if(A_WINDOW OR A_FOCUS)
    set_tests_properties(${name} PROPERTIES LABELS window)
  endif()
  # The order of a first run (KrTestCost.cmake): the longest first, and the tests that take the display's focus
  # before all others, since only as many of them as there are focus displays run at a time: their chain is then
  # never kept waiting for a job while the other jobs work through the rest.
  set(cost ${KR_TEST_UNLISTED_SECONDS})
  list(FIND KR_TEST_SECONDS ${name} at)
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET KR_TEST_SECONDS ${at} cost)
  endif()
  if(A_FOCUS)
    math(EXPR cost "${cost} + 100000")
  endif()
  set_tests_properties(${name} PROPERTIES COST ${cost})
endfunction()

# The sources of every registered test binary (with those added later by target_sources), one absolute path a
# line, written once the whole tree is read: scripts/test.sh fails a run in which a source of the tree defines
# tests that no registered binary builds (ctest-check.py --test-sources).
function(_kr_write_gtest_sources)
  get_property(targets GLOBAL PROPERTY KR_GTEST_TARGETS)
  set(all)
  foreach(t ${targets})
    get_target_property(srcs ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    foreach(src ${srcs})
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${dir})
      list(APPEND all "${abs}")
    endforeach()
  endforeach()
  string(REPLACE ";" "\n" text "${all}")
  file(WRITE ${CMAKE_BINARY_DIR}/gtest-sources.txt "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _kr_write_gtest_sources)

# kr_add_fuzzer(<name> SOURCES ... [LIBS ...] [CORPUS dir]): host build with clang only.
# scripts/test.sh runs every fuzzer listed in build/host/fuzzers.txt for a number of inputs (KR_FUZZ_RUNS).
function(kr_add_fuzzer name)
  if(NOT KR_HOST OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT A_CORPUS)
    set(A_CORPUS "")
  endif()
  set_property(GLOBAL APPEND PROPERTY KR_FUZZERS "${name}|${A_CORPUS}")
  set_property(GLOBAL APPEND PROPERTY KR_FUZZ_TARGETS ${name})
  get_property(all GLOBAL PROPERTY KR_FUZZERS)
  string(REPLACE ";" "\n" text "${all}")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "${text}\n")
  # The sources of every target, one absolute path a line: scripts/fuzz.sh fails a run in which a source of the
  # tree defines a fuzz entry point that no target builds.
  foreach(src ${A_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY KR_FUZZ_SOURCES "${abs}")
  endforeach()
  get_property(srcs GLOBAL PROPERTY KR_FUZZ_SOURCES)
  string(REPLACE ";" "\n" text "${srcs}")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-sources.txt "${text}\n")
endfunction()

# The fuzz targets and every library they link, at KR_FUZZ_OPT (called at the end of the configure, once every
# target exists). A fuzz target's budget is a number of inputs, and at -O0 under the sanitizers the slowest ran
# a few hundred a second on a core of their own. The libraries only the tests link keep the build's cheaper
# level, and the test sources keep their own -O0 (the tests of a library a fuzz target links run its -O1 code).
set(KR_FUZZ_OPT -O1 CACHE STRING "Host build with sanitizers: optimisation level of the fuzz targets and their libraries")
function(kr_apply_fuzz_opt)
  get_property(fuzzers GLOBAL PROPERTY KR_FUZZ_TARGETS)
  if(NOT KR_HOST OR NOT KR_SANITIZE OR NOT KR_FUZZ_OPT OR NOT fuzzers)
    return()
  endif()
  # What a fuzz target is linked with (KrBuildCost.cmake).
  set(seen)
  foreach(f ${fuzzers})
    _kr_link_closure(${f} closure ALL)
    list(APPEND seen ${closure})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  set(n 0)
  foreach(t ${seen})
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    if(imported OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
       OR t MATCHES "^(gtest|gmock)")
      continue()
    endif()
    # After the build type's own level, so it is the one that counts.
    target_compile_options(${t} PRIVATE ${KR_FUZZ_OPT})
    math(EXPR n "${n} + 1")
  endforeach()
  message(STATUS "fuzz targets and their libraries at ${KR_FUZZ_OPT}: ${n} targets")
endfunction()

# kr_add_benchmark(<name> SOURCES ... [LIBS ...]): host build only; run by hand (build/bench for figures).
function(kr_add_benchmark name)
  if(NOT KR_HOST)
    return()
  endif()
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: ${name} not built")
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark_main benchmark::benchmark)
  if(KR_SANITIZE)
    # Under the sanitizers a benchmark's figures mean nothing, and scripts/test.sh runs none: the host build
    # leaves them out of its default target (they are the bench preset's). `--target kr_benchmarks` still
    # builds them here, at the tests' cost.
    target_compile_options(${name} PRIVATE -O0)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    if(NOT TARGET kr_benchmarks)
      add_custom_target(kr_benchmarks)
    endif()
    add_dependencies(kr_benchmarks ${name})
  endif()
endfunction()
