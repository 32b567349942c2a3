#pragma once
// Small filled discs (packet heads, motes, status dots, the hub's particles) stamped from images made once per
// colour, device radius and quarter-pixel offset: an antialiased ellipse goes through Qt's general path
// filler on every frame, a stamp is one small blit. The disc's alpha and the painter's opacity are applied
// when stamping, so one image serves every fade of a colour.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <optional>

class QPainter;

class TopologyDots {
 public:
  // A disc of `radius` points at `centre` in `colour`, at the painter's opacity.
  void draw(QPainter& p, QPointF centre, double radius, const QColor& colour);
  // While set, discs that `painter` would stamp wholly outside this device rectangle (the one it repaints) are
  // left out; other painters (a layer's image being made) stamp every disc.
  void setCull(const QPainter* painter, std::optional<QRect> deviceRect)
  {
    cullPainter_ = painter;
    cull_ = deviceRect;
  }

 private:
  struct Key {
    QRgb rgb;
    double radius;  // in device pixels
    int phaseX, phaseY;  // quarter pixels
    bool operator==(const Key&) const = default;
  };
  friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.rgb, key.radius, key.phaseX, key.phaseY); }
  const QImage& stamp(const Key& key);

  QHash<Key, QImage> stamps_;
  const QPainter* cullPainter_ = nullptr;
  std::optional<QRect> cull_;
};
