// The demo's road through the built host, as scripts/demo runs it: every step's line carries the outcome
// the road expects, --json prints the exact protocol lines, and the pictures are JPEGs of the display that
// show the road's changes.
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kDemo = std::string(HALVIX_BINARY_DIR) + "/tools/demo-road/demo-road";
const std::string kHost = std::string(HALVIX_BUNDLE_CONTENTS) + "/MacOS/halvix-desktop";
constexpr int kDisplayWidth = 1440;
constexpr int kDisplayHeight = 900;

struct DemoRun {
  int status = -1;
  std::string output;
};

// The sample application's pid in this test process's roads. The host's lock on a process it owns is shared by the
// whole machine (a fixed directory in /tmp), and other suites or scripts/demo may play the road at the same time:
// the built-in pid would be refused to whichever road comes second. Above every real pid, in the block of 64 that
// the host's own tests take for each test process.
const std::int32_t kSamplePid = 4194305 + static_cast<std::int32_t>(::getpid()) * 64 + 63;

// The host leaves its lock files behind by design; this test's own goes with it, when no host holds it any more.
struct SampleLockSweep {
  ~SampleLockSweep() {
    std::error_code ignored;
    fs::remove("/tmp/halvix-native-entities-" + std::to_string(::geteuid()) + "/" + std::to_string(kSamplePid) +
                   "-1717000000000001.lock",
               ignored);
  }
} sample_lock_sweep;

// `out` also serves as the run's TMPDIR, where the host keeps its capture lock.
DemoRun run_demo(const fs::path& out, const std::string& extra) {
  const std::string command = "TMPDIR='" + out.string() + "' '" + kDemo + "' --host '" + kHost + "' --out '" +
                              out.string() + "' --sample-pid " + std::to_string(kSamplePid) + " " + extra;
  DemoRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 65536> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) run.output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

std::optional<Picture> decode_jpeg(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return std::nullopt;
  tjhandle handle = tjInitDecompress();
  Picture picture;
  int subsampling = 0, colourspace = 0;
  bool ok = tjDecompressHeader3(handle, bytes.data(), bytes.size(), &picture.width, &picture.height, &subsampling,
                                &colourspace) == 0;
  if (ok) {
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    ok = tjDecompress2(handle, bytes.data(), bytes.size(), picture.rgb.data(), picture.width, 0, picture.height,
                       TJPF_RGB, 0) == 0;
  }
  tjDestroy(handle);
  if (!ok) return std::nullopt;
  return picture;
}

// Whether some pixel differs by more than JPEG noise.
bool clearly_differ(const Picture& a, const Picture& b) {
  if (a.rgb.size() != b.rgb.size()) return true;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    if (std::abs(int(a.rgb[i]) - int(b.rgb[i])) > 40) return true;
  }
  return false;
}

// The runs' output folders, inside one private directory that goes with the test.
class OutputFolders {
 public:
  OutputFolders() {
    std::string pattern = (fs::temp_directory_path() / "demo-road-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a directory in " + pattern);
    root_ = pattern;
  }
  OutputFolders(const OutputFolders&) = delete;
  OutputFolders& operator=(const OutputFolders&) = delete;
  ~OutputFolders() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path fresh(const std::string& name) const {
    fs::create_directories(root_ / name);
    return root_ / name;
  }

 private:
  fs::path root_;
};

