# HALVIX_SANITIZE builds everything with a sanitizer, each in a build tree of its own: "address"
# (AddressSanitizer with leak detection, and UndefinedBehaviorSanitizer) or "thread" (ThreadSanitizer).
# With clang the address build also carries libFuzzer's coverage, so that its fuzz targets (fuzz/) serve both
# as corpus regression tests and for long campaigns (scripts/fuzz).
#
# Every executable of such a build carries its sanitizer options and the third-party suppressions of
# cmake/sanitizers/ (sanitizer_defaults.cpp.in), so tests, the programs they start and runs by hand all
# check the same way; an environment variable (ASAN_OPTIONS, ...) still overrides an option.
set(HALVIX_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE HALVIX_SANITIZE PROPERTY STRINGS "" address thread)

set(sanitizers_dir "${CMAKE_CURRENT_LIST_DIR}/sanitizers")
if(HALVIX_SANITIZE STREQUAL "address")
  set(flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND flags -fsanitize=fuzzer-no-link)
  endif()
  # Full unwinding on allocation: stacks reach through libraries built without frame pointers, so that the
  # suppressions match only inside them. The table of the suppressions that matched, printed at exit, says
  # nothing a run needs and would only fill the standard error that tests read.
  set(HALVIX_ASAN_OPTIONS "detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1:print_suppressions=0")
  set(HALVIX_UBSAN_OPTIONS "print_stacktrace=1:halt_on_error=1")
  file(READ "${sanitizers_dir}/lsan.supp" HALVIX_LSAN_SUPPRESSIONS)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${sanitizers_dir}/lsan.supp")
  set(HALVIX_TSAN_OPTIONS "")
  set(HALVIX_TSAN_SUPPRESSIONS "")
elseif(HALVIX_SANITIZE STREQUAL "thread")
  set(flags -fsanitize=thread -fno-omit-frame-pointer)
  set(HALVIX_ASAN_OPTIONS "")
  set(HALVIX_UBSAN_OPTIONS "")
  set(HALVIX_LSAN_SUPPRESSIONS "")
  set(HALVIX_TSAN_OPTIONS "halt_on_error=1:second_deadlock_stack=1")
  file(READ "${sanitizers_dir}/tsan.supp" HALVIX_TSAN_SUPPRESSIONS)
elseif(NOT HALVIX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "HALVIX_SANITIZE must be empty, address or thread, not '${HALVIX_SANITIZE}'")
endif()

# How many times slower a sanitizer build runs the tests: ctest's time limit grows by it, and tests whose
# schedule is paced in real time (a simulated clock's scale, a child's deadline) read it as
# HALVIX_TEST_SLOWDOWN (cmake/Testing.cmake).
if(HALVIX_SANITIZE)
  set(HALVIX_TEST_SLOWDOWN 4)
else()
  set(HALVIX_TEST_SLOWDOWN 1)
endif()

if(HALVIX_SANITIZE)
  # Line tables are all a sanitizer report needs, and -O1 keeps its stacks readable; both build faster.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND flags -O1 -gline-tables-only)
  else()
    list(APPEND flags -O1 -g1)
  endif()
  add_compile_options(${flags})
  add_link_options(${flags})

  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${sanitizers_dir}/lsan.supp" "${sanitizers_dir}/tsan.supp")
  configure_file("${sanitizers_dir}/sanitizer_defaults.cpp.in" "${CMAKE_BINARY_DIR}/sanitizer_defaults.cpp" @ONLY)
  add_library(halvix_sanitizer_defaults OBJECT "${CMAKE_BINARY_DIR}/sanitizer_defaults.cpp")
  link_libraries(halvix_sanitizer_defaults)
endif()
