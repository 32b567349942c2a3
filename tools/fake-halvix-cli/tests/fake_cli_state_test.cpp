// The fake backend as the launcher runs it, one process per call: a change one call makes shows in the answers
// of later calls, answers pick their parts by the call's arguments, and a malformed template answers nothing
// but the scenario error.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Answer {
  int status = -1;
  std::string output;  // standard output and error together
};

class FakeCli : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("fake-cli-state-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  void write(const json& scenario) { std::ofstream(folder / "scenario.json") << scenario.dump(); }

  Answer call(const std::vector<std::string>& arguments) {
    std::string command = "FAKE_HALVIX_SCENARIO='" + (folder / "scenario.json").string() + "' FAKE_HALVIX_LOG='" +
                          (folder / "calls.log").string() +
                          "' '" HALVIX_BINARY_DIR "/tools/fake-halvix-cli/fake-halvix-cli'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    Answer answer;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return answer;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) answer.output.append(buffer, read);
    const int status = ::pclose(pipe);
    answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return answer;
  }

  json reply(const std::vector<std::string>& arguments) {
    const Answer answer = call(arguments);
    EXPECT_EQ(answer.status, 0) << answer.output;
    return json::parse(answer.output, nullptr, false);
  }

  fs::path folder;
};

json answerSetting(const json& changes, const json& reply = json::object()) {
  return {{"set", changes}, {"steps", json::array({{{"json", reply}}})}};
}

json replying(const json& reply) { return {{"steps", json::array({{{"json", reply}}})}}; }

TEST_F(FakeCli, AChangeShowsInLaterAnswersAndTheAnswersOfACommandStillTakeTurns) {
  const json listed = {{"skills", json::array({"kept", {{"$state", "added"}, {"cases", {{"true", "new"}}}}})},
                       {"count", {{"$state", "added"}, {"cases", {{"true", 2}}}, {"else", 1}}}};
  write(
      {{"state", {{"added", false}}},
       {"commands",
        json::array({{{"argv", {"list"}}, {"answers", json::array({replying(listed)})}},
                     {{"argv_prefix", {"add"}},
                      {"answers", json::array({answerSetting({{"added", true}}, {{"added", {{"$state", "added"}}}})})}},
                     {{"argv", {"remove"}}, {"answers", json::array({answerSetting({{"added", false}})})}},
                     {{"argv", {"check"}},
                      {"answers", json::array({replying({{"latest", "1.1"}}), replying({{"latest", "1.0"}})})}}})}});

  EXPECT_EQ(reply({"list"}), json({{"skills", {"kept"}}, {"count", 1}}));
  // The change's own answer already sees it.
  EXPECT_EQ(reply({"add", "--file", "/skills/new"}), json({{"added", true}}));
  EXPECT_EQ(reply({"list"}), json({{"skills", {"kept", "new"}}, {"count", 2}}));
  EXPECT_EQ(reply({"check"}), json({{"latest", "1.1"}}));
  EXPECT_EQ(reply({"remove"}), json::object());
  EXPECT_EQ(reply({"list"}), json({{"skills", {"kept"}}, {"count", 1}}));
  EXPECT_EQ(reply({"check"}), json({{"latest", "1.0"}}));
  EXPECT_EQ(reply({"check"}), json({{"latest", "1.0"}}));
}

TEST_F(FakeCli, AnswersPickTheirPartsByTheCallsArguments) {
  const json records = {{"$arg", "--scope"},
                        {"cases", {{"s-a", json::array({"a1", "a2"})}, {"s-b", json::array({"b1"})}}},
                        {"else", json::array()}};
  write({{"commands", json::array({{{"argv_prefix", {"list"}},
                                    {"answers", json::array({replying({{"records", records},
                                                                       {"session", {{"$arg", "--session"}}},
                                                                       {"mode", {{"$state", "mode"}}}})})}},
                                   {{"argv_prefix", {"enable"}},
                                    {"answers", json::array({answerSetting({{"mode", {{"$arg", "--mode"}}}})})}}})}});

  struct Case {
    std::vector<std::string> arguments;
    json reply;
  };
  const Case cases[] = {
      // The option stands anywhere; a template that picks nothing leaves its member out.
      {{"list", "--scope", "s-a", "--after", "0"}, {{"records", {"a1", "a2"}}}},
      {{"list", "--after", "0", "--scope", "s-b"}, {{"records", {"b1"}}}},
      {{"list", "--session", "@unassigned"}, {{"records", json::array()}, {"session", "@unassigned"}}},
      {{"enable", "--mode", "isolated"}, json::object()},
      {{"list", "--scope", "s-c"}, {{"records", json::array()}, {"mode", "isolated"}}},
  };
  for (const Case& each : cases) EXPECT_EQ(reply(each.arguments), each.reply) << json(each.arguments).dump();
}

TEST_F(FakeCli, AMalformedTemplateAnswersOnlyTheScenarioError) {
  write({{"commands",
          json::array({{{"argv", {"status"}},
                        {"answers", json::array({{{"steps", json::array({{{"out", "partial"}},
                                                                         {{"json", {{"$state", 7}}}}})}}})}}})}});
  const Answer answer = call({"status"});
  EXPECT_EQ(answer.status, 2);
  EXPECT_EQ(answer.output.rfind("halvix: FAKE_SCENARIO_INVALID: ", 0), 0u) << answer.output;
  // The log tells the refusal apart from an answer of the scenario's.
  std::ifstream log(folder / "calls.log");
  std::string line, last;
  while (std::getline(log, line)) last = line;
  const json ended = json::parse(last, nullptr, false);
  EXPECT_EQ(ended.value("kind", ""), "answered") << last;
  EXPECT_EQ(ended.value("code", ""), "FAKE_SCENARIO_INVALID") << last;
}

// As a backend pairs and unpairs a machine: an approval copies the issued credential into place (private, before
// the answer is written), a logout removes it (also when it is gone already), and each log line tells when.
TEST_F(FakeCli, AnAnswerWritesAFileFromAnotherAndRemovesOne) {
  const fs::path issued = folder / "issued.json";
  const fs::path credential = folder / "home" / "agent" / "config.json";
  std::ofstream(issued) << R"({"token":"t-1"})";
  const json approve = {{"steps", json::array({{{"write_file", credential.string()}, {"from", issued.string()}},
                                               {{"json", {{"status", "APPROVED"}}}}})}};
  const json logout = {
      {"steps", json::array({{{"remove_file", credential.string()}}, {{"json", {{"loggedOut", true}}}}})}};
  write({{"commands", json::array({{{"argv", {"status"}}, {"answers", json::array({approve})}},
                                   {{"argv", {"logout"}}, {"answers", json::array({logout})}}})}});

  EXPECT_EQ(reply({"status"}), json({{"status", "APPROVED"}}));
  std::ifstream written(credential);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), R"({"token":"t-1"})");
  EXPECT_EQ(fs::status(credential).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(reply({"logout"}), json({{"loggedOut", true}}));
  EXPECT_FALSE(fs::exists(credential));
  EXPECT_EQ(reply({"logout"}), json({{"loggedOut", true}}));

  std::ifstream log(folder / "calls.log");
  for (std::string line; std::getline(log, line);)
    EXPECT_GT(json::parse(line).value("at", std::int64_t(0)), 1700000000000) << line;
}

}  // namespace
