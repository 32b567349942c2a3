// Which receipt descriptors the mode accepts: the object and array forms, and the rules on their strings.
#include "desktop_receipt/receipt_descriptor.hpp"

#include <gtest/gtest.h>

namespace halvix {
namespace {

const std::string kSession(36, 's');
const std::string kNonce = std::string(60, 'f') + "09aB";
const std::string kPath = "/var/receipts/desktop-terminal-" + kNonce + ".json";

Json object_form(const std::string& nonce = kNonce, const std::string& path = kPath, const Json& generation = "1") {
  return Json::object({{"generation", generation}, {"nonce", nonce}, {"path", path}, {"sessionId", kSession}});
}

bool accepted(const Json& value) {
  const auto descriptor = deserialize_descriptor(value);
  return descriptor && descriptor_is_valid(*descriptor);
}

TEST(ReceiptDescriptor, FormsAndRules) {
  const std::string upper_nonce = std::string(64, 'E');
  Json fifth_member = object_form();
  fifth_member["extra"] = "x";
  Json missing_member = object_form();
  missing_member.as_object().erase("sessionId");
  Json short_session = object_form();
  short_session["sessionId"] = std::string(35, 's');
  struct Case {
    const char* name;
    Json value;
    bool accepted;
  };
  const Case cases[] = {
      {"object form", object_form(), true},
      {"array form", Json::array({kSession, "1", kNonce, kPath}), true},
      {"upper-case nonce and name", object_form(upper_nonce, "/r/desktop-terminal-" + upper_nonce + ".json"), true},
      {"upper-case nonce, lower-case name",
       object_form(upper_nonce, "/r/desktop-terminal-" + std::string(64, 'e') + ".json"), false},
      {"file directly under the root", object_form(kNonce, "/desktop-terminal-" + kNonce + ".json"), true},
      {"fifth member", fifth_member, false},
      {"missing member", missing_member, false},
      {"generation as a number", object_form(kNonce, kPath, 1), false},
      {"empty generation", object_form(kNonce, kPath, ""), false},
      {"generation of 128 bytes", object_form(kNonce, kPath, std::string(128, 'g')), true},
      {"generation of 129 bytes", object_form(kNonce, kPath, std::string(129, 'g')), false},
      {"session id of 35 bytes", short_session, false},
      {"nonce of 63 digits", object_form(kNonce.substr(1), "/r/desktop-terminal-" + kNonce.substr(1) + ".json"), false},
      {"nonce with a non-hex letter", object_form(std::string(63, 'a') + "g", "/r/desktop-terminal-" + std::string(63, 'a') + "g.json"), false},
      {"relative path", object_form(kNonce, "r/desktop-terminal-" + kNonce + ".json"), false},
      {"name with another nonce", object_form(kNonce, "/r/desktop-terminal-" + std::string(64, '1') + ".json"), false},
      {"trailing slash", object_form(kNonce, kPath + "/"), false},
      {"other extension", object_form(kNonce, "/r/desktop-terminal-" + kNonce + ".pending"), false},
      {"array of three", Json::array({kSession, "1", kNonce}), false},
      {"array with a number", Json::array({kSession, 1, kNonce, kPath}), false},
      {"null", Json(), false},
      {"number", Json(4), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(accepted(c.value), c.accepted) << c.name;
  }
}

}  // namespace
}  // namespace halvix
