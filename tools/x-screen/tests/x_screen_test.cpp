// The virtual X server helpers against a small X client of the test's own: servers started side by side each
// get a display of their own, and a window the client shows is found, grabbed, typed into, clicked and asked to
// close as the launcher's tests rely on.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Polling.h"
#include "VirtualDisplay.h"
#include "XScreen.h"

namespace {

using namespace std::chrono_literals;

TEST(VirtualDisplay, ServersStartedTogetherEachHaveTheirOwnDisplayAndSize) {
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  const std::vector<QSize> sizes{{1440, 900}, {800, 600}, {1024, 768}, {640, 480}};
  // Each server is started by a thread of its own, at the same moment, and kept until the checks are done (a
  // server ends with the thread that started it).
  std::vector<std::promise<std::string>> names(sizes.size());
  std::promise<void> checked;
  const std::shared_future<void> done = checked.get_future().share();
  std::vector<std::thread> starters;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    starters.emplace_back([&, i] {
      const VirtualDisplay display(sizes[i]);
      names[i].set_value(display.running() ? display.name() : std::string());
      done.wait();
    });
  }
  std::set<std::string> distinct;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string name = names[i].get_future().get();
    EXPECT_FALSE(name.empty()) << "server " << i << " did not start";
    if (name.empty()) continue;
    distinct.insert(name);
    const XScreen screen(name);
    EXPECT_TRUE(screen.connected()) << name;
    EXPECT_EQ(screen.bounds().size(), sizes[i]) << name;
  }
  EXPECT_EQ(distinct.size(), sizes.size()) << "two servers share a display";
  checked.set_value();
  for (std::thread& starter : starters) starter.join();
}

TEST(VirtualDisplay, TheServerEndsWithAProcessThatEndsWithoutItsDestructor) {
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  int told[2];
  ASSERT_EQ(pipe(told), 0);
  const pid_t child = fork();
  if (child == 0) {
    const VirtualDisplay display;
    const std::string name = display.name() + "\n";
    (void)!write(told[1], name.data(), name.size());
    _exit(0);  // as a crash or an abort leaves: no destructor runs
  }
  close(told[1]);
  char buffer[32] = {};
  const ssize_t got = read(told[0], buffer, sizeof buffer - 1);
  close(told[0]);
  waitpid(child, nullptr, 0);
  const std::string name(buffer, got > 0 ? std::size_t(got - 1) : 0);
  ASSERT_FALSE(name.empty()) << "the server did not start";
  EXPECT_TRUE(pollUntil([&] { return !XScreen(name).connected(); }, 20s)) << "the server of " << name << " outlived its process";
}

// A client that shows one window the way Qt does on X: a title, its process id, and WM_DELETE_WINDOW accepted.
class OwnWindow {
 public:
  OwnWindow(const std::string& display, const QRect& frame, std::uint32_t colour, const std::string& title) {
    connection = xcb_connect(display.c_str(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    const std::uint32_t values[] = {colour, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(frame.x()),
                      std::int16_t(frame.y()), std::uint16_t(frame.width()), std::uint16_t(frame.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const std::uint32_t pid = 4242;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        std::uint32_t(title.size()), title.data());
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    xcb_map_window(connection, window);
    xcb_flush(connection);
  }
  ~OwnWindow() { xcb_disconnect(connection); }

  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : 0;
    std::free(reply);
    return found;
  }

  // The events of the given type that came since the last look. XScreen waits until the server has taken its
  // input, and the server sends this client the events of that input before the answer to a later request of its
  // own: after one round trip, all of them are here.
  std::vector<xcb_generic_event_t> events(std::uint8_t type) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::vector<xcb_generic_event_t> seen;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      if ((event->response_type & 0x7f) == type) seen.push_back(*event);
      std::free(event);
    }
    return seen;
  }

  // What a key press typed: the key's keysym at the level its Shift state chooses.
  std::uint32_t typed(const xcb_key_press_event_t& press) {
    xcb_get_keyboard_mapping_reply_t* mapping =
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, press.detail, 1), nullptr);
    const bool shifted = (press.state & XCB_MOD_MASK_SHIFT) != 0;
    const std::uint32_t keysym = xcb_get_keyboard_mapping_keysyms(mapping)[shifted ? 1 : 0];
    std::free(mapping);
    return keysym;
  }

  xcb_connection_t* connection;
  xcb_window_t window;
};

class XScreenOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    ASSERT_TRUE(display.running() && screen.connected());
  }
  VirtualDisplay display;
  XScreen screen{display.name()};
};

TEST_F(XScreenOnXvfb, AShownWindowIsFoundWithItsProcessAndTitleAndGrabbedInItsColour) {
  const QRect frame(100, 80, 300, 200);
  OwnWindow own(display.name(), frame, 0x3366cc, "窗口 · A");
  const std::optional<XWindow> found =
      screen.waitForWindow([](const XWindow& window) { return window.mapped && window.pid == 4242; }, 20s);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, own.window);
  EXPECT_EQ(found->frame, frame);
  EXPECT_EQ(found->title, QStringLiteral("窗口 · A"));
  EXPECT_FALSE(found->popup);
  ASSERT_TRUE(screen.shownWindow(QStringLiteral("窗口 · A")));
  EXPECT_EQ(screen.topLevelWindow(), frame);
  // Pixels read as the format says: opaque, whatever the server keeps in the unused byte.
  ASSERT_TRUE(pollUntil([&] { return screen.grab(frame).pixel(150, 100) == qRgb(0x33, 0x66, 0xcc); }, 10s));
  EXPECT_EQ(screen.grab().size(), QSize(1440, 900));
  EXPECT_EQ(screen.grab().pixel(10, 10), qRgb(0, 0, 0)) << "the black root";

  screen.unmap(own.window);
  EXPECT_TRUE(pollUntil([&] { return !screen.shownWindow(QStringLiteral("窗口 · A")); }, 10s));
  EXPECT_TRUE(screen.shownWindowsOf(4242).empty());
}

TEST_F(XScreenOnXvfb, KeysClicksAndACloseRequestReachTheWindowUnderThePointer) {
  const QRect frame(200, 150, 400, 300);
  OwnWindow own(display.name(), frame, 0xffffff, "keys");
  ASSERT_TRUE(screen.waitForWindow([](const XWindow& window) { return window.mapped && window.title == "keys"; }, 20s));

  // Without a window manager the keys go to the window under the pointer; upper case and symbols come with Shift.
  screen.movePointer(frame.center());
  const std::string text = "aZ/_.~ 9";
  ASSERT_TRUE(screen.type(text));
  std::string arrived;
  for (const xcb_generic_event_t& event : own.events(XCB_KEY_PRESS)) {
    const std::uint32_t keysym = own.typed(reinterpret_cast<const xcb_key_press_event_t&>(event));
    if (keysym < 0x100) arrived += char(keysym);  // Shift's own press is no character
  }
  EXPECT_EQ(arrived, text);
  EXPECT_FALSE(screen.type("é")) << "a character without a key";
  EXPECT_TRUE(own.events(XCB_KEY_PRESS).empty()) << "nothing of a refused text is typed";

  screen.pressKeys("ctrl+comma");
  const auto chord = own.events(XCB_KEY_PRESS);
  ASSERT_EQ(chord.size(), 2u);
  const auto& comma = reinterpret_cast<const xcb_key_press_event_t&>(chord[1]);
  EXPECT_EQ(own.typed(comma), std::uint32_t(','));
  EXPECT_TRUE(comma.state & XCB_MOD_MASK_CONTROL);

  screen.click(frame.topLeft() + QPoint(30, 40));
  const auto clicks = own.events(XCB_BUTTON_PRESS);
  ASSERT_EQ(clicks.size(), 1u);
  const auto& click = reinterpret_cast<const xcb_button_press_event_t&>(clicks[0]);
  EXPECT_EQ(click.detail, 1);
  EXPECT_EQ(QPoint(click.event_x, click.event_y), QPoint(30, 40));

  // What a title bar's close button sends.
  screen.requestClose(own.window);
  const auto messages = own.events(XCB_CLIENT_MESSAGE);
  ASSERT_EQ(messages.size(), 1u);
  const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(messages[0]);
  EXPECT_EQ(message.type, own.atom("WM_PROTOCOLS"));
  EXPECT_EQ(message.data.data32[0], own.atom("WM_DELETE_WINDOW"));
}

}  // namespace
