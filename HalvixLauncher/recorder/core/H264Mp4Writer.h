#pragma once
// Writes BGRA frames as an H.264 video in an MP4 file: libx264 through libavcodec, the colour conversion
// by libswscale, the file by libavformat through a descriptor of our own. Every packet goes out at once, so
// the file grows while recording.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class H264Mp4Writer {
 public:
  enum class Status { prepared, writing, completed, failed, cancelled };

  // Encoder threads of a recording. One window at 15 frames a second takes a fraction of one core (a frame
  // encodes in a few milliseconds against 67 between frames), and the recorder runs beside the user's work: a
  // single thread spends the least CPU per frame, while the library's own choice (about 1.5 threads per core,
  // cutting every frame into as many slices) spent up to twice as much for the same frames.
  static constexpr int kEncoderThreads = 1;

  // Error codes of create().
  static constexpr const char* kEncoderUnavailable = "VIDEO_ENCODER_UNAVAILABLE";
  static constexpr const char* kMediaFrameworkError = "MEDIA_FRAMEWORK_ERROR";

  // Prepares the encoder for `width` x `height` output (nothing is written yet); nullptr with `errorCode`
  // set when the H.264 encoder is missing or refuses the settings, or the muxer cannot be made.
  // `path` is the file system's bytes.
  static std::unique_ptr<H264Mp4Writer> create(const QByteArray& path, int width, int height, QString& errorCode,
                                               int encoderThreads = kEncoderThreads);
  ~H264Mp4Writer();
  H264Mp4Writer(const H264Mp4Writer&) = delete;
  H264Mp4Writer& operator=(const H264Mp4Writer&) = delete;

  // Creates the file (it must not exist yet; a link there is not followed) and writes the header.
  bool startWriting();
  // Encodes one BGRA frame shown at `presentationTicks` for `durationTicks` (1/60000 s, counted from the
  // first frame) and writes the packets it gives. False, with status failed, on an error.
  bool append(const std::uint8_t* bgra, std::size_t bytesPerRow, int width, int height,
              std::int64_t presentationTicks, std::int64_t durationTicks);
  // Drains the encoder and ends the file. True when the file is complete.
  bool finish();
  // Stops writing and removes the file this writer created.
  void cancel();

  Status status() const { return status_; }

 private:
  H264Mp4Writer() = default;
  bool writePendingPackets();
  void closeFile();

  QByteArray path_;
  int width_ = 0;
  int height_ = 0;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  Status status_ = Status::prepared;
  AVCodecContext* encoder_ = nullptr;
  AVFormatContext* muxer_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* converter_ = nullptr;
  int converterWidth_ = 0;
  int converterHeight_ = 0;
  std::map<std::int64_t, std::int64_t> durations_;  // presentation tick -> duration, until its packet is out
};
