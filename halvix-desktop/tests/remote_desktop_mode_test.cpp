// The remote-desktop mode through the real binary: what the caller reads on standard output, the exit
// status and the receipt left behind, for every way the mode can end before or around its session.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.hpp"
#include "protocol/json_writer.hpp"
#include "support/remote_signal.hpp"

namespace halvix {
namespace {

namespace fs = std::filesystem;
using test::kHostProgram;
using test::ReceiptPlace;
using test::signal_line;
using test::ChildProcess;
using test::remaining_lines;
using test::run_remote_host_to_end;
using test::kStoppedSignal;

std::string error_line(const std::string& code) { return R"({"code":")" + code + R"(","type":"error"})"; }

ChildProcess start_host(const std::string& description_path = "", const std::string& stderr_path = "/dev/null") {
  return ChildProcess(test::remote_host_command(), test::remote_host_environment(description_path), stderr_path);
}

// A signal line of exactly `total` bytes (newline included), padded with white space inside the object.
std::string padded_signal(const ReceiptPlace& place, std::size_t total) {
  std::string line = signal_line("view", place.descriptor());
  line.insert(1, std::string(total - line.size(), ' '));
  return line;
}

TEST(RemoteDesktopMode, SignalLineOutcomes) {
  struct Case {
    const char* name;
    std::function<std::string(const ReceiptPlace&)> input;  // standard input is closed after it
    std::vector<std::string> lines;
    std::string receipt;  // the receipt's "signal", or "none"
  };
  const Case cases[] = {
      {"empty input", [](const ReceiptPlace&) { return ""; }, {error_line("DESKTOP_SIGNAL_INVALID")}, "none"},
      {"empty line", [](const ReceiptPlace&) { return "\n"; }, {error_line("DESKTOP_SIGNAL_INVALID")}, "none"},
      {"65536 bytes with newline", [](const ReceiptPlace& p) { return padded_signal(p, 65536); }, {}, kStoppedSignal},
      {"65537 bytes with newline", [](const ReceiptPlace& p) { return padded_signal(p, 65537); },
       {error_line("DESKTOP_SIGNAL_INVALID")}, "none"},
      {"last line without newline",
       [](const ReceiptPlace& p) {
         auto line = signal_line("view", p.descriptor());
         line.pop_back();
         return line;
       },
       {}, kStoppedSignal},
      {"two values",
       [](const ReceiptPlace& p) {
         auto line = signal_line("view", p.descriptor());
         return line.substr(0, line.size() - 1) + " {}\n";
       },
       {error_line("DESKTOP_SIGNAL_INVALID")}, "none"},
      {"trailing garbage",
       [](const ReceiptPlace& p) {
         auto line = signal_line("view", p.descriptor());
         return line.substr(0, line.size() - 1) + "x\n";
       },
       {error_line("DESKTOP_SIGNAL_INVALID")}, "none"},
      {"unfinished object", [](const ReceiptPlace&) { return "{\"mode\":\n"; },
       {error_line("DESKTOP_SIGNAL_INVALID")}, "none"},
      {"array signal",
       [](const ReceiptPlace& p) { return to_compact_json(Json::array({"view", p.descriptor()})) + "\n"; },
       {error_line("DESKTOP_RECEIPT_INVALID")}, "none"},
      {"string signal", [](const ReceiptPlace&) { return "\"view\"\n"; }, {error_line("DESKTOP_RECEIPT_INVALID")},
       "none"},
      {"number signal", [](const ReceiptPlace&) { return "7\n"; }, {error_line("DESKTOP_RECEIPT_INVALID")}, "none"},
      {"object without receipt", [](const ReceiptPlace&) { return "{\"mode\":\"view\"}\n"; },
       {error_line("DESKTOP_RECEIPT_INVALID")}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiptPlace place;
    const auto finished = run_remote_host_to_end(c.input(place));
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(test::without_answers(finished.lines), c.lines);
    EXPECT_EQ(place.receipt_signal(), c.receipt);
  }
}

// A desktop description with one change from the built-in one.
std::string write_description(const test::TempDir& dir, const std::string& json) {
  const std::string path = dir.path("desktop.json");
  test::write_file(path, json);
  return path;
}

TEST(RemoteDesktopMode, SessionChecksEndInAReceiptAndTheSameErrorLine) {
  const std::string no_screen = R"({"permissions": {"screenCapture": false}})";
  const std::string no_accessibility = R"({"permissions": {"accessibility": false}})";
  const std::string no_display = R"({"displays": []})";
  const std::string inactive_display = R"({"displays": [{"id": 3, "bounds": [0, 0, 1512, 982], "active": false}]})";
  const std::string audio_offer = "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n";
  const std::string relay_offer =
      test::kApplicationOffer + "a=candidate:1 1 udp 41885439 198.51.100.4 3478 typ relay raddr 0.0.0.0 rport 0\r\n";
  struct Case {
    const char* name;
    Json mode;
    Json sdp;
    std::string description;  // "" = the built-in desktop
    std::string code;
  };
  const Case cases[] = {
      {"mode in other letter case", "View", test::kApplicationOffer, "", "DESKTOP_MODE_INVALID"},
      {"mode missing", nullptr, test::kApplicationOffer, "", "DESKTOP_MODE_INVALID"},
      {"mode not a string", 1, test::kApplicationOffer, "", "DESKTOP_MODE_INVALID"},
      {"mode checked before the offer", "CONTROL", 5, "", "DESKTOP_MODE_INVALID"},
      {"offer missing", "view", nullptr, "", "DESKTOP_SIGNAL_INVALID"},
      {"offer not a string", "control", Json::array({"v=0"}), "", "DESKTOP_SIGNAL_INVALID"},
      {"audio offer", "view", audio_offer, "", "DESKTOP_SDP_INVALID"},
      {"relay candidate in the offer", "view", relay_offer, "", "DESKTOP_SDP_INVALID"},
      {"offer over 60000 bytes", "view", test::kApplicationOffer + std::string(60001, 'a'), "", "DESKTOP_SDP_INVALID"},
      // Setting such an offer fails at once, before any answer.
      {"offer that is no session description", "view", "hello", "", "DESKTOP_NATIVE_FAILED"},
      {"empty offer", "view", "", "", "DESKTOP_NATIVE_FAILED"},
      // The parser reads a text up to its first zero byte: what follows one would go unseen.
      {"offer behind a zero byte", "view", std::string(1, '\0') + test::kApplicationOffer, "", "DESKTOP_NATIVE_FAILED"},
      {"offer with a zero byte inside", "view", test::kApplicationOffer + std::string(1, '\0') + "a=x\r\n", "",
       "DESKTOP_NATIVE_FAILED"},
      {"offer without a media section", "control", "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n", "",
       "DESKTOP_NATIVE_FAILED"},
      {"no Screen Recording", "view", test::kApplicationOffer, no_screen, "SCREEN_PERMISSION_REQUIRED"},
      {"control without Accessibility", "control", test::kApplicationOffer, no_accessibility,
       "ACCESSIBILITY_PERMISSION_REQUIRED"},
      {"no display", "view", test::kApplicationOffer, no_display, "NO_OPERABLE_SCREEN"},
      {"inactive display", "control", test::kApplicationOffer, inactive_display, "NO_OPERABLE_SCREEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiptPlace place;
    const std::string description = c.description.empty() ? "" : write_description(place.dir, c.description);
    // Standard input stays open: only the checks end these sessions.
    const std::string stderr_path = place.dir.path("stderr.txt");
    ChildProcess host = start_host(description, stderr_path);
    host.write(signal_line(c.mode, place.descriptor(), c.sdp));
    const auto line = host.read_line();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, error_line(c.code));
    // The receipt is complete before the caller can read the error line.
    EXPECT_EQ(place.receipt_signal(), error_line(c.code));
    EXPECT_TRUE(remaining_lines(host).empty());
    EXPECT_EQ(host.wait(std::chrono::seconds(60)), 0);
    // Nothing of the libraries' own complaints reaches the caller's standard error.
    EXPECT_EQ(test::read_file(stderr_path), "");
  }
}

TEST(RemoteDesktopMode, ViewModeNeedsNoAccessibility) {
  ReceiptPlace place;
  ChildProcess host = start_host(write_description(place.dir, R"({"permissions": {"accessibility": false}})"));
  host.write(signal_line("view", place.descriptor()));
  ASSERT_TRUE(place.wait_for_lock_held());
  // A failed check would end the session by itself with an error line; a passed one answers the offer.
  const auto first = host.read_line(std::chrono::seconds(30));
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->starts_with(R"({"sdp":)")) << *first;
  host.close_stdin();
  EXPECT_TRUE(remaining_lines(host).empty());
  EXPECT_EQ(host.wait(std::chrono::seconds(60)), 0);
  EXPECT_EQ(place.receipt_signal(), kStoppedSignal);
}

TEST(RemoteDesktopMode, StoppedReceiptBytes) {
  ReceiptPlace place;
  place.nonce = std::string(40, 'C') + std::string(24, '0');  // upper-case hexadecimal is accepted as given
  place.generation = std::string(128, 'g');
  ChildProcess host = start_host();
  // The descriptor in its array form.
  host.write(signal_line("control", Json::array({place.session_id, place.generation, place.nonce, place.path()})));
  ASSERT_TRUE(place.wait_for_lock_held());
  // The identity is read while the process lives.
  auto& processes = plat::current().processes();
  const auto start = processes.start_time(host.pid());
  ASSERT_TRUE(start.has_value());
  host.write("stop\n");
  EXPECT_TRUE(test::without_answers(remaining_lines(host)).empty());
  EXPECT_EQ(host.wait(std::chrono::seconds(60)), 0);

  const std::string expected = R"({"generation":")" + place.generation + R"(","identity":{"executable":")" +
                               fs::canonical(kHostProgram).string() + R"(","pid":)" + std::to_string(host.pid()) +
                               R"(,"process_start":")" + start->token() + R"("},"nonce":")" + place.nonce +
                               R"(","sessionId":")" + place.session_id +
                               R"(","signal":{"type":"stopped"},"terminal":true,"version":1})";
  EXPECT_EQ(place.receipt().value_or("none"), expected);
  EXPECT_EQ(test::entries(place.dir.dir()),
            (std::vector<std::string>{place.file_name(), "remote-desktop-native.lock"}));
  struct stat status {};
  ASSERT_EQ(stat(place.path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(RemoteDesktopMode, AnyFurtherInputStopsTheSession) {
  struct Case {
    const char* name;
    bool together;        // the stop arrives in the same write as the signal
    std::string further;  // what follows the signal; empty: standard input is closed
  };
  const Case cases[] = {
      {"empty line in the same write", true, "\n"},
      {"a later line", false, "stop please\n"},
      {"a later empty line", false, "\n"},
      {"end of input", false, ""},
      {"an over-long line", false, std::string(70000, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiptPlace place;
    ChildProcess host = start_host();
    const std::string signal = signal_line("view", place.descriptor());
    if (c.together) {
      host.write(signal + c.further);
    } else {
      host.write(signal);
      ASSERT_TRUE(place.wait_for_lock_held());
      EXPECT_EQ(place.receipt_signal(), "none") << "the session runs until it is stopped";
      if (c.further.empty()) {
        host.close_stdin();
      } else {
        host.write(c.further);
      }
    }
    EXPECT_TRUE(test::without_answers(remaining_lines(host)).empty());
    EXPECT_EQ(host.wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(place.receipt_signal(), kStoppedSignal);
  }
}

TEST(RemoteDesktopMode, SecondProcessOnTheSameDirectoryIsBusyAndWritesNoReceipt) {
  ReceiptPlace place;
  ChildProcess first = start_host();
  first.write(signal_line("view", place.descriptor()));
  ASSERT_TRUE(place.wait_for_lock_held());

  ReceiptPlace other;  // same directory, another nonce
  other.nonce = std::string(64, 'b');
  const std::string other_path = place.dir.path(other.file_name());
  Json descriptor = place.descriptor();
  descriptor["nonce"] = other.nonce;
  descriptor["path"] = other_path;
  const auto second = run_remote_host_to_end(signal_line("view", descriptor));
  EXPECT_EQ(second.lines, std::vector<std::string>{error_line("DESKTOP_BUSY")});
  EXPECT_EQ(second.status, 0);
  EXPECT_FALSE(fs::exists(other_path));

  first.close_stdin();
  EXPECT_EQ(first.wait(std::chrono::seconds(60)), 0);
  EXPECT_EQ(place.receipt_signal(), kStoppedSignal);

  // The lock file stays and serves the next process.
  const auto third = run_remote_host_to_end(signal_line("view", descriptor));
  EXPECT_TRUE(test::without_answers(third.lines).empty());
  EXPECT_TRUE(fs::exists(other_path));
}

TEST(RemoteDesktopMode, ReceiptDirectoryProblemsAreReportedWithoutReceipt) {
  struct Case {
    const char* name;
    std::function<void(ReceiptPlace&)> prepare;
    std::string code;
  };
  const Case cases[] = {
      {"directory open to others", [](ReceiptPlace& p) { chmod(p.dir.dir().c_str(), 0755); }, "DESKTOP_RECEIPT_INVALID"},
      {"lock file open to others",
       [](ReceiptPlace& p) {
         test::write_file(p.dir.path("remote-desktop-native.lock"), "");
         chmod(p.dir.path("remote-desktop-native.lock").c_str(), 0644);
       },
       "DESKTOP_RECEIPT_INVALID"},
      {"lock file is a symbolic link",
       [](ReceiptPlace& p) {
         test::write_file(p.dir.path("elsewhere"), "");
         chmod(p.dir.path("elsewhere").c_str(), 0600);
         symlink(p.dir.path("elsewhere").c_str(), p.dir.path("remote-desktop-native.lock").c_str());
       },
       "DESKTOP_NATIVE_FAILED"},
      {"missing directory", [](ReceiptPlace& p) { fs::remove_all(p.dir.dir()); }, "DESKTOP_NATIVE_FAILED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiptPlace place;
    c.prepare(place);
    const auto finished = run_remote_host_to_end(signal_line("view", place.descriptor()));
    EXPECT_EQ(finished.lines, std::vector<std::string>{error_line(c.code)});
    EXPECT_EQ(finished.status, 0);
    EXPECT_FALSE(fs::exists(place.path()));
  }
}

TEST(RemoteDesktopMode, FailedReceiptWriteLeavesNoFileUnderTheFinalName) {
  ReceiptPlace place;
  // Writing past the file-size limit then fails with an error instead of a signal (the child inherits this).
  signal(SIGXFSZ, SIG_IGN);
  ChildProcess host = start_host();
  // Files of the host may grow to 64 bytes: the receipt's write stops part-way. Pipes are not files.
  const rlimit limit{64, 64};
  ASSERT_EQ(prlimit(host.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  host.write(signal_line("View", place.descriptor()));
  EXPECT_EQ(remaining_lines(host), std::vector<std::string>{error_line("DESKTOP_MODE_INVALID")});
  EXPECT_EQ(host.wait(std::chrono::seconds(60)), 0);
  EXPECT_FALSE(fs::exists(place.path()));
  EXPECT_EQ(test::read_file(place.pending_path()).size(), 64u);

  // A pending file left behind makes a later write to the same path fail as well.
  const auto again = run_remote_host_to_end(signal_line("View", place.descriptor()));
  EXPECT_EQ(again.lines, std::vector<std::string>{error_line("DESKTOP_MODE_INVALID")});
  EXPECT_FALSE(fs::exists(place.path()));
}

TEST(RemoteDesktopMode, ExistingReceiptIsNeverReplaced) {
  ReceiptPlace place;
  test::write_file(place.path(), "earlier");
  const auto finished = run_remote_host_to_end(signal_line("View", place.descriptor()));
  EXPECT_EQ(finished.lines, std::vector<std::string>{error_line("DESKTOP_MODE_INVALID")});
  EXPECT_EQ(test::read_file(place.path()), "earlier");
  EXPECT_TRUE(fs::exists(place.pending_path()));
}

}  // namespace
}  // namespace halvix
