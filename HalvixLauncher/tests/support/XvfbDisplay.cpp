#include "support/XvfbDisplay.h"

#include "support/ChildProcess.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

namespace testing_support {
namespace {

constexpr char kServer[] = "/usr/bin/Xvfb";

// A display number nobody uses yet.
int freeDisplay() {
  for (int display = 600 + getpid() % 300;; ++display) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
      return display;
  }
}

template <typename Reply>
struct Freed {
  Reply* reply;
  ~Freed() { std::free(reply); }
  Reply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};

// The keysyms of the names a chord may hold; a single character stands for itself.
std::uint32_t keysymOf(const std::string& name) {
  static const std::map<std::string, std::uint32_t> named = {
      {"ctrl", 0xffe3},    {"shift", 0xffe1}, {"alt", 0xffe9},      {"Return", 0xff0d},      {"Escape", 0xff1b},
      {"Tab", 0xff09},     {"Down", 0xff54},  {"Up", 0xff52},       {"bracketleft", 0x5b},   {"comma", 0x2c},
      {"space", 0x20},
  };
  if (const auto found = named.find(name); found != named.end()) return found->second;
  if (name.size() == 1) return static_cast<std::uint32_t>(std::tolower(static_cast<unsigned char>(name[0])));
  return 0;
}

}  // namespace

bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool XvfbDisplay::installed() { return std::filesystem::exists(kServer); }

XvfbDisplay::XvfbDisplay() {
  displayName = ":" + std::to_string(freeDisplay());
  server = std::make_unique<ChildProcess>(
      std::vector<std::string>{kServer, displayName, "-screen", "0", "1440x900x24", "-br", "-nolisten", "tcp"});
  // The server accepts clients once its socket is there.
  pollUntil(
      [this] {
        xcb_connection_t* attempt = xcb_connect(displayName.c_str(), nullptr);
        if (xcb_connection_has_error(attempt) == 0) {
          connection = attempt;
          return true;
        }
        xcb_disconnect(attempt);
        return false;
      },
      std::chrono::seconds(20));
  if (connection) root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

XvfbDisplay::~XvfbDisplay() {
  if (connection) xcb_disconnect(connection);
  if (server) server->finish(std::chrono::milliseconds(0));
}

std::uint32_t XvfbDisplay::atom(const char* name) const {
  Freed<xcb_intern_atom_reply_t> reply{
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr)};
  return reply ? reply->atom : 0;
}

void XvfbDisplay::flush() const { xcb_flush(connection); }

std::vector<XWindow> XvfbDisplay::windows() const {
  std::vector<XWindow> found;
  if (!connection) return found;
  Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)};
  if (!tree) return found;
  const xcb_window_t* children = xcb_query_tree_children(tree.reply);
  const xcb_atom_t pidAtom = atom("_NET_WM_PID");
  const xcb_atom_t nameAtom = atom("_NET_WM_NAME");
  const xcb_atom_t utf8 = atom("UTF8_STRING");
  for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i) {
    XWindow window;
    window.id = children[i];
    Freed<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window.id), nullptr)};
    Freed<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window.id), nullptr)};
    if (!attributes || !geometry) continue;
    window.mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    window.popup = attributes->override_redirect != 0;
    window.frame = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
    Freed<xcb_get_property_reply_t> pid{xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window.id, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr)};
    if (pid && xcb_get_property_value_length(pid.reply) == 4)
      window.pid = static_cast<pid_t>(*static_cast<const std::uint32_t*>(xcb_get_property_value(pid.reply)));
    const std::pair<xcb_atom_t, xcb_atom_t> titles[] = {{nameAtom, utf8}, {XCB_ATOM_WM_NAME, XCB_ATOM_STRING}};
    for (const auto& [property, type] : titles) {
      Freed<xcb_get_property_reply_t> title{xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window.id, property, type, 0, 1024), nullptr)};
      if (title && xcb_get_property_value_length(title.reply) > 0) {
        window.title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(title.reply)),
                                         xcb_get_property_value_length(title.reply));
        break;
      }
    }
    found.push_back(window);
  }
  return found;
}

std::vector<XWindow> XvfbDisplay::shownWindowsOf(pid_t pid) const {
  std::vector<XWindow> shown;
  for (const XWindow& window : windows())
    if (window.mapped && window.pid == pid) shown.push_back(window);
  return shown;
}

std::optional<XWindow> XvfbDisplay::waitForWindow(const std::function<bool(const XWindow&)>& accept,
                                                  std::chrono::milliseconds timeout) const {
  std::optional<XWindow> match;
  pollUntil(
      [&] {
        for (const XWindow& window : windows()) {
          if (accept(window)) {
            match = window;
            return true;
          }
        }
        return false;
      },
      timeout);
  return match;
}

void XvfbDisplay::requestClose(std::uint32_t window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  flush();
}

std::uint8_t XvfbDisplay::keycodeFor(std::uint32_t keysym) const {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  Freed<xcb_get_keyboard_mapping_reply_t> mapping{xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr)};
  if (!mapping) return 0;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.reply);
  const int perKeycode = mapping->keysyms_per_keycode;
  for (int code = 0; code < count; ++code) {
    if (keysyms[code * perKeycode] == keysym) return static_cast<std::uint8_t>(setup->min_keycode + code);
  }
  return 0;
}

void XvfbDisplay::pressKeys(const std::string& chord) {
  std::vector<std::uint8_t> codes;
  std::stringstream parts(chord);
  for (std::string part; std::getline(parts, part, '+');) codes.push_back(keycodeFor(keysymOf(part)));
  for (std::uint8_t code : codes) xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root, 0, 0, 0);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code)
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, root, 0, 0, 0);
  flush();
}

void XvfbDisplay::movePointer(QPoint to) {
  xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(to.x()),
                      static_cast<std::int16_t>(to.y()), 0);
  flush();
}

void XvfbDisplay::click(QPoint at) {
  movePointer(at);
  // A moment between move and press, as a hand gives, so the client sees the pointer arrive first.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
  flush();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
  flush();
}

QImage XvfbDisplay::grab() const {
  const QRect area = screen();
  Freed<xcb_get_image_reply_t> image{xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, static_cast<std::uint16_t>(area.width()),
                    static_cast<std::uint16_t>(area.height()), ~0u),
      nullptr)};
  if (!image || xcb_get_image_data_length(image.reply) < area.width() * area.height() * 4) return {};
  // 24-bit depth comes as 32 bits a pixel, blue first: the layout of QImage's RGB32.
  return QImage(xcb_get_image_data(image.reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
      .copy();
}

}  // namespace testing_support
