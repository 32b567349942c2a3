// Reading and writing the protocol records: request lines (object or array form), process identities and
// targets, with the exact texts their readers report; and the rules every error code follows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/process_identity.hpp"
#include "protocol/request.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {
namespace {

Json parsed(std::string_view text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value) << text << ": " << value.error().text();
  return value ? *value : Json();
}

TEST(RequestReader, ObjectAndArrayFormsRead) {
  struct Case {
    const char* line;
    const char* id;
    const char* method;
    const char* params;
  };
  const Case cases[] = {
      {R"({"id":"a","method":"capabilities"})", "a", "capabilities", "{}"},
      {R"(["a","capabilities"])", "a", "capabilities", "{}"},
      {R"( {"params":{"b":1,"a":[2]},"method":"m","id":"x"} )", "x", "m", R"({"a":[2],"b":1})"},
      {R"(["x","m",null])", "x", "m", "null"},
      {R"({"id":"","method":"m","params":[1.0]})", "", "m", "[1.0]"},
  };
  for (const auto& c : cases) {
    auto request = deserialize_request(std::string(c.line) + "\n");
    ASSERT_TRUE(request) << c.line << ": " << request.error();
    EXPECT_EQ(request->id, c.id);
    EXPECT_EQ(request->method, c.method);
    EXPECT_EQ(to_compact_json(request->params), c.params) << c.line;
  }
}

TEST(RequestReader, FailureTexts) {
  const std::string deep_params = std::string(126, '[') + std::string(126, ']');
  const std::string too_deep_params = std::string(127, '[') + std::string(127, ']');
  struct Case {
    std::string line;
    const char* error;
  };
  const Case cases[] = {
      {R"(["a"])", "invalid length 1, expected struct Request with 3 elements at line 1 column 5"},
      {R"([])", "invalid length 0, expected struct Request with 3 elements at line 1 column 2"},
      {R"(["a","m",{},4])", "trailing characters at line 1 column 13"},
      {R"({"id":"a","method":"m"} {"id":"b","method":"m"})", "trailing characters at line 1 column 25"},
      {R"({"id":"a","method":"x","extra":1})",
       "unknown field `extra`, expected one of `id`, `method`, `params` at line 1 column 30"},
      {R"({"id":"a"})", "missing field `method` at line 1 column 10"},
      {R"({"method":"m"})", "missing field `id` at line 1 column 14"},
      {R"({"id":"a","id":"b","method":"m"})", "duplicate field `id` at line 1 column 14"},
      {R"({"id":"a","method":"m","params":{"pid":1,"pid":2}})", "duplicate field `pid` at line 1 column 46"},
      {R"({"id":7,"method":"x"})", "invalid type: integer `7`, expected a string at line 1 column 7"},
      {R"({"id":-7,"method":"x"})", "invalid type: integer `-7`, expected a string at line 1 column 8"},
      {R"({"id":1.5,"method":"x"})", "invalid type: floating point `1.5`, expected a string at line 1 column 9"},
      {R"({"id":1e20,"method":"x"})",
       "invalid type: floating point `100000000000000000000.0`, expected a string at line 1 column 10"},
      {R"({"id":true,"method":"x"})", "invalid type: boolean `true`, expected a string at line 1 column 10"},
      {R"({"id":null,"method":"x"})", "invalid type: unit value, expected a string at line 1 column 10"},
      {R"({"id":[1],"method":"x"})", "invalid type: sequence, expected a string at line 1 column 6"},
      {R"({"id":"a","method":{}})", "invalid type: map, expected a string at line 1 column 19"},
      {R"(["a",["m"]])", "invalid type: sequence, expected a string at line 1 column 5"},
      {R"("x\n")", "invalid type: string \"x\\n\", expected struct Request at line 1 column 5"},
      {"7", "invalid type: integer `7`, expected struct Request at line 1 column 1"},
      {"null", "invalid type: unit value, expected struct Request at line 1 column 4"},
      {"false", "invalid type: boolean `false`, expected struct Request at line 1 column 5"},
      {"", "EOF while parsing a value at line 2 column 0"},
      {R"({"id":"a")", "EOF while parsing an object at line 2 column 0"},
      {R"({"id":"a","method":"m","params":[1,]})", "trailing comma at line 1 column 36"},
      {R"({"id":"a","method":"m","params":nul})", "expected ident at line 1 column 36"},
      {R"({"id":"a","method":"m","params":1e400})", "number out of range at line 1 column 37"},
      {R"({"id" "a"})", "expected `:` at line 1 column 7"},
      {R"(x)", "expected value at line 1 column 1"},
      {R"({"id":"a","method":"m","params":)" + too_deep_params + "}",
       "recursion limit exceeded at line 1 column 159"},
  };
  for (const auto& c : cases) {
    auto request = deserialize_request(c.line + "\n");
    ASSERT_FALSE(request) << c.line;
    EXPECT_EQ(request.error(), c.error) << c.line;
  }
  // The request's own object is the first of the 127 levels.
  EXPECT_TRUE(deserialize_request(R"({"id":"a","method":"m","params":)" + deep_params + "}\n"));
  EXPECT_TRUE(deserialize_request(R"(["a","m",)" + deep_params + "]\n"));
}

