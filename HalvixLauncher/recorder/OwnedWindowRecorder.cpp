#include "recorder/OwnedWindowRecorder.h"

#include "platform/capture_lock_file.hpp"
#include "platform/platform.hpp"
#include "recorder/RecorderStatusItem.h"
#include "recorder/SnapshotImage.h"
#include "recorder/core/FrameCopy.h"
#include "recorder/core/RecorderTexts.h"
#include "recorder/core/RecordingReceipt.h"
#include "recorder/core/RecordingRules.h"
#include "recorder/core/TaskCard.h"
#include "shell/core/MainQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

using namespace std::chrono_literals;

// Codes of the platform's error domains (fixed texts; the README lists them).
constexpr const char* kScreenCaptureErrorDomain = "SCREEN_CAPTURE_ERROR";

constexpr auto kLimitCheckInterval = 2s;
constexpr auto kStaleFrameAge = 2s;
constexpr int kStreamQueueDepth = 3;
constexpr std::size_t kInputChunkBytes = 65536;

plat::Clock& platformClock() { return plat::current().clock(); }

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

std::optional<std::int64_t> fileSize(const QByteArray& path) {
  struct stat status {};
  if (::stat(path.constData(), &status) != 0) return std::nullopt;
  return status.st_size;
}

}  // namespace

OwnedWindowRecorder::OwnedWindowRecorder(const RecorderArguments& arguments) : arguments_(arguments) {}

std::chrono::nanoseconds OwnedWindowRecorder::uptime() const { return platformClock().uptime(); }

bool OwnedWindowRecorder::instanceAlive() const {
  const auto start = plat::current().processes().start_time(arguments_.pid);
  return start && QString::fromStdString(start->token()) == arguments_.processStart;
}

void OwnedWindowRecorder::start() {
  ::umask(077);
  statusItem_ = new RecorderStatusItem([this] { stopFromMenu(); }, this);
  inputReader_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
  connect(inputReader_, &QSocketNotifier::activated, this, [this] { readInput(); });
  QTimer::singleShot(0, this, [this] { begin(); });
}

// ---- Start-up ----

void OwnedWindowRecorder::begin() {
  if (!plat::current().permissions().screen_capture_preflight()) return failStartUp("SCREEN_PERMISSION_REQUIRED");
  if (!instanceAlive()) return failStartUp("APP_INSTANCE_CHANGED");
  plat::CaptureLockFile lock = plat::open_capture_lock_file();
  captureLock_ = lock.fd;
  if (!lock.ok() || ::flock(captureLock_, LOCK_EX | LOCK_NB) != 0) return failStartUp("CAPTURE_COORDINATOR_BUSY");
  withShareableContent([this](std::optional<plat::ShareableContent> content) { continueWithContent(std::move(content)); });
}

void OwnedWindowRecorder::withShareableContent(std::function<void(std::optional<plat::ShareableContent>)> then) {
  plat::current().screen_capture().get_shareable_content(
      true, false,
      [then = std::move(then)](std::optional<plat::ShareableContent> content, std::optional<plat::CaptureError>) {
        postToMainQueue([then, content = std::move(content)] { then(content); });
      });
}

