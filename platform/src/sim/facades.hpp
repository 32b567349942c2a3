#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/screens.hpp"
#include "platform/sim/desktop.hpp"

// The Platform interfaces as views onto one simulated desktop (Desktop::Impl holds the state).
namespace plat::sim {

class SimPermissions final : public Permissions {
 public:
  explicit SimPermissions(Desktop::Impl& desktop) : d_(desktop) {}
  bool accessibility_trusted() override;
  bool accessibility_trusted_with_prompt() override;
  bool screen_capture_preflight() override;
  bool screen_capture_request() override;

 private:
  Desktop::Impl& d_;
};

class SimDisplays final : public Displays {
 public:
  explicit SimDisplays(Desktop::Impl& desktop) : d_(desktop) {}
  DisplayId main_display_id() override;
  Rect bounds(DisplayId display) override;
  bool is_active(DisplayId display) override;
  bool is_online(DisplayId display) override;
  // Online displays, the main one first, with their visible frames.
  std::vector<Screen> screens();

 private:
  Desktop::Impl& d_;
};

class SimProcessTable final : public ProcessTable {
 public:
  explicit SimProcessTable(Desktop::Impl& desktop) : d_(desktop) {}
  std::int32_t own_pid() override;
  std::optional<ProcessStart> start_time(std::int32_t pid) override;
  std::optional<std::string> executable_path(std::int32_t pid) override;
  int signal_probe(std::int32_t pid) override;
  std::optional<std::int32_t> parent_pid(std::int32_t pid) override;

 private:
  Desktop::Impl& d_;
};

class SimWorkspace final : public Workspace {
 public:
  explicit SimWorkspace(Desktop::Impl& desktop) : d_(desktop) {}
  std::optional<std::int32_t> frontmost_application_pid() override;
  bool has_running_application(std::int32_t pid) override;
  bool activate(std::int32_t pid, std::uint32_t options) override;
  bool is_active(std::int32_t pid) override;
  bool is_hidden(std::int32_t pid) override;
  bool unhide(std::int32_t pid) override;
  bool terminate(std::int32_t pid) override;
  std::optional<std::string> bundle_identifier(std::int32_t pid) override;
  std::optional<std::string> localized_name(std::int32_t pid) override;
  bool open_url(const std::string& url) override;
  bool reveal_file(const std::string& path) override;
  std::vector<std::int32_t> running_applications(const std::string& bundle_identifier) override;
  std::optional<std::string> bundle_path(std::int32_t pid) override;
  bool open_url_with_application(const std::string& url, const std::string& application_path) override;
  bool open_application(const std::string& path) override;
  std::optional<std::string> application_path(const std::string& bundle_identifier) override;

 private:
  Desktop::Impl& d_;
};

class SimWindowServer final : public WindowServer {
 public:
  explicit SimWindowServer(Desktop::Impl& desktop) : d_(desktop) {}
  std::optional<std::vector<CfValue>> copy_window_list(WindowListOption option,
                                                       std::uint32_t relative_to_window) override;

 private:
  Desktop::Impl& d_;
};

class SimAccessibility final : public Accessibility {
 public:
  explicit SimAccessibility(Desktop::Impl& desktop) : d_(desktop) {}
  AxElement application_element(std::int32_t pid) override;
  AxError set_messaging_timeout(const AxElement& element, float seconds) override;
  AxCopyResult copy_attribute(const AxElement& element, std::string_view attribute) override;
  AxSettableResult is_attribute_settable(const AxElement& element, std::string_view attribute) override;
  AxError set_attribute(const AxElement& element, std::string_view attribute, const AxValue& value) override;
  AxError perform_action(const AxElement& element, std::string_view action) override;

 private:
  Desktop::Impl& d_;
};

class SimEvents final : public Events {
 public:
  explicit SimEvents(Desktop::Impl& desktop) : d_(desktop) {}
  std::optional<KeyboardEvent> create_keyboard_event(std::uint16_t keycode, bool down) override;
  std::optional<MouseEvent> create_mouse_event(MouseEventType type, Point location, MouseButton button) override;
  std::optional<ScrollEvent> create_scroll_event(ScrollUnit unit, std::uint32_t wheel_count, std::int32_t wheel1,
                                                 std::int32_t wheel2, std::int32_t wheel3) override;
  void post_to_pid(std::int32_t pid, const InputEvent& event) override;
  void post_to_hid(const InputEvent& event) override;

 private:
  Desktop::Impl& d_;
};

class SimPasteboard final : public Pasteboard {
 public:
  explicit SimPasteboard(Desktop::Impl& desktop) : d_(desktop) {}
  std::vector<PasteboardItem> items() override;
  std::int64_t change_count() override;
  std::int64_t clear_contents() override;
  bool set_string(std::string_view text, std::string_view type) override;
  bool write_items(const std::vector<PasteboardItem>& items) override;

 private:
  Desktop::Impl& d_;
};

class SimScreenCapture final : public ScreenCapture {
 public:
  explicit SimScreenCapture(Desktop::Impl& desktop) : d_(desktop) {}
  void get_shareable_content(bool excluding_desktop_windows, bool on_screen_windows_only,
                             ShareableContentHandler completion) override;
  void capture_image(const ContentFilter& filter, const StreamConfiguration& configuration,
                     CaptureImageHandler completion) override;
  EncoderFaults encoder_faults() override;

 private:
  Desktop::Impl& d_;
};

class SimWindowStreams final : public WindowStreams {
 public:
  explicit SimWindowStreams(Desktop::Impl& desktop) : d_(desktop) {}
  std::unique_ptr<WindowStream> create_window_stream(const WindowStreamConfiguration& configuration,
                                                     WindowFrameHandler frames, WindowStreamStoppedHandler stopped,
                                                     std::optional<CaptureError>& error) override;

 private:
  Desktop::Impl& d_;
};

class SimAppObject final : public AppObject {
 public:
  explicit SimAppObject(Desktop::Impl& desktop) : d_(desktop) {}
  void ensure_shared_application() override;
  void set_activation_policy(ActivationPolicy policy) override;
  void run_main_loop_slice(std::chrono::nanoseconds duration) override;
  void wake_main_run_loop() override;
  std::unique_ptr<OverlayWindow> create_overlay_window(const OverlayWindowConfig& config) override;

 private:
  Desktop::Impl& d_;
  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

class SimNotifier final : public Notifier {
 public:
  explicit SimNotifier(Desktop::Impl& desktop) : d_(desktop) {}
  std::string program_path() override;
  bool show(const std::vector<std::string>& arguments) override;

 private:
  Desktop::Impl& d_;
};

}  // namespace plat::sim
