#include "protocol/serve_requests.hpp"

#include "protocol/dispatch_request.hpp"
#include "protocol/request_line_reader.hpp"
#include "protocol/utf8.hpp"
#include "protocol/write_all.hpp"
#include "remote_desktop/remote_desktop_mode.hpp"

namespace halvix {
namespace {

// True when the remote-desktop mode was asked for; throws at an argument that is not UTF-8.
bool remote_desktop_requested(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    if (!is_valid_utf8(argument)) throw InvalidArgumentEncoding("command-line argument is not valid UTF-8");
    if (argument == "--remote-desktop") return true;
  }
  return false;
}

}  // namespace

void serve_requests(const std::vector<std::string>& arguments, int in_fd, int out_fd, int err_fd) {
  if (remote_desktop_requested(arguments)) {
    run_remote_desktop_mode();
    return;
  }
  ServiceState state = make_service_state();
  RequestLineReader reader(in_fd);
  std::string line;
  while (true) {
    const auto status = reader.read_line(line);
    if (status == RequestLineReader::Status::end) break;
    if (status == RequestLineReader::Status::too_long) {
      write_all(err_fd, "request exceeds 1 MiB\n");
      break;
    }
    auto request = deserialize_request(line);
    ResponseEnvelope answer = request ? dispatch_request(state, *request) : unreadable_line_envelope(request.error());
    answer.text += '\n';
    if (!write_all(out_fd, answer.text)) break;
  }
}

}  // namespace halvix
