// Recording through the real launcher: the video written while a window changes, the last frame repeated
// at the stop, the snapshot of the newest frame, and the receipt that describes the file.
#include "support/QtPrinting.h"
#include "support/RecorderSession.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

std::string eventKinds(const std::vector<QJsonObject>& events) {
  std::string kinds;
  for (const auto& event : events) kinds += event.value("event").toString().toStdString() + " ";
  return kinds;
}

std::uintmax_t fileBytes(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace

TEST(RecorderRecording, AChangingWindowBecomesAnH264Mp4UntilTheStop) {
  RecorderSession session(recorderDesktop(1600, 1000, R"("animated": true)"));
  // The video's time counts from its first frame, which comes after this.
  const auto askedAt = std::chrono::steady_clock::now();
  session.start();
  const auto started = session.nextEvent();
  ASSERT_TRUE(started);
  EXPECT_EQ(*started, (QJsonObject{{"event", "started"}, {"windowId", 501}, {"pid", 4194601}}));
  const auto startedAt = std::chrono::steady_clock::now();

  // While it records, a reader of the receipt path only ever finds no file or a whole receipt.
  std::atomic<bool> reading{true};
  std::atomic<int> halfReceipts{0};
  std::thread reader([&] {
    while (reading) {
      QFile file(QString::fromStdString(session.receipt().string()));
      if (file.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(file.readAll()).isNull()) ++halfReceipts;
      std::this_thread::sleep_for(1ms);
    }
  });

  const auto snapshot = session.snapshotOfFirstFrame();
  ASSERT_TRUE(snapshot);
  const auto firstFrameBy = std::chrono::steady_clock::now();
  EXPECT_EQ(snapshot->value("event").toString(), "snapshot");
  EXPECT_EQ(snapshot->value("id").toString(), "probe");
  EXPECT_EQ(snapshot->value("width").toInt(), 1280);
  EXPECT_EQ(snapshot->value("height").toInt(), 800);
  const QImage image = QImage::fromData(QByteArray::fromBase64(snapshot->value("data").toString().toLatin1()), "PNG");
  EXPECT_EQ(image.size(), QSize(1280, 800));
  EXPECT_FALSE(snapshot->value("data").toString().contains('\n'));

  // Five seconds at least, and until a dozen different frames were recorded: a busy machine records fewer a second.
  ASSERT_TRUE(session.waitForDifferentFrames(12));
  std::this_thread::sleep_for(5s - (std::chrono::steady_clock::now() - startedAt));
  const auto stoppedAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(session.send("stop\n"));
  const auto finished = session.nextEvent();
  const double recordedFor = std::chrono::duration<double>(std::chrono::steady_clock::now() - askedAt).count();
  ASSERT_TRUE(finished);
  EXPECT_EQ(*finished, (QJsonObject{{"event", "finished"}, {"status", "complete"}, {"reason", "requested"}}));
  const ProcessResult end = session.finish();
  reading = false;
  reader.join();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(halfReceipts, 0);

  const QJsonObject receipt = session.receiptObject();
  EXPECT_EQ(receipt.value("version").toInt(), 1);
  EXPECT_EQ(receipt.value("status").toString(), "complete");
  EXPECT_EQ(receipt.value("reason").toString(), "requested");
  EXPECT_TRUE(receipt.value("error").isNull());
  EXPECT_EQ(receipt.value("bytes").toInteger(), static_cast<qint64>(fileBytes(session.video())));
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")
                  .match(receipt.value("endedAt").toString()).hasMatch());

  struct stat status {};
  ASSERT_EQ(stat(session.video().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(session.receipt().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  const VideoFacts video = readVideo(session.video());
  ASSERT_TRUE(video.opened);
  EXPECT_EQ(video.container, "isom");
  EXPECT_EQ(video.codec, "h264");
  EXPECT_EQ(video.width, 1280);
  EXPECT_EQ(video.height, 800);
  ASSERT_FALSE(video.packets.empty());
  EXPECT_EQ(receipt.value("frames").toInteger(), static_cast<qint64>(video.packets.size()));
  EXPECT_GT(video.packets.size(), 10u) << "a dozen different frames were shown while it recorded";
  EXPECT_TRUE(video.packets.front().key);
  std::size_t sinceKey = 0;
  for (std::size_t i = 1; i < video.packets.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(video.packets[i].presentation, video.packets[i - 1].presentation) << "no reordering";
    sinceKey = video.packets[i].key ? 0 : sinceKey + 1;
    EXPECT_LT(sinceKey, 60u);
  }
  // The video lasts until the stop: its last frame begins at most a frame interval before it, counted from the first
  // frame, which came before its snapshot did.
  EXPECT_GT(video.packets.back().presentation,
            std::chrono::duration<double>(stoppedAt - firstFrameBy).count() - 1.0 / 15 - 0.001);
  EXPECT_LT(video.packets.back().presentation, recordedFor);
}

TEST(RecorderRecording, AWindowThatStopsChangingEndsWithItsLastFrameAtTheStop) {
  // The recorder's clock runs at a quarter of real time, so a late wake-up of a busy machine moves the
  // stop by a quarter as much in the video.
  constexpr double kClockScale = 0.25;
  RecorderSession session(recorderDesktop(640, 400, R"("animated": {"untilMs": 400})"));
  RecorderStart start;
  start.clockScale = "0.25";
  const auto askedAt = std::chrono::steady_clock::now();
  session.start(start);
  ASSERT_TRUE(session.nextEvent());  // started
  // The video's time counts from its first frame, which has come once a snapshot shows it.
  ASSERT_TRUE(session.snapshotOfFirstFrame());
  const auto firstFrameBy = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(5s);  // 1.25 s of recorder time
  const auto stoppedAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(session.send("stop\n"));
  const auto finished = session.nextEvent();
  const auto finishedAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->value("status").toString(), "complete");
  EXPECT_EQ(session.finish().status, 0);

  const VideoFacts video = readVideo(session.video());
  ASSERT_TRUE(video.opened);
  ASSERT_GE(video.packets.size(), 2u);
  EXPECT_EQ(session.receiptObject().value("frames").toInteger(), static_cast<qint64>(video.packets.size()));
  const VideoPacket& repeated = video.packets.back();
  const VideoPacket& lastChange = video.packets[video.packets.size() - 2];
  // Recorder time between two moments of the test. The first frame came after the start was asked for and before
  // the snapshot showed it; the stop came after the test's sleep and before its "finished" line.
  const auto recorderSeconds = [](auto from, auto to) {
    return std::chrono::duration<double>(to - from).count() * kClockScale;
  };
  const double stopAtLeast = recorderSeconds(firstFrameBy, stoppedAt);
  const double stopAtMost = recorderSeconds(askedAt, finishedAt);
  constexpr double kFrame = 1.0 / 15;
  // The window stopped changing well before the stop (after 0.4 s); the repeated frame sits at the stop time.
  EXPECT_LT(lastChange.presentation, stopAtLeast - kFrame);
  EXPECT_GE(repeated.presentation, stopAtLeast - kFrame);
  EXPECT_LE(repeated.presentation, stopAtMost + kFrame);
  EXPECT_NEAR(repeated.duration, 1.0 / 15, 0.002);
}

TEST(RecorderRecording, AStopBeforeAnyFrameLeavesNoVideo) {
  // The window list answers after a minute, so the stop comes while the recording is still preparing, however
  // late the recorder reads it.
  RecorderSession session(recorderDesktop(640, 400, "", R"("capture": {"content": [{"delayMs": 60000}]})"));
  session.start();
  ASSERT_TRUE(session.send("stop\n"));
  const auto events = session.eventsUntil("finished");
  ASSERT_EQ(eventKinds(events), "finished ");
  EXPECT_EQ(events.back(), (QJsonObject{{"event", "finished"}, {"status", "failed"}, {"reason", "requested"}}));
  EXPECT_EQ(session.finish().status, 0);
  EXPECT_FALSE(std::filesystem::exists(session.video()));
  const QJsonObject receipt = session.receiptObject();
  EXPECT_EQ(receipt.value("status").toString(), "failed");
  EXPECT_EQ(receipt.value("bytes").toInteger(), 0);
  EXPECT_EQ(receipt.value("frames").toInteger(), 0);
  EXPECT_TRUE(receipt.value("error").isNull());
}

TEST(RecorderRecording, AnExistingFileAtTheVideoPathIsLeftAlone) {
  RecorderSession session(recorderDesktop(320, 200, R"("animated": true)"));
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "symbolic link" : "regular file");
    const auto target = session.bundle().scratch() / "other.mp4";
    std::filesystem::remove(session.video());
    std::ofstream(target) << "someone else's";
    if (link) {
      std::filesystem::create_symlink(target, session.video());
    } else {
      std::filesystem::copy_file(target, session.video());
    }
    session.start();
    const auto events = session.eventsUntil("finished");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (QJsonObject{{"event", "finished"}, {"status", "failed"}, {"reason", "writer_failed"}}));
    EXPECT_EQ(session.finish().status, 0);
    EXPECT_EQ(session.receiptObject().value("error").toString(), "VIDEO_WRITER_START_FAILED");
    EXPECT_EQ(std::filesystem::is_symlink(session.video()), link);
    std::ifstream kept(session.video());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's");
  }
}