void OwnedWindowRecorder::continueWithContent(std::optional<plat::ShareableContent> content) {
  {
    std::lock_guard lock(finishLock_);
    if (finalizing_) return;  // a stop ended the recording while the content was asked for
  }
  if (!content) return failStartUp(kScreenCaptureErrorDomain);
  const plat::ShareableWindow* window = nullptr;
  for (const auto& candidate : content->windows) {
    if (candidate.window_id == arguments_.windowId && candidate.owning_pid == arguments_.pid) {
      window = &candidate;
      break;
    }
  }
  if (!window || !window->on_screen || !instanceAlive() || window->frame.width <= 1 || window->frame.height <= 1) {
    return failStartUp("WINDOW_NOT_AVAILABLE");
  }
  const OutputSize size = recordingOutputSize(window->frame.width, window->frame.height);

  QString writerError;
  writer_ = H264Mp4Writer::create(arguments_.outputPath, size.width, size.height, writerError);
  if (!writer_) return failStartUp(writerError);

  plat::WindowStreamConfiguration configuration;
  configuration.window_id = arguments_.windowId;
  configuration.width = static_cast<std::uint32_t>(size.width);
  configuration.height = static_cast<std::uint32_t>(size.height);
  configuration.minimum_frame_interval = kFrameInterval;
  configuration.shows_cursor = false;
  std::optional<plat::CaptureError> streamError;
  stream_ = plat::window_streams().create_window_stream(
      configuration,
      [this](std::shared_ptr<const plat::WindowStreamFrame> frame) {
        // The stream's queue holds at most three frames; later ones are dropped until it drains.
        if (queuedFrames_.fetch_add(1) >= kStreamQueueDepth) {
          --queuedFrames_;
          return;
        }
        frameQueue_.post([this, frame = std::move(frame)] {
          --queuedFrames_;
          handleFrame(frame);
        });
      },
      [this](plat::CaptureError) { postToMainQueue([this] { streamStoppedOnItsOwn(); }); }, streamError);
  if (!stream_) return failStartUp(kScreenCaptureErrorDomain);

  if (stopping_ || !instanceAlive()) return failStartUp("APP_INSTANCE_CHANGED");
  if (stream_->start()) {
    stream_.reset();
    return failStartUp(kScreenCaptureErrorDomain);
  }

  startTime_ = platformClock().monotonic_now();
  if (statusItem_) statusItem_->setTitle(text(RecorderText::recordingTitle));
  emitEvent({{QStringLiteral("event"), QStringLiteral("started")},
             {QStringLiteral("windowId"), static_cast<qint64>(arguments_.windowId)},
             {QStringLiteral("pid"), arguments_.pid}});
  timer_ = new QTimer(this);
  timer_->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(platformClock().to_real(kLimitCheckInterval)));
  connect(timer_, &QTimer::timeout, this, [this] { checkLimits(); });
  timer_->start();
}

void OwnedWindowRecorder::failStartUp(const QString& code) {
  result_.storeError(code);
  // A stop already made keeps its reason; otherwise the recording failed to start.
  if (!stopping_) result_.setReason(QStringLiteral("start_failed"));
  finish();
}

// ---- Standard input ----

void OwnedWindowRecorder::readInput() {
  QByteArray chunk;
  bool ended = false;
  char buffer[kInputChunkBytes];
  for (;;) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (!chunk.isEmpty() && (::poll(&ready, 1, 0) <= 0 || !(ready.revents & (POLLIN | POLLHUP)))) break;
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) break;
    if (got <= 0) {
      ended = true;
      break;
    }
    chunk.append(buffer, got);
    if (chunk.size() > RecorderInputBuffer::kMaximumBuffered) break;
  }
  if (!chunk.isEmpty()) acceptInput(chunk);
  if (ended) stop(QStringLiteral("controller_disconnected"));
}

void OwnedWindowRecorder::removeInputReader() {
  if (inputReader_) {
    inputReader_->setEnabled(false);
    inputReader_->deleteLater();
  }
}

void OwnedWindowRecorder::acceptInput(const QByteArray& chunk) {
  const RecorderInputBuffer::Accepted accepted = inputBuffer_.accept(chunk);
  if (accepted.overflow) return stop(QStringLiteral("controller_protocol_error"));
  for (const QByteArray& line : accepted.lines) {
    const auto command = parseRecorderCommand(line);
    if (!command) continue;
    if (command->kind == RecorderCommand::Kind::stop) {
      stop(QStringLiteral("requested"));
    } else {
      snapshot(command->id);
    }
  }
}

// ---- Stopping ----

void OwnedWindowRecorder::stop(const QString& reason) {
  if (stopping_) return;
  stopping_ = true;
  stopUptime_ = uptime();
  result_.setReason(reason);
  if (timer_) timer_->stop();
  removeInputReader();
  postToMainQueue([this] {
    if (stream_) stream_->stop();
    finish();
  });
}

void OwnedWindowRecorder::stopFromMenu() { stop(QStringLiteral("user_stopped")); }

// ---- Snapshots ----

