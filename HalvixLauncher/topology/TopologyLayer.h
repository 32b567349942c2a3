#pragma once
// A part of the diagram that changes rarely, painted once into an image and replayed on later frames while
// its key stays the same. The image covers the part's area on whole device pixels with the painter's
// sub-pixel offset kept, so a replayed frame puts every pixel where painting it afresh would.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <functional>

class QPainter;

class TopologyLayer {
 public:
  // Draws into `target` what `paint` draws within `area` (the target's coordinates), painting it afresh only
  // when `key`, the area or the target's device transform changed. `paint` draws in the target's coordinates at
  // full opacity onto a transparent image, which is replayed at the target's opacity: the layer fades as one
  // piece (as a group would), so a fade replays it rather than painting it again.
  void draw(QPainter& target, const QRectF& area, const QByteArray& key, const std::function<void(QPainter&)>& paint);

  // For a layer whose painting covers its whole area with opaque pixels (a background): its replay copies the
  // pixels instead of blending them, which gives the same result and is a plain copy of lines when the target
  // has the image's format.
  void setOpaque(bool opaque) { opaque_ = opaque; }

  // For a layer whose key changes on every frame of a transition (a fade): a key met for the first time is
  // painted straight into the target, and only a key that comes again on the next frame is kept. The
  // transition's frames then cost no extra copy; the frame after it settles keeps the layer.
  void setKeepsSettledKeysOnly(bool settledOnly) { settledOnly_ = settledOnly; }

 private:
  // Where the image's pixels go: its device rectangle and the painter's device transform (scale and sub-pixel
  // offset). Compared beside the caller's key, so a replay builds no joined key.
  struct Placement {
    QRect pixels;
    double m11 = 0, m22 = 0, dx = 0, dy = 0;
    bool operator==(const Placement&) const = default;
  };
  bool opaque_ = false;
  bool settledOnly_ = false;
  QByteArray lastKey_;  // the key of the latest call, kept or not
  Placement lastPlacement_;
  QByteArray key_;
  Placement placement_;
  QImage image_;
};

// Builds a layer's key from the values its drawing depends on: two running 64-bit hashes of the values in order,
// which make a 16-byte key however many values went in (the still layer's holds every resting strand). The
// diagram already trusts one 64-bit fingerprint to tell a changed picture from an unchanged one; two unrelated
// ones make two different pictures with one key practically impossible.
class TopologyLayerKey {
 public:
  TopologyLayerKey& operator<<(double v);
  TopologyLayerKey& operator<<(int v);
  TopologyLayerKey& operator<<(const QString& v);
  QByteArray bytes() const;

 private:
  void add(std::uint64_t v);

  std::uint64_t first_ = 0xCBF29CE484222325ull;
  std::uint64_t second_ = 0x9E3779B97F4A7C15ull;
};
