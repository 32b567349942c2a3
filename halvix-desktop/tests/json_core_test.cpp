// The host's JSON core: numbers keep their kind, the writer sorts members and writes doubles so that they
// read back as doubles, and syntax errors carry their fixed texts and positions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"

namespace halvix {
namespace {

TEST(JsonCore, NumbersKeepTheirKind) {
  struct Case {
    const char* text;
    Json::Kind kind;
    const char* written;
  };
  const Case cases[] = {
      {"0", Json::Kind::Unsigned, "0"},
      {"7", Json::Kind::Unsigned, "7"},
      {"18446744073709551615", Json::Kind::Unsigned, "18446744073709551615"},
      // Without fraction or exponent a number is an integer whatever its size, kept as written.
      {"18446744073709551616", Json::Kind::WideInteger, "18446744073709551616"},
      {"-1", Json::Kind::Signed, "-1"},
      {"-9223372036854775808", Json::Kind::Signed, "-9223372036854775808"},
      {"-9223372036854775809", Json::Kind::WideInteger, "-9223372036854775809"},
      {"123456789012345678901234567890", Json::Kind::WideInteger, "123456789012345678901234567890"},
      {"-0", Json::Kind::Unsigned, "0"},
      {"-0.0", Json::Kind::Double, "-0.0"},
      {"1.0", Json::Kind::Double, "1.0"},
      {"1e2", Json::Kind::Double, "100.0"},
      {"2.5E-3", Json::Kind::Double, "0.0025"},
      {"1e-400", Json::Kind::Double, "0.0"},
  };
  for (const auto& c : cases) {
    auto value = parse_json(c.text);
    ASSERT_TRUE(value) << c.text << ": " << value.error().text();
    EXPECT_EQ(value->kind(), c.kind) << c.text;
    EXPECT_EQ(to_compact_json(*value), c.written) << c.text;
  }
}

TEST(JsonCore, WriterFormsOfDoubles) {
  struct Case {
    double value;
    const char* written;
  };
  const Case cases[] = {
      {1.0, "1.0"},
      {-3.0, "-3.0"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {-0.0, "-0.0"},
      {-123456789.0, "-123456789.0"},
      {4503599627370497.0, "4503599627370497.0"},   // 2^52 + 1
      {9007199254740991.0, "9007199254740991.0"},   // 2^53 - 1, the largest written without the digit search
      {9007199254740992.0, "9007199254740992.0"},   // 2^53
      {-9007199254740994.0, "-9007199254740994.0"},
      {123456789012345680.0, "1.2345678901234568e17"},
      {1.5e300, "1.5e300"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {1.5e-7, "1.5e-7"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_compact_json(Json(c.value)), c.written) << c.value;
}

TEST(JsonCore, WriterSortsMembersAtEveryDepthAndEscapesStrings) {
  auto value = parse_json(R"( { "b" : 1 , "a" : { "d" : [ { "z" : 1 , "y" : 2 } ] , "c" : 2 }, "B": null } )");
  ASSERT_TRUE(value) << value.error().text();
  EXPECT_EQ(to_compact_json(*value), R"({"B":null,"a":{"c":2,"d":[{"y":2,"z":1}]},"b":1})");

  auto text = parse_json(R"("\u0001\"\\\n\/é\ud83d\ude00\t")");
  ASSERT_TRUE(text) << text.error().text();
  EXPECT_EQ(text->as_string(), "\x01\"\\\n/é\xF0\x9F\x98\x80\t");
  EXPECT_EQ(to_compact_json(*text), "\"\\u0001\\\"\\\\\\n/é\xF0\x9F\x98\x80\\t\"");
}

TEST(JsonCore, SyntaxErrorTextsAndPositions) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\n", "EOF while parsing a value at line 2 column 0"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"tru3", "expected ident at line 1 column 4"},
      {"x", "expected value at line 1 column 1"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"-x", "invalid number at line 1 column 2"},
      {"1e400", "number out of range at line 1 column 5"},
      {"\"a\\q\"", "invalid escape at line 1 column 4"},
      {"\"\\u12x4\"", "invalid escape at line 1 column 7"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xc0\xaf\"", "invalid unicode code point at line 1 column 4"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{\"k\":1,\"k\":2}", "duplicate field `k` at line 1 column 10"},
      {"[{\"a\":{\"k\":1, \"k\" :2}}]", "duplicate field `k` at line 1 column 18"},
  };
  for (const auto& c : cases) {
    auto value = parse_json(c.text);
    ASSERT_FALSE(value) << c.text;
    EXPECT_EQ(value.error().text(), c.error) << c.text;
  }
}

TEST(JsonCore, NestingStopsAtTheHundredTwentyEighthLevel) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse_json(nested(127)));
  auto too_deep = parse_json(nested(128));
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error().text(), "recursion limit exceeded at line 1 column 128");
  auto objects = parse_json(std::string(63, '[') + R"({"a":)" + nested(64) + "}" + std::string(63, ']'));
  ASSERT_FALSE(objects);
  EXPECT_EQ(objects.error().message, "recursion limit exceeded");
}

}  // namespace
}  // namespace halvix
