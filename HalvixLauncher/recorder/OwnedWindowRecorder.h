#pragma once
// The recording of one window of an owned application: start-up, the control protocol on standard input
// and output, the frames into the video, the periodic limit check and the one way to an end (receipt,
// "finished" line, process end).
//
// Threads: the main thread runs the event loop and every change of the lifecycle; the frame queue runs
// frames, snapshot encoding and the end of the video; the stream hands its frames over from a thread of
// its own. `resultLock` (in RecordingResult), `finishLock` and `emitLock` guard what they share.
#include "platform/window_stream.hpp"
#include "recorder/core/H264Mp4Writer.h"
#include "recorder/core/RecorderArguments.h"
#include "recorder/core/RecorderCommand.h"
#include "recorder/core/RecordingResult.h"
#include "recorder/core/SerialQueue.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class QSocketNotifier;
class QTimer;
class RecorderStatusItem;

class OwnedWindowRecorder : public QObject {
  Q_OBJECT
 public:
  explicit OwnedWindowRecorder(const RecorderArguments& arguments);

  // Main thread, once: file-creation mask, status item, input reader, then start-up on the event loop.
  void start();

 private:
  using Frame = std::shared_ptr<const plat::WindowStreamFrame>;

  // Main thread.
  void begin();
  void continueWithContent(std::optional<plat::ShareableContent> content);
  void failStartUp(const QString& code);
  void readInput();
  void removeInputReader();
  void acceptInput(const QByteArray& chunk);
  void stop(const QString& reason);
  void stopFromMenu();
  void snapshot(const QString& id);
  void checkLimits();
  void checkWindowPresence();
  void streamStoppedOnItsOwn();
  void finish();
  bool instanceAlive() const;
  // Asks for the shareable content and hands the answer (nullopt on an error) to the main thread.
  void withShareableContent(std::function<void(std::optional<plat::ShareableContent>)> then);
  bool windowOnScreen(const plat::ShareableContent& content) const;

  // Frame queue.
  void handleFrame(const Frame& frame);
  void failFrame(const QString& code, const QString& reason);
  void answerSnapshot(const QString& id);
  void finishVideo(std::chrono::nanoseconds endedAt);
  void abandonVideo(const QString& code);
  void complete(bool success);

  // Any thread.
  void emitEvent(const QJsonObject& event);
  std::chrono::nanoseconds uptime() const;

  const RecorderArguments arguments_;
  SerialQueue frameQueue_;
  RecordingResult result_;

  // Main thread.
  std::unique_ptr<plat::WindowStream> stream_;
  QPointer<RecorderStatusItem> statusItem_;
  QPointer<QTimer> timer_;
  QPointer<QSocketNotifier> inputReader_;
  RecorderInputBuffer inputBuffer_;
  bool stopping_ = false;
  bool checkingTarget_ = false;
  std::optional<std::chrono::nanoseconds> startTime_;  // platform monotonic time at "started"
  std::optional<std::chrono::nanoseconds> stopUptime_;
  int captureLock_ = -1;  // closed by complete()

  // Written on the main thread before capture starts, used on the frame queue afterwards.
  std::unique_ptr<H264Mp4Writer> writer_;

  // Frame queue.
  bool started_ = false;
  bool acceptingFrames_ = true;
  qint64 frameCount_ = 0;
  Frame latestFrame_;
  std::optional<std::chrono::nanoseconds> latestFrameAt_;
  Frame lastWrittenFrame_;
  std::optional<std::chrono::nanoseconds> firstFrameTime_;
  std::int64_t lastWrittenTicks_ = 0;
  std::chrono::nanoseconds lastWrittenUptime_{0};
  std::atomic<int> queuedFrames_{0};

  std::mutex finishLock_;
  bool finalizing_ = false;
  std::mutex emitLock_;
};
