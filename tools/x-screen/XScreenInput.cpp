// XScreen's hands: keys and the pointer through the XTEST extension, as the server's own input devices.
#include "XScreen.h"

#include "XReply.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <thread>

namespace {

constexpr std::uint32_t kShiftKeysym = 0xffe1;

// The keysyms of the names a chord may hold; a single character stands for itself.
std::uint32_t keysymOf(const std::string& name) {
  static const std::map<std::string, std::uint32_t> named = {
      {"ctrl", 0xffe3},  {"shift", kShiftKeysym}, {"alt", 0xffe9},        {"Return", 0xff0d}, {"Escape", 0xff1b},
      {"Tab", 0xff09},   {"Down", 0xff54},        {"Up", 0xff52},         {"bracketleft", 0x5b}, {"comma", 0x2c},
      {"space", 0x20},   {"Home", 0xff50},        {"Left", 0xff51},       {"Right", 0xff53},     {"End", 0xff57},
      {"Prior", 0xff55}, {"Next", 0xff56},       {"Menu", 0xff67},       {"F10", 0xffc7},
  };
  if (const auto found = named.find(name); found != named.end()) return found->second;
  if (name.size() == 1) return static_cast<std::uint32_t>(std::tolower(static_cast<unsigned char>(name[0])));
  return 0;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

void XScreen::fakeInput(std::uint8_t type, std::uint8_t detail, QPoint at) {
  xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(at.x()),
                      static_cast<std::int16_t>(at.y()), 0);
}

std::optional<std::pair<std::uint8_t, bool>> XScreen::keyFor(std::uint32_t keysym) const {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  XReply<xcb_get_keyboard_mapping_reply_t> mapping{xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr)};
  if (!mapping || keysym == 0) return std::nullopt;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.reply);
  const int perKeycode = mapping->keysyms_per_keycode;
  // The plain level first: a key that types the character without Shift is the one a person uses.
  for (int level = 0; level < std::min(perKeycode, 2); ++level) {
    for (int code = 0; code < count; ++code) {
      if (keysyms[code * perKeycode + level] == keysym)
        return std::make_pair(static_cast<std::uint8_t>(setup->min_keycode + code), level == 1);
    }
  }
  return std::nullopt;
}

void XScreen::pressKeys(const std::string& chord) {
  if (!connection) return;
  std::vector<std::uint8_t> codes;
  std::stringstream parts(chord);
  for (std::string part; std::getline(parts, part, '+');) {
    const auto key = keyFor(keysymOf(part));
    codes.push_back(key ? key->first : 0);
  }
  for (std::uint8_t code : codes) fakeInput(XCB_KEY_PRESS, code);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) fakeInput(XCB_KEY_RELEASE, *code);
  sync();
}

bool XScreen::type(const std::string& text) {
  if (!connection) return false;
  const auto shift = keyFor(kShiftKeysym);
  std::vector<std::pair<std::uint8_t, bool>> keys;
  for (const char character : text) {
    // Printable ASCII characters are their own keysyms.
    const auto key = character >= 0x20 && character < 0x7f ? keyFor(static_cast<unsigned char>(character)) : std::nullopt;
    if (!key || (key->second && !shift)) return false;
    keys.push_back(*key);
  }
  for (const auto& [code, shifted] : keys) {
    if (shifted) fakeInput(XCB_KEY_PRESS, shift->first);
    fakeInput(XCB_KEY_PRESS, code);
    fakeInput(XCB_KEY_RELEASE, code);
    if (shifted) fakeInput(XCB_KEY_RELEASE, shift->first);
    sync();
    // A typist's pace, so the client sees each key on its own.
    pause(20);
  }
  return true;
}

void XScreen::movePointer(QPoint to) {
  if (!connection) return;
  fakeInput(XCB_MOTION_NOTIFY, 0, to);
  sync();
}

void XScreen::buttonAt(QPoint at, std::uint8_t press, std::uint8_t button) {
  movePointer(at);
  // A moment between move and button, as a hand gives, so the client sees the pointer arrive first.
  pause(60);
  if (!connection) return;
  fakeInput(press, button);
  sync();
}

void XScreen::pressButton(QPoint at) { buttonAt(at, XCB_BUTTON_PRESS); }

void XScreen::releaseButton(QPoint at) { buttonAt(at, XCB_BUTTON_RELEASE); }

void XScreen::clickButton(QPoint at, std::uint8_t button) {
  buttonAt(at, XCB_BUTTON_PRESS, button);
  pause(40);
  if (!connection) return;
  fakeInput(XCB_BUTTON_RELEASE, button);
  sync();
}

void XScreen::click(QPoint at) { clickButton(at, 1); }

void XScreen::rightClick(QPoint at) { clickButton(at, 3); }

void XScreen::scrollDown(QPoint at, int steps) {
  movePointer(at);
  if (!connection) return;
  // Button 5 is the wheel's downward notch.
  for (int step = 0; step < steps; ++step) {
    pause(step == 0 ? 60 : 100);
    fakeInput(XCB_BUTTON_PRESS, 5);
    fakeInput(XCB_BUTTON_RELEASE, 5);
    sync();
  }
}
