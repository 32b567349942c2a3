#include "desktop_impl.hpp"

namespace plat::sim {

void SimScreenCapture::get_shareable_content(bool, bool, ShareableContentHandler completion) {
  completion(std::nullopt, CaptureError{"The simulated desktop offers no shareable content yet"});
}

void SimScreenCapture::capture_image(const ContentFilter&, const StreamConfiguration&, CaptureImageHandler completion) {
  completion(nullptr, CaptureError{"The simulated desktop cannot capture yet"});
}

EncoderFaults SimScreenCapture::encoder_faults() { return {}; }

}  // namespace plat::sim
