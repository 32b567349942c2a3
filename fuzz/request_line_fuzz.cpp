// Request lines through the host's line reader and `dispatch_request`, on the built-in simulated desktop with
// a clock moved by hand (waits cost nothing). The input is one or more lines, answered in one service state
// as the host does. Every line must get exactly one answer: one line of JSON that reads back as an object.
// Snapshot ids are made afresh by every host, so "@SNAPSHOT@" in a line stands for the last one answered.
//
// The sample application gets a pid of its own, so that a campaign never holds the ownership lock of the
// application other tests and the demo claim, and the capture lock lives in a private temporary directory. The service state and the desktop start afresh every
// kInputsPerDesktop inputs, so an input that quit the application does not end the campaign's reach.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

#include "private_directory.hpp"

#include "platform/platform.hpp"
#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"
#include "protocol/dispatch_request.hpp"
#include "protocol/json_reader.hpp"
#include "protocol/request.hpp"
#include "protocol/request_line_reader.hpp"
#include "protocol/service_state.hpp"
#include "protocol/unique_fd.hpp"
#include "protocol/write_all.hpp"

namespace {

constexpr int kInputsPerDesktop = 512;
constexpr const char* kSamplePid = "4194401";
constexpr const char* kFuzzSamplePid = "4195701";
constexpr std::string_view kSnapshotPlaceholder = "@SNAPSHOT@";

std::string fuzz_desktop_description() {
  std::string description(plat::sim::default_description());
  for (std::size_t at = description.find(kSamplePid); at != std::string::npos;
       at = description.find(kSamplePid, at + 1))
    description.replace(at, std::string(kSamplePid).size(), kFuzzSamplePid);
  return description;
}

struct Host {
  Host() {
    static const halvix::fuzz::PrivateDirectory temporary("request");
    setenv("TMPDIR", temporary.path.c_str(), 1);
    auto desktop = plat::sim::Desktop::from_json(fuzz_desktop_description(),
                                                 {std::make_shared<plat::sim::ManualClock>(), ""});
    plat::install(std::move(desktop));
    state = halvix::make_service_state();
  }
  halvix::ServiceState state;
  std::string last_snapshot;
};

void fill_in_snapshot(std::string& line, const std::string& snapshot) {
  for (auto at = line.find(kSnapshotPlaceholder); at != std::string::npos; at = line.find(kSnapshotPlaceholder, at))
    line.replace(at, kSnapshotPlaceholder.size(), snapshot);
}

std::string snapshot_of(const halvix::Json& answer) {
  const halvix::Json* result = answer.find("result");
  const halvix::Json* id = result && result->is_object() ? result->find("snapshot_id") : nullptr;
  return id && id->is_string() ? id->as_string() : std::string();
}

[[noreturn]] void fail(const char* what, const std::string& line, const std::string& answer) {
  std::fprintf(stderr, "%s\nline: %s\nanswer: %s\n", what, line.c_str(), answer.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int inputs = 0;
  static std::unique_ptr<Host> host;
  if (!host || ++inputs % kInputsPerDesktop == 0) host = std::make_unique<Host>();

  halvix::UniqueFd input(memfd_create("request-lines", MFD_CLOEXEC));
  if (!input || !halvix::write_all(input.get(), std::string_view(reinterpret_cast<const char*>(data), size)) ||
      lseek(input.get(), 0, SEEK_SET) != 0)
    std::abort();
  halvix::RequestLineReader reader(input.get());
  std::string line;
  while (reader.read_line(line) == halvix::RequestLineReader::Status::line) {
    fill_in_snapshot(line, host->last_snapshot);
    auto request = halvix::deserialize_request(line);
    const std::string answer = request ? halvix::dispatch_request(host->state, *request).text
                                       : halvix::unreadable_line_envelope(request.error()).text;
    if (answer.find('\n') != std::string::npos) fail("the answer spans more than one line", line, answer);
    auto read_back = halvix::parse_json(answer);
    if (!read_back || !read_back->is_object()) fail("the answer does not read back as a JSON object", line, answer);
    if (auto snapshot = snapshot_of(*read_back); !snapshot.empty()) host->last_snapshot = std::move(snapshot);
  }
  return 0;
}
