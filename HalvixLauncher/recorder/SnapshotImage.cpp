#include "recorder/SnapshotImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

SnapshotImage encodeSnapshot(const plat::WindowStreamFrame& frame) {
  SnapshotImage snapshot;
  // 32-bit BGRA in memory is Qt's ARGB32 on a little-endian machine.
  const QImage image(frame.bgra.data(), static_cast<int>(frame.width), static_cast<int>(frame.height),
                     static_cast<qsizetype>(frame.bytes_per_row), QImage::Format_ARGB32);
  if (image.isNull()) {
    snapshot.fault = SnapshotImage::Fault::unavailable;
    return snapshot;
  }
  QBuffer buffer(&snapshot.png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.canWrite()) {
    snapshot.fault = SnapshotImage::Fault::unavailable;
    return snapshot;
  }
  if (!writer.write(image) || snapshot.png.size() > kMaximumSnapshotBytes) {
    snapshot.fault = SnapshotImage::Fault::writeFailed;
    snapshot.png.clear();
    return snapshot;
  }
  snapshot.width = image.width();
  snapshot.height = image.height();
  return snapshot;
}