void OwnedWindowRecorder::snapshot(const QString& id) {
  if (stopping_ || !startTime_ || !instanceAlive()) {
    emitEvent({{QStringLiteral("event"), QStringLiteral("snapshot")},
               {QStringLiteral("id"), id},
               {QStringLiteral("error"), QStringLiteral("RECORDING_NOT_READY")}});
    return;
  }
  frameQueue_.post([this, id] { answerSnapshot(id); });
}

void OwnedWindowRecorder::answerSnapshot(const QString& id) {
  QJsonObject answer{{QStringLiteral("event"), QStringLiteral("snapshot")}, {QStringLiteral("id"), id}};
  if (!latestFrame_ || !latestFrameAt_ || platformClock().monotonic_now() - *latestFrameAt_ > kStaleFrameAge) {
    answer.insert(QStringLiteral("error"), QStringLiteral("RECORDING_FRAME_STALE"));
    return emitEvent(answer);
  }
  const SnapshotImage image = encodeSnapshot(*latestFrame_);
  switch (image.fault) {
    case SnapshotImage::Fault::unavailable:
      answer.insert(QStringLiteral("error"), QStringLiteral("RECORDING_FRAME_UNAVAILABLE"));
      break;
    case SnapshotImage::Fault::writeFailed:
      answer.insert(QStringLiteral("error"), QStringLiteral("RECORDING_FRAME_WRITE_FAILED"));
      break;
    case SnapshotImage::Fault::none:
      answer.insert(QStringLiteral("width"), image.width);
      answer.insert(QStringLiteral("height"), image.height);
      answer.insert(QStringLiteral("data"), QString::fromLatin1(image.png.toBase64()));
      break;
  }
  emitEvent(answer);
}

// ---- Limits and the stream's own end ----

void OwnedWindowRecorder::checkLimits() {
  if (stopping_) return;
  const auto card = readTaskCard(arguments_.taskCardPath);
  const TaskCardVerdict verdict =
      card ? evaluateTaskCard(*card, arguments_.taskSessionId) : TaskCardVerdict::unavailable;
  std::optional<double> elapsed;
  if (startTime_) elapsed = std::chrono::duration<double>(platformClock().monotonic_now() - *startTime_).count();
  if (const auto reason = limitStopReason(verdict, elapsed, arguments_.duration, fileSize(arguments_.outputPath))) {
    return stop(*reason);
  }
  checkWindowPresence();
}

bool OwnedWindowRecorder::windowOnScreen(const plat::ShareableContent& content) const {
  for (const auto& window : content.windows) {
    if (window.window_id == arguments_.windowId && window.owning_pid == arguments_.pid && window.on_screen) return true;
  }
  return false;
}

void OwnedWindowRecorder::checkWindowPresence() {
  if (checkingTarget_) return;
  checkingTarget_ = true;
  withShareableContent([this](std::optional<plat::ShareableContent> content) {
    checkingTarget_ = false;
    if (!content || !instanceAlive() || !windowOnScreen(*content)) stop(QStringLiteral("window_unavailable"));
  });
}

void OwnedWindowRecorder::streamStoppedOnItsOwn() {
  if (stopping_) return;
  if (!instanceAlive()) return stop(QStringLiteral("window_unavailable"));
  withShareableContent([this](std::optional<plat::ShareableContent> content) {
    if (stopping_) return;
    if (!content || windowOnScreen(*content)) {
      result_.storeError(QStringLiteral("CAPTURE_STREAM_FAILED"));
      return stop(QStringLiteral("capture_failed"));
    }
    stop(QStringLiteral("window_unavailable"));
  });
}

// ---- Frames ----

void OwnedWindowRecorder::failFrame(const QString& code, const QString& reason) {
  result_.storeError(code);
  postToMainQueue([this, reason] { stop(reason); });
}

