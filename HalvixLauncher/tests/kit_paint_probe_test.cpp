// The paint probe: a picture measured twice is the same record; two pictures differ only where their calls
// differ, and a picture painted again only there (rectangle by rectangle, as a view repaints) is the picture
// painted whole.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>

#include "KitTestSupport.h"
#include "kit/PaintProbe.h"

namespace {

using Picture = std::function<void(QPainter&)>;

class PaintProbeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  void SetUp() override { view.resize(320, 200); }

  PaintProbe::Record measure(const Picture& picture)
  {
    PaintProbe probe(view);
    {
      QPainter painter(&probe);
      picture(painter);
    }
    return probe.take();
  }

  static QImage paint(const Picture& picture, QImage onto, const std::vector<QRect>& only = {})
  {
    QPainter painter(&onto);
    painter.setRenderHint(QPainter::Antialiasing);
    if (only.empty()) {
      // Under a clip as the repaints are: Qt draws strokes thinner than a pixel a little differently under one.
      painter.setClipRect(onto.rect());
      picture(painter);
      return onto;
    }
    for (const QRect& r : only) {
      painter.setClipRect(r);
      picture(painter);
    }
    return onto;
  }

  // The first picture on screen, the second painted over it only where the probe says they differ.
  bool partialRepaintMatches(const Picture& first, const Picture& second)
  {
    QImage blank(view.size(), QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::black);
    const QImage before = paint(first, blank);
    const std::vector<QRect> changed =
        PaintProbe::coveringRects(PaintProbe::difference(measure(first), measure(second)), 6);
    return paint(second, before, changed) == paint(second, blank);
  }

  static qint64 area(const std::vector<QRect>& rects)
  {
    qint64 sum = 0;
    for (const QRect& r : rects)
      sum += qint64(r.width()) * r.height();
    return sum;
  }

  QWidget view;
};

// A background, a card, and a dot at `dot` in `colour`.
Picture scene(QPointF dot, QColor colour = Qt::white, double opacity = 1)
{
  return [=](QPainter& p) {
    PaintProbe::beginPart(p, u"background");
    p.fillRect(QRectF(0, 0, 320, 200), QColor(20, 24, 30));
    PaintProbe::beginPart(p, u"card");
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(40, 44, 50));
    p.drawRoundedRect(QRectF(200, 120, 100, 60), 8, 8);
    p.drawText(QRectF(210, 130, 80, 20), Qt::AlignLeft, QStringLiteral("卡片"));
    PaintProbe::beginPart(p, u"dot");
    p.setOpacity(opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(dot, 3, 3);
  };
}

TEST_F(PaintProbeTest, ThePicturePaintedTwiceMeasuresTheSame)
{
  EXPECT_TRUE(PaintProbe::difference(measure(scene({20, 20})), measure(scene({20, 20}))).empty());
}

TEST_F(PaintProbeTest, AMovedDotMarksWhereItWasAndWhereItIsAndNothingElse)
{
  const std::vector<QRect> changed = PaintProbe::difference(measure(scene({20, 20})), measure(scene({60, 20})));
  ASSERT_FALSE(changed.empty());
  QRect around;
  for (const QRect& r : changed)
    around |= r;
  EXPECT_TRUE(around.contains(QPoint(20, 20)));
  EXPECT_TRUE(around.contains(QPoint(60, 20)));
  EXPECT_FALSE(around.intersects(QRect(200, 120, 100, 60))) << "the card stayed";
  EXPECT_TRUE(partialRepaintMatches(scene({20, 20}), scene({60, 20})));
}

TEST_F(PaintProbeTest, ColourAndOpacityStepsCount)
{
  EXPECT_TRUE(partialRepaintMatches(scene({20, 20}, Qt::white), scene({20, 20}, Qt::red)));
  EXPECT_TRUE(partialRepaintMatches(scene({20, 20}, Qt::white, 1), scene({20, 20}, Qt::white, 0.5)));
  EXPECT_FALSE(PaintProbe::difference(measure(scene({20, 20}, Qt::white, 1)), measure(scene({20, 20}, Qt::white, 0.98))).empty());
}

