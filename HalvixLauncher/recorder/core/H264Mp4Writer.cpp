#include "recorder/core/H264Mp4Writer.h"

#include "recorder/core/RecordingRules.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kBitRate = 800000;
constexpr int kKeyFrameInterval = 60;
constexpr int kIoBufferBytes = 64 * 1024;

int writeToFile(void* opaque, std::uint8_t* buffer, int size) {
  const int fd = *static_cast<int*>(opaque);
  int written = 0;
  while (written < size) {
    const ssize_t result = ::write(fd, buffer + written, static_cast<size_t>(size - written));
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) return AVERROR(errno ? errno : EIO);
    written += static_cast<int>(result);
  }
  return written;
}

std::int64_t seekInFile(void* opaque, std::int64_t offset, int whence) {
  const int fd = *static_cast<int*>(opaque);
  if (whence & AVSEEK_SIZE) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_size : AVERROR(errno);
  }
  const off_t result = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
  return result < 0 ? AVERROR(errno) : result;
}

}  // namespace

std::unique_ptr<H264Mp4Writer> H264Mp4Writer::create(const QByteArray& path, int width, int height, QString& errorCode,
                                                     int encoderThreads) {
  std::unique_ptr<H264Mp4Writer> writer(new H264Mp4Writer);
  writer->path_ = path;
  writer->width_ = width;
  writer->height_ = height;
  // The libraries' own messages would only clutter the controller's standard error.
  av_log_set_level(AV_LOG_ERROR);
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) {
    errorCode = QString::fromLatin1(kEncoderUnavailable);
    return nullptr;
  }
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  writer->encoder_ = encoder;
  if (!encoder) {
    errorCode = QString::fromLatin1(kMediaFrameworkError);
    return nullptr;
  }
  encoder->width = width;
  encoder->height = height;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->time_base = AVRational{1, static_cast<int>(kVideoTimescale)};
  encoder->framerate = AVRational{15, 1};
  encoder->bit_rate = kBitRate;
  encoder->gop_size = kKeyFrameInterval;
  encoder->max_b_frames = 0;
  encoder->thread_count = encoderThreads;
  encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(encoder->priv_data, "preset", "veryfast", 0);
  // No look-ahead: each frame's packet comes out as the frame goes in.
  av_opt_set(encoder->priv_data, "tune", "zerolatency", 0);
  if (avcodec_open2(encoder, codec, nullptr) < 0) {
    errorCode = QString::fromLatin1(kEncoderUnavailable);
    return nullptr;
  }
  writer->picture_ = av_frame_alloc();
  writer->packet_ = av_packet_alloc();
  if (!writer->picture_ || !writer->packet_) {
    errorCode = QString::fromLatin1(kMediaFrameworkError);
    return nullptr;
  }
  writer->picture_->format = AV_PIX_FMT_YUV420P;
  writer->picture_->width = width;
  writer->picture_->height = height;
  if (av_frame_get_buffer(writer->picture_, 0) < 0 ||
      avformat_alloc_output_context2(&writer->muxer_, nullptr, "mp4", nullptr) < 0 || !writer->muxer_) {
    errorCode = QString::fromLatin1(kMediaFrameworkError);
    return nullptr;
  }
  AVStream* stream = avformat_new_stream(writer->muxer_, nullptr);
  if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) {
    errorCode = QString::fromLatin1(kMediaFrameworkError);
    return nullptr;
  }
  stream->time_base = encoder->time_base;
  return writer;
}

H264Mp4Writer::~H264Mp4Writer() {
  closeFile();
  if (muxer_) {
    if (muxer_->pb) {
      av_freep(&muxer_->pb->buffer);
      avio_context_free(&muxer_->pb);
    }
    avformat_free_context(muxer_);
  }
  avcodec_free_context(&encoder_);
  av_frame_free(&picture_);
  av_packet_free(&packet_);
  sws_freeContext(converter_);
}

bool H264Mp4Writer::startWriting() {
  if (status_ != Status::prepared) return false;
  fd_ = ::open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    status_ = Status::failed;
    return false;
  }
  struct stat created {};
  if (::fstat(fd_, &created) == 0) {
    device_ = created.st_dev;
    inode_ = created.st_ino;
  }
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  AVIOContext* io = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 1, &fd_, nullptr, writeToFile, seekInFile)
                           : nullptr;
  if (!io) {
    av_free(buffer);
    cancel();
    status_ = Status::failed;
    return false;
  }
  io->seekable = AVIO_SEEKABLE_NORMAL;
  muxer_->pb = io;
  muxer_->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_write_header(muxer_, nullptr) < 0) {
    cancel();
    status_ = Status::failed;
    return false;
  }
  avio_flush(muxer_->pb);
  status_ = Status::writing;
  return true;
}

bool H264Mp4Writer::append(const std::uint8_t* bgra, std::size_t bytesPerRow, int width, int height,
                           std::int64_t presentationTicks, std::int64_t durationTicks) {
  if (status_ != Status::writing) return false;
  if (!converter_ || converterWidth_ != width || converterHeight_ != height) {
    sws_freeContext(converter_);
    converter_ = sws_getContext(width, height, AV_PIX_FMT_BGRA, width_, height_, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                nullptr, nullptr, nullptr);
    converterWidth_ = width;
    converterHeight_ = height;
  }
  if (!converter_ || av_frame_make_writable(picture_) < 0) {
    status_ = Status::failed;
    return false;
  }
  const std::uint8_t* source[1] = {bgra};
  const int sourceStride[1] = {static_cast<int>(bytesPerRow)};
  sws_scale(converter_, source, sourceStride, 0, height, picture_->data, picture_->linesize);
  picture_->pts = presentationTicks;
  durations_[presentationTicks] = durationTicks;
  if (avcodec_send_frame(encoder_, picture_) < 0 || !writePendingPackets()) {
    status_ = Status::failed;
    return false;
  }
  return true;
}

bool H264Mp4Writer::writePendingPackets() {
  AVStream* stream = muxer_->streams[0];
  for (;;) {
    const int received = avcodec_receive_packet(encoder_, packet_);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    if (auto duration = durations_.find(packet_->pts); duration != durations_.end()) {
      packet_->duration = duration->second;
      durations_.erase(duration);
    }
    av_packet_rescale_ts(packet_, encoder_->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    const int written = av_write_frame(muxer_, packet_);
    av_packet_unref(packet_);
    if (written < 0) return false;
    avio_flush(muxer_->pb);
    if (muxer_->pb->error < 0) return false;
  }
}

bool H264Mp4Writer::finish() {
  if (status_ != Status::writing) return false;
  if (avcodec_send_frame(encoder_, nullptr) < 0 || !writePendingPackets() || av_write_trailer(muxer_) < 0) {
    cancel();
    status_ = Status::failed;
    return false;
  }
  avio_flush(muxer_->pb);
  const bool synced = muxer_->pb->error >= 0 && ::fsync(fd_) == 0;
  closeFile();
  status_ = synced ? Status::completed : Status::failed;
  return synced;
}

void H264Mp4Writer::cancel() {
  if (fd_ >= 0) {
    // Remove the file only while the path still names the file this writer made.
    struct stat current {};
    if (::lstat(path_.constData(), &current) == 0 && current.st_dev == device_ && current.st_ino == inode_) {
      ::unlink(path_.constData());
    }
    closeFile();
  }
  status_ = Status::cancelled;
}

void H264Mp4Writer::closeFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}