void OwnedWindowRecorder::handleFrame(const Frame& frame) {
  if (!acceptingFrames_ || !frame || !writer_) return;
  const Frame copy = copyFrame(*frame);
  if (!copy) return failFrame(QStringLiteral("VIDEO_FRAME_COPY_FAILED"), QStringLiteral("capture_failed"));
  latestFrame_ = copy;
  latestFrameAt_ = platformClock().monotonic_now();
  if (!started_) {
    if (!writer_->startWriting()) {
      return failFrame(QStringLiteral("VIDEO_WRITER_START_FAILED"), QStringLiteral("writer_failed"));
    }
    firstFrameTime_ = copy->presentation_time;
    started_ = true;
  }
  const std::int64_t ticks = videoTicks(copy->presentation_time - *firstFrameTime_);
  if (frameCount_ > 0 && ticks <= lastWrittenTicks_) return;  // times must rise in the file
  if (writer_->append(copy->bgra.data(), copy->bytes_per_row, static_cast<int>(copy->width),
                      static_cast<int>(copy->height), ticks, videoTicks(copy->duration))) {
    ++frameCount_;
    lastWrittenFrame_ = copy;
    lastWrittenTicks_ = ticks;
    lastWrittenUptime_ = uptime();
  } else if (writer_->status() == H264Mp4Writer::Status::failed) {
    failFrame(QStringLiteral("VIDEO_WRITER_FAILED"), QStringLiteral("writer_failed"));
  }
}

// ---- The end ----

void OwnedWindowRecorder::finish() {
  {
    std::lock_guard lock(finishLock_);
    if (finalizing_) return;
    finalizing_ = true;
  }
  stopping_ = true;
  if (timer_) timer_->stop();
  removeInputReader();
  const std::chrono::nanoseconds endedAt = stopUptime_.value_or(uptime());
  frameQueue_.post([this, endedAt] {
    acceptingFrames_ = false;
    if (writer_ && started_) return finishVideo(endedAt);
    complete(false);
  });
}

void OwnedWindowRecorder::abandonVideo(const QString& code) {
  result_.storeError(code);
  writer_->cancel();
  complete(false);
}

void OwnedWindowRecorder::finishVideo(std::chrono::nanoseconds endedAt) {
  if (!lastWrittenFrame_) return abandonVideo(QStringLiteral("VIDEO_FINAL_FRAME_UNAVAILABLE"));
  // The writer takes every frame at once, so the last frame never waits for the input to become ready.
  if (const auto offset = finalFrameOffset(lastWrittenUptime_, endedAt)) {
    const auto& frame = *lastWrittenFrame_;
    if (!writer_->append(frame.bgra.data(), frame.bytes_per_row, static_cast<int>(frame.width),
                         static_cast<int>(frame.height), lastWrittenTicks_ + *offset, kFrameIntervalTicks)) {
      return abandonVideo(QStringLiteral("VIDEO_FINAL_FRAME_WRITE_FAILED"));
    }
    ++frameCount_;
  }
  const bool finished = writer_->finish();
  complete(finished && frameCount_ > 0 && !result_.error());
}

void OwnedWindowRecorder::complete(bool success) {
  const qint64 bytes = fileSize(arguments_.outputPath).value_or(0);
  RecordingReceipt receipt;
  receipt.complete = success && bytes > 0;
  receipt.reason = result_.reason();  // read once: the receipt and "finished" agree
  receipt.frames = frameCount_;
  receipt.bytes = bytes;
  receipt.endedAt = QDateTime::currentDateTimeUtc();
  receipt.error = result_.error();
  replaceFileAtomically(arguments_.receiptPath, receipt.toJson());
  if (captureLock_ >= 0) {
    ::close(captureLock_);
    captureLock_ = -1;
  }
  emitEvent({{QStringLiteral("event"), QStringLiteral("finished")},
             {QStringLiteral("status"), receipt.status()},
             {QStringLiteral("reason"), receipt.reason}});
  postToMainQueue([this] {
    delete statusItem_;
    QCoreApplication::quit();
  });
}

void OwnedWindowRecorder::emitEvent(const QJsonObject& event) {
  const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
  std::lock_guard lock(emitLock_);
  qsizetype written = 0;
  while (written < line.size()) {
    const ssize_t result = ::write(STDOUT_FILENO, line.constData() + written, static_cast<size_t>(line.size() - written));
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) return;
    written += result;
  }
}
