// The request loop: one request line in, exactly one answer line out, until the input ends.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace halvix {

// A command-line argument that is not valid UTF-8 ends the worker abnormally (exit status 1).
struct InvalidArgumentEncoding : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Walks the arguments (program path first): "--remote-desktop" hands the thread to the remote-desktop mode
// instead. Otherwise serves requests from in_fd to out_fd until end of input, a read or write failure, or
// an over-long line (reported on err_fd).
void serve_requests(const std::vector<std::string>& arguments, int in_fd = 0, int out_fd = 1, int err_fd = 2);

}  // namespace halvix