TEST(RecordReaders, TargetAndProcessIdentityTexts) {
  struct Case {
    const char* json;
    const char* target_error;  // nullptr: reads
  };
  const Case targets[] = {
      {R"({"pid":42,"process_start":"1.000001","window_id":7,"bounds":[1,2,3.5,4]})", nullptr},
      {R"([42,"1.000001",7,[1,2,3.5,4]])", nullptr},
      {R"([42,"1.000001",7,[1,2,3.5,4],5])", "invalid length 5, expected fewer elements in array"},
      {R"([42,"1.000001",7])", "invalid length 3, expected struct Target with 4 elements"},
      {R"({"pid":42,"process_start":"s","window_id":-1,"bounds":[1,2,3,4]})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"pid":42,"process_start":"s","window_id":4294967296,"bounds":[1,2,3,4]})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"pid":2147483648,"process_start":"s","window_id":1,"bounds":[1,2,3,4]})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"pid":-2147483649,"process_start":"s","window_id":1,"bounds":[1,2,3,4]})",
       "invalid value: integer `-2147483649`, expected i32"},
      {R"({"pid":42.0,"process_start":"s","window_id":1,"bounds":[1,2,3,4]})",
       "invalid type: floating point `42.0`, expected i32"},
      {R"({"pid":"42","process_start":"s","window_id":1,"bounds":[1,2,3,4]})",
       "invalid type: string \"42\", expected i32"},
      {R"({"pid":42,"process_start":5,"window_id":1,"bounds":[1,2,3,4]})",
       "invalid type: integer `5`, expected a string"},
      {R"({"pid":42,"process_start":"s","window_id":1,"bounds":[1,2,3]})",
       "invalid length 3, expected an array of length 4"},
      {R"({"pid":42,"process_start":"s","window_id":1,"bounds":[1,2,3,4,5]})",
       "invalid length 5, expected fewer elements in array"},
      {R"({"pid":42,"process_start":"s","window_id":1,"bounds":[1,2,"x",4]})",
       "invalid type: string \"x\", expected f64"},
      {R"({"pid":42,"process_start":"s","window_id":1,"bounds":{}})",
       "invalid type: map, expected an array of length 4"},
      {R"({"pid":42,"process_start":"s","window_id":1})", "missing field `bounds`"},
      {R"({"pid":42,"process_start":"s","window_id":1,"bounds":[1,2,3,4],"zzz":1})",
       "unknown field `zzz`, expected one of `pid`, `process_start`, `window_id`, `bounds`"},
      // Members are visited in name order: `bounds` is read before `pid`.
      {R"({"pid":"x","process_start":"s","window_id":1,"bounds":null})",
       "invalid type: unit value, expected an array of length 4"},
      {R"("abc")", "invalid type: string \"abc\", expected struct Target"},
      {"null", "invalid type: unit value, expected struct Target"},
  };
  for (const auto& c : targets) {
    auto target = deserialize_target(parsed(c.json));
    if (!c.target_error) {
      ASSERT_TRUE(target) << c.json << ": " << target.error();
      EXPECT_EQ(*target, (Target{42, "1.000001", 7, {1, 2, 3.5, 4}}));
    } else {
      ASSERT_FALSE(target) << c.json;
      EXPECT_EQ(target.error(), c.target_error) << c.json;
    }
  }

  const Case identities[] = {
      {R"({"executable":"/bin/x","pid":42,"process_start":"1.000001"})", nullptr},
      {R"([42,"1.000001","/bin/x"])", nullptr},
      {R"({"pid":42,"process_start":"1.000001"})", "missing field `executable`"},
      {R"([42,"1.000001"])", "invalid length 2, expected struct ProcessIdentity with 3 elements"},
      {R"([42,"1.000001","/bin/x",1])", "invalid length 4, expected fewer elements in array"},
      {R"({"pid":42,"process_start":"1","executable":"/x","owner":1})",
       "unknown field `owner`, expected one of `pid`, `process_start`, `executable`"},
      {"true", "invalid type: boolean `true`, expected struct ProcessIdentity"},
      {"[]", "invalid length 0, expected struct ProcessIdentity with 3 elements"},
  };
  for (const auto& c : identities) {
    auto identity = deserialize_process_identity(parsed(c.json));
    if (!c.target_error) {
      ASSERT_TRUE(identity) << c.json << ": " << identity.error();
      EXPECT_EQ(*identity, (ProcessIdentity{42, "1.000001", "/bin/x"}));
    } else {
      ASSERT_FALSE(identity) << c.json;
      EXPECT_EQ(identity.error(), c.target_error) << c.json;
    }
  }
}

