#pragma once
// One run of the launcher's recorder mode as the backend starts it: the real launcher in a throw-away
// bundle, a simulated desktop with the owned application and its window, a private TMPDIR, offscreen Qt,
// standard input and output driven by the test, the task card kept by the test.
#include "support/ChildProcess.h"
#include "support/TempBundle.h"

#include <QJsonObject>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr char kOwnerPid[] = "4194601";
inline constexpr char kOwnerStart[] = "1717000000000001";
inline constexpr char kWindowId[] = "501";
inline constexpr char kTaskSession[] = "task-1";

// A desktop whose application (kOwnerPid) has window kWindowId with these bounds; `windowMembers` and
// `topMembers` are raw JSON members added to the window and to the description.
std::string recorderDesktop(int width, int height, const std::string& windowMembers = "",
                            const std::string& topMembers = "");

struct RecorderStart {
  std::string pid = kOwnerPid;
  std::string processStart = kOwnerStart;
  std::string windowId = kWindowId;
  std::string duration = "60";
  std::string taskSessionId = kTaskSession;
  std::string clockScale = "1";
  bool inputOpen = true;  // false: standard input is the null device
};

class RecorderSession {
 public:
  // The video, receipt and task card go into the folder `fileFolder` (any bytes but "/" and zero) of the
  // scratch directory, made here; empty: the scratch directory itself.
  explicit RecorderSession(const std::string& desktop, const std::string& fileFolder = "");

  const std::filesystem::path& video() const { return video_; }
  const std::filesystem::path& receipt() const { return receipt_; }
  const std::filesystem::path& card() const { return card_; }
  TempBundle& bundle() { return bundle_; }
  std::vector<std::string> arguments(const RecorderStart& start) const;
  std::vector<EnvChange> environment(const std::string& clockScale = "1") const;

  void writeCard(const std::string& status, const std::string& session = kTaskSession);
  void start(const RecorderStart& start = {});
  ChildProcess& process() { return *process_; }
  bool send(const std::string& bytes) { return process_->writeInput(bytes); }
  // The next event line, parsed; nullopt at the end of output or after the time-out.
  std::optional<QJsonObject> nextEvent(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Events up to and including the next one of `kind`; the last one is of that kind unless none came.
  std::vector<QJsonObject> eventsUntil(const QString& kind, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Asks for snapshots (id "probe") until one carries an image, once the first frame has been recorded.
  std::optional<QJsonObject> snapshotOfFirstFrame(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Asks for snapshots until they have shown `count` different frames (each one recorded); false when the output
  // ended first.
  bool waitForDifferentFrames(std::size_t count);
  ProcessResult finish() { return process_->finish(std::chrono::seconds(60)); }
  QJsonObject receiptObject() const;

 private:
  TempBundle bundle_;
  std::filesystem::path desktop_;
  std::filesystem::path video_;
  std::filesystem::path receipt_;
  std::filesystem::path card_;
  std::unique_ptr<ChildProcess> process_;
};

// What a demuxer finds in a video file.
struct VideoPacket {
  double presentation = 0;  // seconds
  double decode = 0;
  double duration = 0;
  bool key = false;
};

struct VideoFacts {
  bool opened = false;
  std::string container;  // major brand of an MP4
  std::string codec;
  int width = 0;
  int height = 0;
  std::vector<VideoPacket> packets;  // in decode order
};

VideoFacts readVideo(const std::filesystem::path& path);

}  // namespace testing_support
