#include "macos/window_capture.hpp"

#include "macos/capture_size.hpp"
#include "macos/completion_channel.hpp"
#include "macos/captured_image_encoding.hpp"
#include "macos/image_object.hpp"
#include "platform/platform.hpp"

namespace halvix {

namespace {

using ImageResult = Expected<Json, ToolError>;

// Completion of the screenshot.
ImageResult encode_window_png(const std::shared_ptr<const plat::Image>& image,
                              const std::optional<plat::CaptureError>& error) {
  if (error) return unexpected(ToolError{code::CAPTURE_FAILED, error->localized_description});
  if (!image) return unexpected(ToolError{code::CAPTURE_FAILED, "No image returned"});
  auto png = encode_captured_image(*image, CapturedImageFormat::png);
  if (!png) return unexpected(std::move(png).error());
  return image_object("image/png", *png, image->width, image->height);
}

}  // namespace

Expected<Json, ToolError> capture_window_png(const plat::ShareableWindow& window) {
  plat::ContentFilter filter;
  filter.kind = plat::ContentFilter::Kind::window;
  filter.window_id = window.window_id;
  PixelSize size = window_capture_size(window.frame.width, window.frame.height);
  plat::StreamConfiguration configuration;
  configuration.width = size.width;
  configuration.height = size.height;
  configuration.shows_cursor = false;
  configuration.scales_to_fit = true;
  configuration.ignore_shadows_single_window = true;

  CompletionChannel<ImageResult> channel;
  plat::current().screen_capture().capture_image(filter, configuration,
                                                 [sender = channel.sender()](auto image, auto error) {
                                                   sender.send(encode_window_png(image, error));
                                                 });
  std::optional<ImageResult> image = channel.wait_for(capture_completion_limit);
  if (!image) return unexpected(ToolError{code::OBSERVATION_TIMEOUT, "Window capture exceeded 5 seconds"});
  return std::move(*image);
}

}  // namespace halvix
