#include "protocol/serve_requests.hpp"

#include <string>
#include <string_view>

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

// Methods answered at once from what the service holds: answers to a run of them that the caller sent
// together go out together.
bool answered_from_memory(std::string_view method) {
  return method == "capabilities" || method == "permission_status" || method == "operation";
}

// Answers collected for one write. Collecting stops at 64 KiB, so a long run of requests is answered as it goes.
class AnswerWriter {
 public:
  explicit AnswerWriter(int fd) : fd_(fd) {}

  // False when the output is gone.
  bool add(std::string_view answer) {
    pending_.append(answer);
    pending_ += '\n';
    return pending_.size() < kBatchBytes || flush();
  }

  bool flush() {
    if (pending_.empty()) return true;
    const bool written = write_all(fd_, pending_);
    pending_.clear();
    return written;
  }

 private:
  static constexpr std::size_t kBatchBytes = 64 * 1024;
  int fd_;
  std::string pending_;
};

}  // namespace

void serve_requests(const std::vector<std::string>& arguments, int in_fd, int out_fd, int err_fd) {
  if (remote_desktop_requested(arguments)) {
    run_remote_desktop_mode();
    return;
  }
  ServiceState state = make_service_state();
  RequestLineReader reader(in_fd);
  AnswerWriter answers(out_fd);
  std::string line;
  while (true) {
    // Every answer is out before the loop waits for input.
    if (!reader.line_buffered() && !answers.flush()) return;
    const auto status = reader.read_line(line);
    if (status == RequestLineReader::Status::end) break;
    if (status == RequestLineReader::Status::too_long) {
      if (!answers.flush()) return;
      write_all(err_fd, "request exceeds 1 MiB\n");
      break;
    }
    auto request = deserialize_request(line);
    // A request that may take time never holds back the answers before it.
    if (request && !answered_from_memory(request->method) && !answers.flush()) return;
    ResponseEnvelope answer = request ? dispatch_request(state, *request) : unreadable_line_envelope(request.error());
    if (!answers.add(answer.text)) return;
  }
  answers.flush();
}

}  // namespace halvix
