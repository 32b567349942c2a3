// The request service through the real binary, as its callers drive it: the launcher's one-line permission
// exchange, replay and conflicts, the cache budget, the line limit and the exit statuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "support/desktop_host.hpp"
#include "support/temp_dir.hpp"

namespace halvix {
namespace {

using test::run_desktop_host;
using test::test_data;

Json parsed(const std::string& line) {
  auto value = parse_json(line);
  EXPECT_TRUE(value) << line;
  return value ? *value : Json();
}

std::string lines_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

const Json& at(const Json& value, std::initializer_list<const char*> path) {
  static const Json missing;
  const Json* here = &value;
  for (const char* name : path) {
    here = here->find(name);
    if (!here) return missing;
  }
  return *here;
}

int count_prompts(const std::string& log_path) {
  std::ifstream log(log_path);
  int prompts = 0;
  for (std::string line; std::getline(log, line);) {
    if (at(parsed(line), {"kind"}) == Json("prompt")) ++prompts;
  }
  return prompts;
}

TEST(ServiceExchange, LauncherPermissionStatusFollowsTheDesktop) {
  const std::string id = "3f0c2a4e-9b1d-4c8e-a7f2-5d6b8e9c0a1b";
  struct Case {
    std::string desktop;  // empty: the built-in desktop
    bool granted;
  };
  for (const Case& c : {Case{"", true}, Case{test_data("no-permissions-desktop.json"), false}}) {
    const auto run = run_desktop_host(R"({"id": ")" + id + R"(", "method": "permission_status", "params": {}})" "\n",
                                      {"HALVIX_SIM_DESKTOP=" + c.desktop});
    EXPECT_EQ(run.status, 0) << c.desktop;
    ASSERT_EQ(run.lines.size(), 1u) << c.desktop;
    const std::string& line = run.lines[0];
    // Members in this order, compact: execution, id, result, service_instance.
    EXPECT_EQ(line.rfind(R"({"execution":{"phase":"terminal"},"id":")" + id + R"(","result":{"permissions":{)", 0),
              0u)
        << line;
    const Json answer = parsed(line);
    EXPECT_EQ(answer.as_object().size(), 4u);
    EXPECT_EQ(answer.find("error"), nullptr);
    EXPECT_EQ(at(answer, {"result"}).as_object().size(), 1u);
    EXPECT_TRUE(at(answer, {"service_instance"}).is_string());
    EXPECT_EQ(at(answer, {"result", "permissions", "accessibility", "granted"}), Json(c.granted)) << line;
    EXPECT_EQ(at(answer, {"result", "permissions", "screenCapture", "granted"}), Json(c.granted)) << line;
    EXPECT_EQ(at(answer, {"result", "permissions", "camera"}), Json::object({{"required", false}}));
  }
}

TEST(ServiceExchange, ReplayConflictAndQueries) {
  test::TempDir dir;
  const std::string log = dir.path("events.jsonl");
  const std::string ask = R"({"id":"ask","method":"request_permissions","params":{"permissions":["screenCapture"]}})";
  const auto run = run_desktop_host(
      lines_of({
          R"({"id":"q","method":"permission_status"})",
          ask,
          ask,
          R"(["ask","request_permissions",{"permissions":["accessibility"]}])",
          R"({"id":"q","method":"permission_status"})",
          R"({"id":"op","method":"operation","params":{"operation_id":"ask"}})",
          R"({"id":"op2","method":"operation","params":{"operation_id":"q"}})",
          ask,
      }),
      {"HALVIX_SIM_DESKTOP=" + test_data("prompt-grants-desktop.json"), "HALVIX_SIM_LOG=" + log});
  ASSERT_EQ(run.lines.size(), 8u);
  EXPECT_EQ(run.status, 0);
  // A query is computed afresh: the second permission_status under the same id sees the granted prompt.
  EXPECT_EQ(at(parsed(run.lines[0]), {"result", "permissions", "screenCapture", "granted"}), Json(false));
  EXPECT_EQ(at(parsed(run.lines[4]), {"result", "permissions", "screenCapture", "granted"}), Json(true));
  // A repeated request gets the stored answer byte for byte and prompts once.
  EXPECT_EQ(run.lines[1], run.lines[2]);
  EXPECT_EQ(run.lines[1], run.lines[7]);
  EXPECT_EQ(count_prompts(log), 1);
  EXPECT_EQ(at(parsed(run.lines[1]), {"result", "requestReturned"}), Json::object({{"screenCapture", true}}));
  // The same id with other input is refused, and the stored answer stays.
  EXPECT_EQ(at(parsed(run.lines[3]), {"error"}),
            Json::object({{"code", "OPERATION_ID_CONFLICT"},
                          {"message", "Operation ID already belongs to different input"}}));
  const Json fetched = parsed(run.lines[5]);
  EXPECT_EQ(at(fetched, {"result"}), parsed(run.lines[1]));
  EXPECT_EQ(at(fetched, {"execution"}), Json::object({{"phase", "terminal"}}));
  // Queries are never stored.
  EXPECT_EQ(at(parsed(run.lines[6]), {"error", "code"}), Json("OPERATION_NOT_FOUND"));
}

TEST(ServiceExchange, FullCacheAdmitsOnlyQueriesAndTerminate) {
  std::string input;
  for (int i = 0; i < 4096; ++i) input += R"({"id":"fill-)" + std::to_string(i) + R"(","method":"no_such_method"})" "\n";
  input += R"({"id":"late","method":"targets"})" "\n";
  input += R"({"id":"q","method":"permission_status"})" "\n";
  input += R"({"id":"op","method":"operation","params":{"operation_id":"fill-4095"}})" "\n";
  input += R"({"id":"end","method":"terminate","params":{"pid":5,"process_start":"1"}})" "\n";
  input += R"({"id":"end","method":"terminate","params":{"pid":6,"process_start":"1"}})" "\n";
  input += R"({"id":"late","method":"targets"})" "\n";
  const auto run = run_desktop_host(input);
  ASSERT_EQ(run.lines.size(), 4102u);
  EXPECT_EQ(at(parsed(run.lines[4095]), {"error", "code"}), Json("METHOD_NOT_FOUND"));
  const Json full = Json::object(
      {{"code", "SESSION_FULL"},
       {"message", "Open a new service after outstanding operations finish; do not replay actions"}});
  EXPECT_EQ(at(parsed(run.lines[4096]), {"error"}), full);
  EXPECT_EQ(at(parsed(run.lines[4097]), {"result", "permissions", "accessibility", "granted"}), Json(true));
  EXPECT_EQ(at(parsed(run.lines[4098]), {"result", "id"}), Json("fill-4095"));
  // terminate is admitted; its failure is not stored, so the same id with other params is no conflict.
  const Json terminate_error = at(parsed(run.lines[4099]), {"error", "code"});
  EXPECT_TRUE(terminate_error.is_string());
  EXPECT_NE(terminate_error, Json("SESSION_FULL"));
  EXPECT_NE(at(parsed(run.lines[4100]), {"error", "code"}), Json("OPERATION_ID_CONFLICT"));
  EXPECT_EQ(at(parsed(run.lines[4101]), {"error"}), full);
}

TEST(ServiceExchange, LineLimitIsOneMebibyteWithItsLineFeed) {
  const std::string head = R"({"id":"big","method":"capabilities","params":{"pad":")";
  const std::string tail = "\"}}";
  const std::size_t limit = 1024 * 1024;
  const std::string exact = head + std::string(limit - head.size() - tail.size() - 1, 'x') + tail + "\n";
  ASSERT_EQ(exact.size(), limit);
  const std::string after = R"({"id":"after","method":"capabilities"})" "\n";

