#pragma once
// Whole files read and written in one call, for fixtures, logs and what a host leaves behind.
#include <string>

namespace halvix::test {

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace halvix::test
