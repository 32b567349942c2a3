#include "frame_assembler.hpp"

#include <turbojpeg.h>

#include <fstream>

namespace webrtc_peer {
namespace {

constexpr std::size_t kChunkBytes = 16384;

// Decodes the whole JPEG, not only its header, so a truncated or corrupted frame is caught.
nlohmann::json decode_jpeg(const std::string& data) {
  nlohmann::json result;
  tjhandle decoder = tjInitDecompress();
  if (!decoder) return {{"error", "no decoder"}};
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(data.data()));
  if (tjDecompressHeader3(decoder, bytes, data.size(), &width, &height, &subsampling, &colorspace) != 0) {
    result = {{"error", tjGetErrorStr2(decoder)}};
  } else {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    if (tjDecompress2(decoder, bytes, data.size(), pixels.data(), width, 0, height, TJPF_RGB, 0) != 0)
      result = {{"error", tjGetErrorStr2(decoder)}};
    else
      result = {{"width", width}, {"height", height}};
  }
  tjDestroy(decoder);
  return result;
}

}  // namespace

FrameAssembler::FrameAssembler(std::string frames_dir) : frames_dir_(std::move(frames_dir)) {}

std::vector<nlohmann::json> FrameAssembler::on_text(std::string_view text) {
  std::vector<nlohmann::json> events;
  const auto header = nlohmann::json::parse(text, nullptr, false);
  const bool is_header = header.is_object() && header.value("type", "") == "frame" && header.contains("bytes") &&
                         header["bytes"].is_number_unsigned();
  if (!is_header) {
    events.push_back({{"event", "text"}, {"data", std::string(text)}});
    return events;
  }
  if (in_frame_)
    events.push_back({{"event", "frame_incomplete"}, {"expected", expected_}, {"received", buffer_.size()}});
  in_frame_ = true;
  expected_ = header["bytes"].get<std::uint64_t>();
  buffer_.clear();
  chunk_sizes_.clear();
  if (expected_ == 0) events.push_back(finish_frame());
  return events;
}

std::vector<nlohmann::json> FrameAssembler::on_binary(std::string_view data) {
  if (!in_frame_) return {{{"event", "stray_binary"}, {"bytes", data.size()}}};
  buffer_.append(data);
  chunk_sizes_.push_back(data.size());
  if (buffer_.size() < expected_) return {};
  return {finish_frame()};
}

nlohmann::json FrameAssembler::finish_frame() {
  in_frame_ = false;
  bool chunks_ok = buffer_.size() == expected_;
  for (std::size_t i = 0; i < chunk_sizes_.size(); ++i) {
    const bool last = i + 1 == chunk_sizes_.size();
    chunks_ok = chunks_ok && (last ? chunk_sizes_[i] <= kChunkBytes && chunk_sizes_[i] > 0
                                   : chunk_sizes_[i] == kChunkBytes);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  nlohmann::json event = {
      {"event", "frame"},
      {"index", frames_},
      {"bytes", buffer_.size()},
      {"chunks", chunk_sizes_.size()},
      {"chunks_ok", chunks_ok},
      {"t_ms", std::chrono::duration<double, std::milli>(elapsed).count()},
      {"jpeg", decode_jpeg(buffer_)},
  };
  if (!frames_dir_.empty()) {
    const std::string path = frames_dir_ + "/frame-" + std::to_string(frames_) + ".jpg";
    std::ofstream(path, std::ios::binary).write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    event["file"] = path;
  }
  ++frames_;
  buffer_.clear();
  return event;
}

}  // namespace webrtc_peer