// The caller's paths are used as given, byte for byte: under folders whose names are not UTF-8 text the video
// and the receipt appear where asked, and the task card read there ends the recording.
TEST(RecorderRecording, PathsAreUsedByteForByte) {
  for (const std::string folder : {"dir\xff", "dir\xc3(", "录像"}) {
    SCOPED_TRACE(folder);
    RecorderSession session(recorderDesktop(320, 200, R"("animated": true)"), folder);
    RecorderStart start;
    start.clockScale = "4";
    session.start(start);
    const auto started = session.nextEvent();
    ASSERT_TRUE(started);
    ASSERT_EQ(started->value("event").toString(), "started");
    ASSERT_TRUE(session.snapshotOfFirstFrame());
    session.writeCard("完成");
    const auto events = session.eventsUntil("finished");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (QJsonObject{{"event", "finished"}, {"status", "complete"}, {"reason", "task_finished"}}));
    EXPECT_EQ(session.finish().status, 0);

    const QJsonObject receipt = session.receiptObject();
    EXPECT_EQ(receipt.value("status").toString(), "complete");
    EXPECT_TRUE(receipt.value("error").isNull());
    EXPECT_GT(receipt.value("bytes").toInteger(), 0);
    EXPECT_EQ(receipt.value("bytes").toInteger(), static_cast<qint64>(fileBytes(session.video())));
    const VideoFacts video = readVideo(session.video());
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(receipt.value("frames").toInteger(), static_cast<qint64>(video.packets.size()));
    // Nothing was written anywhere else.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(session.video().parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"card.json", "receipt.json", "recording.mp4"}));
  }
}
