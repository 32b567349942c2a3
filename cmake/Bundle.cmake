# The application bundle: build/Halvix.app/Contents/{MacOS,Resources,Info.plist}.
set(HALVIX_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Halvix.app")
set(HALVIX_BUNDLE_CONTENTS "${HALVIX_BUNDLE_DIR}/Contents")
set(HALVIX_BUNDLE_MACOS "${HALVIX_BUNDLE_CONTENTS}/MacOS")
set(HALVIX_BUNDLE_RESOURCES "${HALVIX_BUNDLE_CONTENTS}/Resources")
file(MAKE_DIRECTORY "${HALVIX_BUNDLE_MACOS}" "${HALVIX_BUNDLE_RESOURCES}")

if(HALVIX_FLAVOUR STREQUAL "release")
  set(HALVIX_BUNDLE_IDENTIFIER "com.halvix.cli")
elseif(HALVIX_FLAVOUR STREQUAL "sandbox")
  set(HALVIX_BUNDLE_IDENTIFIER "com.halvix.cli.dev.sandbox")
elseif(HALVIX_FLAVOUR STREQUAL "preview")
  set(HALVIX_BUNDLE_IDENTIFIER "com.halvix.cli.dev.preview")
else()
  message(FATAL_ERROR "HALVIX_FLAVOUR must be release, sandbox or preview, not '${HALVIX_FLAVOUR}'")
endif()
set(HALVIX_BUNDLE_NAME "Halvix")
set(HALVIX_SHORT_VERSION "${PROJECT_VERSION}")

configure_file("${CMAKE_CURRENT_LIST_DIR}/Info.plist.in" "${HALVIX_BUNDLE_CONTENTS}/Info.plist" @ONLY)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT "${HALVIX_BUNDLE_RESOURCES}/Halvix.icns"
  COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/make_icns.py" "${HALVIX_BUNDLE_RESOURCES}/Halvix.icns"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_icns.py"
  COMMENT "Drawing Halvix.icns")
add_custom_target(halvix_bundle_resources ALL DEPENDS "${HALVIX_BUNDLE_RESOURCES}/Halvix.icns")

# Puts an executable into Contents/MacOS.
function(halvix_bundle_executable target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${HALVIX_BUNDLE_MACOS}")
  add_dependencies(${target} halvix_bundle_resources)
endfunction()

# A library whose folder has no sources yet still needs one file to exist.
function(halvix_nonempty_sources out_var)
  set(sources ${${out_var}})
  if(NOT sources)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${out_var}_empty.cpp")
    file(WRITE "${stub}" "// No sources in this folder yet.\n")
    set(${out_var} "${stub}" PARENT_SCOPE)
  endif()
endfunction()
