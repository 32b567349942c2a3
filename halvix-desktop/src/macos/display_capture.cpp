#include "macos/display_capture.hpp"

#include "macos/capture_size.hpp"
#include "macos/completion_channel.hpp"
#include "macos/captured_image_encoding.hpp"
#include "platform/platform.hpp"

namespace halvix {

namespace {

using DisplayResult = Expected<plat::ShareableDisplay, ToolError>;
using FrameResult = Expected<std::vector<std::uint8_t>, ToolError>;

// Completion of the shareable-content request: the display with the requested id.
DisplayResult select_main_display(plat::DisplayId wanted, const std::optional<plat::ShareableContent>& content,
                                  const std::optional<plat::CaptureError>& error) {
  if (error || !content) {
    return unexpected(ToolError{code::NO_OPERABLE_SCREEN, "Cannot enumerate displays"});
  }
  for (const plat::ShareableDisplay& display : content->displays) {
    if (display.display_id == wanted) return display;
  }
  return unexpected(ToolError{code::NO_OPERABLE_SCREEN, "Main display disappeared"});
}

// Completion of the screenshot: JPEG at the encoder's default quality, within the frame budget.
FrameResult encode_display_jpeg(const std::shared_ptr<const plat::Image>& image,
                                const std::optional<plat::CaptureError>& error) {
  if (!image || error) {
    return unexpected(ToolError{code::CAPTURE_FAILED, "Display capture failed"});
  }
  auto jpeg = encode_captured_image(*image, CapturedImageFormat::jpeg);
  if (!jpeg) return jpeg;
  if (auto over = check_frame_budget(jpeg->size())) return unexpected(std::move(*over));
  return jpeg;
}

// What the screenshot's completion hands over. The waiting caller encodes it: the completion queue stays free,
// and the pixels are encoded on the thread that asked for them.
struct CapturedFrame {
  std::shared_ptr<const plat::Image> image;
  std::optional<plat::CaptureError> error;
};

// Waits for the screenshot, then encodes it.
FrameResult await_display_image(CompletionChannel<CapturedFrame>& channel) {
  std::optional<CapturedFrame> frame = channel.wait_for(capture_completion_limit);
  if (!frame) return unexpected(ToolError{code::OBSERVATION_TIMEOUT, "Display capture timed out"});
  return encode_display_jpeg(frame->image, frame->error);
}

}  // namespace

std::optional<ToolError> check_frame_budget(std::size_t encoded_size) {
  if (encoded_size <= display_frame_budget) return std::nullopt;
  return ToolError{code::DESKTOP_FRAME_LIMIT, "Encoded frame exceeds budget"};
}

Expected<std::vector<std::uint8_t>, ToolError> capture_main_display(plat::DisplayId display,
                                                                    const plat::Rect& expected_bounds) {
  plat::Platform& platform = plat::current();
  plat::Displays& displays = platform.displays();
  if (!platform.permissions().screen_capture_preflight() || !displays.is_active(display) ||
      !displays.is_online(display) || !(displays.bounds(display) == expected_bounds)) {
    return unexpected(ToolError{code::DESKTOP_DISPLAY_CHANGED, "Display or capture permission changed"});
  }

  CompletionChannel<DisplayResult> content_channel;
  platform.screen_capture().get_shareable_content(
      false, true, [display, sender = content_channel.sender()](auto content, auto error) {
        sender.send(select_main_display(display, content, error));
      });
  std::optional<DisplayResult> selected = content_channel.wait_for(capture_completion_limit);
  if (!selected) return unexpected(ToolError{code::OBSERVATION_TIMEOUT, "Display enumeration timed out"});
  if (!selected->has_value()) return unexpected(std::move(selected->error()));

  plat::ContentFilter filter;
  filter.kind = plat::ContentFilter::Kind::display;
  filter.display_id = (*selected)->display_id;
  PixelSize size = display_capture_size(expected_bounds.width, expected_bounds.height);
  plat::StreamConfiguration configuration;
  configuration.width = size.width;
  configuration.height = size.height;
  configuration.shows_cursor = true;
  configuration.scales_to_fit = true;

  CompletionChannel<CapturedFrame> frame_channel;
  platform.screen_capture().capture_image(filter, configuration,
                                          [sender = frame_channel.sender()](auto image, auto error) {
                                            sender.send(CapturedFrame{std::move(image), std::move(error)});
                                          });
  return await_display_image(frame_channel);
}

}  // namespace halvix