  // Exactly the limit is read (capabilities allows no params, so it answers INVALID_ARGUMENT).
  const auto served = run_desktop_host(exact + after);
  EXPECT_EQ(served.status, 0);
  ASSERT_EQ(served.lines.size(), 2u);
  EXPECT_EQ(at(parsed(served.lines[0]), {"id"}), Json("big"));
  EXPECT_EQ(at(parsed(served.lines[0]), {"error", "code"}), Json("INVALID_ARGUMENT"));
  EXPECT_EQ(at(parsed(served.lines[1]), {"id"}), Json("after"));

  // One byte more ends the service: one line on standard error, no answer, nothing after it served.
  const std::string over = head + std::string(limit - head.size() - tail.size(), 'x') + tail + "\n";
  const auto ended = run_desktop_host(after + over + after);
  EXPECT_EQ(ended.status, 0);
  ASSERT_EQ(ended.lines.size(), 1u);
  EXPECT_EQ(ended.error_output, "request exceeds 1 MiB\n");
}

TEST(ServiceExchange, UnreadableLinesAndIdsAreAnsweredAndServingGoesOn) {
  const std::string id128(128, 'i');
  const std::string id129(129, 'i');
  const auto run = run_desktop_host(lines_of({
      "",
      R"({"id":"a","method":"x","extra":1})",
      R"({"id":")" + id128 + R"(","method":"capabilities"})",
      R"({"id":")" + id129 + R"(","method":"capabilities"})",
      R"({"id":"","method":"capabilities"})",
  }) + R"(["last","permission_status"])");  // a final line without a line feed
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 6u);
  EXPECT_EQ(run.lines[0],
            R"({"error":{"code":"INVALID_REQUEST","message":"EOF while parsing a value at line 2 column 0"},)"
            R"("execution":{"phase":"not_started"},"id":null})");
  EXPECT_EQ(at(parsed(run.lines[1]), {"error", "message"}),
            Json("unknown field `extra`, expected one of `id`, `method`, `params` at line 1 column 30"));
  EXPECT_EQ(at(parsed(run.lines[2]), {"id"}), Json(id128));
  EXPECT_EQ(at(parsed(run.lines[2]), {"execution", "phase"}), Json("terminal"));
  for (std::size_t i : {3u, 4u}) {
    const Json answer = parsed(run.lines[i]);
    EXPECT_EQ(at(answer, {"error"}),
              Json::object({{"code", "INVALID_REQUEST"}, {"message", "id must contain 1..128 bytes"}}));
    EXPECT_EQ(at(answer, {"id"}), Json(i == 3 ? id129 : ""));
    EXPECT_TRUE(at(answer, {"service_instance"}).is_string());
  }
  EXPECT_EQ(at(parsed(run.lines[5]), {"id"}), Json("last"));
}