TEST_F(PaintProbeTest, APartThatGainsCallsLeavesThePartsAfterItAlone)
{
  const auto picture = [](int dots) {
    return [dots](QPainter& p) {
      PaintProbe::beginPart(p, u"background");
      p.fillRect(QRectF(0, 0, 320, 200), QColor(20, 24, 30));
      PaintProbe::beginPart(p, u"dots");
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      for (int i = 0; i < dots; ++i)
        p.drawEllipse(QPointF(20 + 10 * i, 20), 2, 2);
      PaintProbe::beginPart(p, u"far");
      p.fillRect(QRectF(250, 150, 40, 30), Qt::blue);
    };
  };
  const std::vector<QRect> changed = PaintProbe::difference(measure(picture(2)), measure(picture(3)));
  for (const QRect& r : changed)
    EXPECT_FALSE(r.intersects(QRect(250, 150, 40, 30)));
  EXPECT_TRUE(partialRepaintMatches(picture(2), picture(3)));
  EXPECT_TRUE(partialRepaintMatches(picture(3), picture(0)));
}

TEST_F(PaintProbeTest, PartsThatSwapTheirOrderAreRepaintedWhereTheyOverlap)
{
  const auto picture = [](bool redFirst) {
    return [redFirst](QPainter& p) {
      PaintProbe::beginPart(p, u"background");
      p.fillRect(QRectF(0, 0, 320, 200), Qt::black);
      for (int k = 0; k < 2; ++k) {
        const bool red = (k == 0) == redFirst;
        PaintProbe::beginPart(p, red ? u"red" : u"green");
        p.fillRect(red ? QRectF(50, 50, 60, 60) : QRectF(80, 80, 60, 60), red ? Qt::red : Qt::green);
      }
    };
  };
  EXPECT_TRUE(partialRepaintMatches(picture(true), picture(false)));
}

TEST_F(PaintProbeTest, AGrowingRingIsRepaintedRoundItselfOnly)
{
  const auto ring = [](double radius) {
    return [radius](QPainter& p) {
      PaintProbe::beginPart(p, u"background");
      p.fillRect(QRectF(0, 0, 320, 200), Qt::black);
      PaintProbe::beginPart(p, u"ring");
      p.setPen(QPen(Qt::white, 0.8));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(160, 100), radius, radius);
      PaintProbe::beginPart(p, u"corner");
      p.fillRect(QRectF(0, 0, 30, 30), Qt::blue);
    };
  };
  EXPECT_TRUE(partialRepaintMatches(ring(60), ring(61)));
  for (const QRect& r : PaintProbe::difference(measure(ring(60)), measure(ring(61))))
    EXPECT_FALSE(r.intersects(QRect(0, 0, 30, 30))) << "the corner did not change";
}

TEST_F(PaintProbeTest, CoveringRectanglesAreFewDoNotOverlapAndCoverEveryPiece)
{
  std::vector<QRect> pieces;
  for (int i = 0; i < 30; ++i)
    pieces.emplace_back((i * 37) % 300, (i * 53) % 180, 8 + i % 5, 8 + i % 7);
  const std::vector<QRect> covering = PaintProbe::coveringRects(pieces, 4);
  EXPECT_LE(covering.size(), 4u);
  for (std::size_t i = 0; i < covering.size(); ++i)
    for (std::size_t j = i + 1; j < covering.size(); ++j)
      EXPECT_FALSE(covering[i].intersects(covering[j]));
  for (const QRect& piece : pieces) {
    QRegion left(piece);
    for (const QRect& r : covering)
      left -= r;
    EXPECT_TRUE(left.isEmpty());
  }
  EXPECT_GE(area(covering), area({QRect(0, 0, 1, 1)}));
}

TEST_F(PaintProbeTest, ARecordOfAnotherSizeCannotBeComparedAndMeansEverything)
{
  const PaintProbe::Record small = measure(scene({20, 20}));
  view.resize(400, 300);
  const std::vector<QRect> changed = PaintProbe::difference(small, measure(scene({20, 20})));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed.front(), QRect(0, 0, 400, 300));
  EXPECT_EQ(PaintProbe::difference(PaintProbe::Record(), measure(scene({20, 20}))).front(), QRect(0, 0, 400, 300));
}

}  // namespace
