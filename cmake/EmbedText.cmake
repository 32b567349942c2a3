# Writes IN as a C++ source defining `const char* halvix_default_desktop_json()`.
file(READ "${IN}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE "${OUT}" "// Generated from ${IN}.\nnamespace { const unsigned char data[] = {${bytes} 0x00}; }\n"
  "const char* halvix_default_desktop_json() { return reinterpret_cast<const char*>(data); }\n")
