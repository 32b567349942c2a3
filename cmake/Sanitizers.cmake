# HALVIX_SANITIZE builds everything with a sanitizer, each in a build tree of its own: "address"
# (AddressSanitizer with leak detection, and UndefinedBehaviorSanitizer) or "thread" (ThreadSanitizer).
# With clang the address build also carries libFuzzer's coverage, so that its fuzz targets (fuzz/) serve both
# as corpus regression tests and for long campaigns (scripts/fuzz).
set(HALVIX_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE HALVIX_SANITIZE PROPERTY STRINGS "" address thread)

# What every test runs with: the options and the third-party suppressions (cmake/sanitizers/).
set(HALVIX_SANITIZER_ENVIRONMENT "")
set(suppressions "${CMAKE_CURRENT_LIST_DIR}/sanitizers")
if(HALVIX_SANITIZE STREQUAL "address")
  set(flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND flags -fsanitize=fuzzer-no-link)
  endif()
  set(HALVIX_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1"
    "LSAN_OPTIONS=suppressions=${suppressions}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
elseif(HALVIX_SANITIZE STREQUAL "thread")
  set(flags -fsanitize=thread -fno-omit-frame-pointer)
  set(HALVIX_SANITIZER_ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${suppressions}/tsan.supp:halt_on_error=1:second_deadlock_stack=1:print_suppressions=0")
elseif(NOT HALVIX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "HALVIX_SANITIZE must be empty, address or thread, not '${HALVIX_SANITIZE}'")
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
endif()
