# Every file named *_test.cpp in a tests/ folder becomes one GoogleTest executable, so that adding a test
# never touches a CMakeLists. tests/support/*.cpp is built once into a library every test of the folder links.
# Each test sees where the bundle and the test data are, and how much slower a sanitizer build runs it.
# SHARED_SUPPORT names further tests/ folders whose support files this folder's tests use too (a layer's tests may
# use the support of the layers below it).
# DEPENDS names programs a test executable needs already when the build lists its cases: a test that reruns itself
# inside a copy of the bundle does so for the listing too.
function(halvix_add_tests dir)
  cmake_parse_arguments(ARG "" "" "LIBS;ENVIRONMENT;DEPENDS;SHARED_SUPPORT" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  set(support_dirs "${dir}" ${ARG_SHARED_SUPPORT})
  set(support_sources "")
  foreach(support_dir ${support_dirs})
    file(GLOB sources CONFIGURE_DEPENDS "${support_dir}/support/*.cpp")
    list(APPEND support_sources ${sources})
  endforeach()
  set(definitions
    HALVIX_BUNDLE_CONTENTS="${HALVIX_BUNDLE_CONTENTS}"
    HALVIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    HALVIX_BINARY_DIR="${CMAKE_BINARY_DIR}"
    HALVIX_TEST_DATA="${dir}/data"
    HALVIX_TEST_SLOWDOWN=${HALVIX_TEST_SLOWDOWN})
  set(support_lib "")
  if(support_sources)
    string(MD5 support_hash "${dir}")
    set(support_lib "test_support_${support_hash}")
    add_library(${support_lib} STATIC ${support_sources})
    target_include_directories(${support_lib} PUBLIC ${support_dirs})
    target_link_libraries(${support_lib} PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
    target_compile_definitions(${support_lib} PUBLIC ${definitions})
  endif()
  foreach(src ${test_sources})
    get_filename_component(name "${src}" NAME_WE)
    add_executable(${name} ${src})
    target_include_directories(${name} PRIVATE "${dir}")
    target_link_libraries(${name} PRIVATE ${support_lib} ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                          Threads::Threads)
    target_compile_definitions(${name} PRIVATE ${definitions})
    if(ARG_DEPENDS)
      add_dependencies(${name} ${ARG_DEPENDS})
    endif()
    # The executable's name is each case's label, so that a run can pick whole test files (ctest -L).
    math(EXPR timeout "300 * ${HALVIX_TEST_SLOWDOWN}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout} LABELS ${name}
                         ENVIRONMENT "${ARG_ENVIRONMENT}")
  endforeach()
endfunction()