// Numbers written without fraction or exponent are integers whatever their size, and a type error names the
// column where reading stopped in the array form as in the object form.
TEST(ServiceExchange, ReaderTextsForIntegersAndTypeErrors) {
  const std::string huge = "18446744073709551616";  // 2^64
  const std::string identity_tail = R"(,"process_start":"1","executable":"/bin/x"}})";
  const std::string target_head = R"({"pid":42,"process_start":"1","window_id":)";
  struct Case {
    std::string line;
    std::string message;
  };
  const std::vector<Case> cases = {
      {R"({"id":"a","method":7})", "invalid type: integer `7`, expected a string at line 1 column 20"},
      {R"(["a",7])", "invalid type: integer `7`, expected a string at line 1 column 6"},
      {R"({"id":"a","method":[7]})", "invalid type: sequence, expected a string at line 1 column 19"},
      {R"(["a",[7]])", "invalid type: sequence, expected a string at line 1 column 5"},
      {R"({"id":"a","method":-0})", "invalid type: integer `0`, expected a string at line 1 column 21"},
      {R"(["a",-0])", "invalid type: integer `0`, expected a string at line 1 column 7"},
      {"[" + huge + R"(,"m"])", "invalid type: integer `" + huge + "`, expected a string at line 1 column 21"},
      {R"({"id":"a","method":-)" + huge + "}",
       "invalid type: integer `-" + huge + "`, expected a string at line 1 column 40"},
      {R"({"id":"c","method":"claim","params":{"pid":)" + huge + identity_tail,
       "invalid value: integer `" + huge + "`, expected i32"},
      {R"({"id":"d","method":"claim","params":{"pid":-9223372036854775809)" + identity_tail,
       "invalid value: integer `-9223372036854775809`, expected i32"},
      {R"({"id":"e","method":"claim","params":{"pid":-0)" + identity_tail, "Valid application PID required"},
      {R"({"id":"f","method":"capture","params":{"target":)" + target_head + huge + R"(,"bounds":[0,0,1,1]}}})",
       "invalid value: integer `" + huge + "`, expected u32"},
      {R"({"id":"g","method":"process_identity","params":{"pid":)" + huge + "}}", "Valid PID required"},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(c.line);
  const auto run = run_desktop_host(lines_of(lines));
  ASSERT_EQ(run.lines.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(to_compact_json(at(parsed(run.lines[i]), {"error", "message"})), to_compact_json(Json(cases[i].message)))
        << cases[i].line;
  }
}

TEST(ServiceExchange, ArgumentThatIsNotUtf8EndsWithStatusOneAndNoAnswer) {
  const auto run = run_desktop_host(R"({"id":"a","method":"capabilities"})" "\n", {}, {"\xff\xfe"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.lines.empty());
  EXPECT_NE(run.error_output.find("not valid UTF-8"), std::string::npos) << run.error_output;
}

TEST(ServiceExchange, ClosedStandardOutputEndsTheServiceQuietly) {
  test::TempDir dir;
  const std::string input_path = dir.path("input");
  {
    std::ofstream input(input_path);
    for (int i = 0; i < 200; ++i) input << R"({"id":"c)" << i << R"(","method":"capabilities"})" << "\n";
  }
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  ::close(out[0]);  // nobody reads the answers
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, dir.path("stderr").c_str(), O_WRONLY | O_CREAT, 0600);
  std::string program = test::desktop_host_path();
  char* argv[] = {program.data(), nullptr};
  char desktop[] = "HALVIX_SIM_DESKTOP=";
  char* envp[] = {desktop, nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace halvix