TEST(RecordWriters, SortedMembersAndBounds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(to_compact_json(serialize_process_identity({42, "1700000000.000123", "/Applications/X.app/x"})),
            R"({"executable":"/Applications/X.app/x","pid":42,"process_start":"1700000000.000123"})");
  EXPECT_EQ(to_compact_json(serialize_target({-5, "9.000001", 4294967295u, {0, -10.5, 800, 600}})),
            R"({"bounds":[0.0,-10.5,800.0,600.0],"pid":-5,"process_start":"9.000001","window_id":4294967295})");
  EXPECT_EQ(to_compact_json(bounds_to_json(1, 2, nan, 4)), "[1.0,2.0,null,4.0]");
  EXPECT_EQ(to_compact_json(bounds_to_json(inf, -inf, 0.5, 1e16)), "[null,null,0.5,1e16]");
  EXPECT_EQ(to_compact_json(serialize_request({"r1", "observe", Json::object({{"mode", "tree"}})})),
            R"({"id":"r1","method":"observe","params":{"mode":"tree"}})");

  // A written target reads back as the same target.
  const Target target{77, "5.000000", 9, {1.25, 2, 3, 4}};
  auto again = deserialize_target(parsed(to_compact_json(serialize_target(target))));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, target);
}

TEST(ToolErrors, CodesFollowTheCodeRule) {
  for (const auto c : all_error_codes) EXPECT_TRUE(is_valid_error_code(c)) << c;
  for (const char* bad : {"", "lower", "9LEADING_DIGIT", "HAS SPACE", "HYPHEN-ATED", "_LEADING"}) {
    EXPECT_FALSE(is_valid_error_code(bad)) << bad;
  }
  EXPECT_TRUE(is_valid_error_code(std::string(80, 'A')));
  EXPECT_FALSE(is_valid_error_code(std::string(81, 'A')));
  EXPECT_EQ(to_compact_json(tool_errors::stale_snapshot().to_json()),
            R"({"code":"STALE_SNAPSHOT","message":"Snapshot expired or belongs to another service"})");
}

}  // namespace
}  // namespace halvix
