#include "support/RecorderSession.h"

#include <QByteArray>
#include <QJsonDocument>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <fstream>
#include <iterator>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace testing_support {

std::string recorderDesktop(int width, int height, const std::string& windowMembers, const std::string& topMembers) {
  return R"({"processes": [{"pid": )" + std::string(kOwnerPid) + R"(, "start": ")" + kOwnerStart +
         R"(", "executable": "/Applications/Sketch.app/Contents/MacOS/Sketch", "app": {"name": "Sketch"}}],
  "windows": [{"id": )" + kWindowId + R"(, "pid": )" + kOwnerPid + R"(, "bounds": [40, 30, )" + std::to_string(width) +
         ", " + std::to_string(height) + R"(], "fill": "#f4f1e8")" + (windowMembers.empty() ? "" : ", " + windowMembers) +
         "}]" + (topMembers.empty() ? "" : ", " + topMembers) + "}";
}

RecorderSession::RecorderSession(const std::string& desktop, const std::string& fileFolder)
    : desktop_(bundle_.scratch() / "desktop.json"),
      video_(bundle_.scratch() / fileFolder / "recording.mp4"),
      receipt_(bundle_.scratch() / fileFolder / "receipt.json"),
      card_(bundle_.scratch() / fileFolder / "card.json") {
  fs::create_directories(video_.parent_path());
  bundle_.writeScenario({});
  std::ofstream(desktop_) << desktop;
  writeCard("进行中");
}

std::vector<std::string> RecorderSession::arguments(const RecorderStart& start) const {
  return {bundle_.launcher().string(), "--record-owned-window", start.pid,       start.processStart,
          start.windowId,             video_.string(),          receipt_.string(), start.duration,
          card_.string(),             start.taskSessionId};
}

std::vector<EnvChange> RecorderSession::environment(const std::string& clockScale) const {
  return bundle_.env({{"HALVIX_SIM_DESKTOP", desktop_.string()},
                      {"HALVIX_SIM_CLOCK_SCALE", clockScale},
                      {"QT_QPA_PLATFORM", "offscreen"}});
}

void RecorderSession::writeCard(const std::string& status, const std::string& session) {
  const QJsonObject card{{"taskSessionId", QString::fromStdString(session)}, {"status", QString::fromStdString(status)}};
  // Whole or not at all, as the backend replaces it: the recorder reads the card every two seconds, and a card it
  // catches half written is one it cannot read, which ends the recording.
  const std::filesystem::path written = card_.string() + ".new";
  std::ofstream(written) << QJsonDocument(card).toJson().toStdString();
  std::filesystem::rename(written, card_);
}

void RecorderSession::start(const RecorderStart& start) {
  process_ = std::make_unique<ChildProcess>(arguments(start), environment(start.clockScale),
                                            start.inputOpen ? ChildProcess::Input::pipe : ChildProcess::Input::nullDevice);
}

std::optional<QJsonObject> RecorderSession::nextEvent(std::chrono::milliseconds timeout) {
  const auto line = process_->readLine(timeout);
  if (!line) return std::nullopt;
  return parseJsonLine(*line);
}

std::vector<QJsonObject> RecorderSession::eventsUntil(const QString& kind, std::chrono::milliseconds timeout) {
  std::vector<QJsonObject> events;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const auto event = nextEvent(left);
    if (!event) break;
    events.push_back(*event);
    if (event->value("event").toString() == kind) break;
  }
  return events;
}

std::optional<QJsonObject> RecorderSession::snapshotOfFirstFrame(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!send(R"({"action":"snapshot","id":"probe"})" "\n")) return std::nullopt;
    const auto answer = nextEvent();
    if (!answer) return std::nullopt;
    if (answer->contains("data")) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

bool RecorderSession::waitForDifferentFrames(std::size_t count) {
  std::set<QString> seen;
  while (seen.size() < count) {
    if (!send(R"({"action":"snapshot","id":"count"})" "\n")) return false;
    const auto answer = nextEvent();
    if (!answer) return false;
    if (answer->contains("data")) seen.insert(answer->value("data").toString());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

QJsonObject RecorderSession::receiptObject() const {
  // Read by its bytes: the folder's name need not be text.
  std::ifstream file(receipt_, std::ios::binary);
  if (!file) return {};
  const std::string contents{std::istreambuf_iterator<char>(file), {}};
  return QJsonDocument::fromJson(QByteArray::fromStdString(contents)).object();
}

VideoFacts readVideo(const fs::path& path) {
  VideoFacts facts;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return facts;
  if (avformat_find_stream_info(format, nullptr) < 0 || format->nb_streams != 1) {
    avformat_close_input(&format);
    return facts;
  }
  facts.opened = true;
  if (const AVDictionaryEntry* brand = av_dict_get(format->metadata, "major_brand", nullptr, 0)) {
    facts.container = brand->value;
  }
  const AVStream* stream = format->streams[0];
  facts.codec = avcodec_get_name(stream->codecpar->codec_id);
  facts.width = stream->codecpar->width;
  facts.height = stream->codecpar->height;
  const double unit = av_q2d(stream->time_base);
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format, packet) >= 0) {
    facts.packets.push_back({packet->pts * unit, packet->dts * unit, packet->duration * unit,
                             (packet->flags & AV_PKT_FLAG_KEY) != 0});
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return facts;
}

}  // namespace testing_support