// Both runs claim the same sample application, so they run one after the other in one test.
TEST(DemoRoad, EveryStepAnswersAsTheRoadExpectsAndThePicturesShowTheDisplayChanging) {
  const OutputFolders folders;
  const fs::path out = folders.fresh("readable");
  const DemoRun readable = run_demo(out, "");
  ASSERT_EQ(readable.status, 0) << readable.output;

  // Each step's line, in road order, with the outcome it must carry.
  const std::vector<std::string> expected_lines = {
      "  capabilities -> background actions: AXPress setValue key",
      "  permission_status -> accessibility granted, screenCapture granted",
      "  request_permissions accessibility screenCapture (id demo-permissions) -> accessibility granted, screenCapture "
      "granted",
      "  request_permissions, the same id again -> accessibility granted, screenCapture granted",
      "    the second answer -> the first one, replayed",
      "  operation demo-permissions -> the stored answer of request_permissions",
      "  targets -> refused: OWNER_REQUIRED (expected: nothing is claimed yet)",
      "  claim pid " + std::to_string(kSamplePid) + " (Scratchpad) -> owned by this host",
      "  targets -> window 4101 \"Untitled\", 880x600 at (240, 140)",
      "  observe window 4101 -> 6 elements, title \"Untitled\", note \"\", status \"Ready\"",
      "  act setValue e2 (note) \"Hello from Halvix\" -> confirmed (read back)",
      "  validate_snapshot of that observation -> refused: STALE_SNAPSHOT (expected: an act uses its snapshot up)",
      "  observe window 4101 -> 6 elements, title \"Untitled\", note \"Hello from Halvix\", status \"Ready\"",
      "  act press e5 (Save) -> delivered (its effect shows in the next observe)",
      "  observe window 4101 -> 6 elements, title \"Saved\", note \"Hello from Halvix\", status \"Saved\"",
      "  act key cmd+q -> refused: ACTION_UNSUPPORTED (expected: quit shortcuts are never sent)",
      "  act key shift+a -> delivered (its effect shows in the next observe)",
      "  observe window 4101 -> 6 elements, title \"Saved\", note \"Hello from HalvixA\", status \"Saved\"",
      "  act press e4 (Clear) -> delivered (its effect shows in the next observe)",
      "  dialogs -> dialog \"Clear\": \"Clear the note?\" [Cancel] [Clear]",
      "  dialog_press 0 \"Clear\" -> confirmed (the dialog is gone)",
      "  dialogs -> none",
      "  observe window 4101 -> 6 elements, title \"Saved\", note \"\", status \"Cleared\"",
      "  focus_guard 3000 ms -> guarding the application in front",
      "  attention center \"The note is cleared; please have a look\" -> window placed and raised, AI cursor glided, "
      "notification posted; window now 1008x690 at (216, 124)",
      "  terminate pid " + std::to_string(kSamplePid) + " -> the application quit",
  };
  std::size_t from = 0;
  for (const auto& line : expected_lines) {
    const auto at = readable.output.find(line, from);
    ASSERT_NE(at, std::string::npos) << "missing in order: " << line << "\n" << readable.output;
    from = at + line.size();
  }
  EXPECT_EQ(readable.output.find("NOT AS EXPECTED"), std::string::npos) << readable.output;

  std::map<std::string, Picture> pictures;
  for (const std::string name : {"before", "dialog", "ai-cursor", "after", "ended"}) {
    const fs::path path = out / (name + ".jpg");
    EXPECT_NE(readable.output.find(path.string()), std::string::npos) << name << " path not printed";
    auto picture = decode_jpeg(path);
    ASSERT_TRUE(picture.has_value()) << path;
    EXPECT_EQ(picture->width, kDisplayWidth) << name;
    EXPECT_EQ(picture->height, kDisplayHeight) << name;
    pictures[name] = std::move(*picture);
  }
  EXPECT_TRUE(clearly_differ(pictures["before"], pictures["after"]));
  EXPECT_TRUE(clearly_differ(pictures["before"], pictures["dialog"]));
  EXPECT_TRUE(clearly_differ(pictures["after"], pictures["ai-cursor"]));
  EXPECT_TRUE(clearly_differ(pictures["after"], pictures["ended"]));

  // --json: the same road as exact request and answer lines, each answer carrying its request's id.
  const DemoRun protocol = run_demo(folders.fresh("json"), "--json");
  ASSERT_EQ(protocol.status, 0) << protocol.output;
  std::istringstream lines(protocol.output);
  std::optional<std::string> unanswered;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("> ", 0) == 0) {
      EXPECT_FALSE(unanswered.has_value()) << "no answer to " << *unanswered;
      unanswered = json::parse(line.substr(2)).at("id").get<std::string>();
    } else if (line.rfind("< ", 0) == 0) {
      ASSERT_TRUE(unanswered.has_value()) << line.substr(0, 200);
      EXPECT_EQ(json::parse(line.substr(2)).at("id").get<std::string>(), *unanswered) << line.substr(0, 200);
      unanswered.reset();
    }
  }
  EXPECT_NE(protocol.output.find(R"("error":{"code":"ACTION_UNSUPPORTED")"), std::string::npos);
  EXPECT_NE(protocol.output.find(R"("cleanup":"closed")"), std::string::npos);
}

}  // namespace
