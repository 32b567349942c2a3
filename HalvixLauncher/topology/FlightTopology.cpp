#include "topology/FlightTopology.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>
#include <QVarLengthArray>
#include <QSettings>
#include <QWindow>

#include <algorithm>
#include <map>
#include <cmath>

#include "kit/DisplayLink.h"
#include "kit/HoverFollowsPointer.h"
#include "kit/ViewSight.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/PlainToolTip.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Motion.h"
#include "topology/FlightTopologyAccessible.h"
#include "topology/TopologyLayer.h"
#include "topology/core/HubCaption.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
using namespace FlightTheme;

QPointF qp(KitPoint p)
{
  return {p.x, p.y};
}

QRectF qr(const KitRect& r)
{
  return {r.x, r.y, r.width, r.height};
}

// The age of an effect made at `time` in a picture of moment `now`: an effect made after the frame's moment (by an
// event between two frames) shows as just begun.
double ageAt(double time, double now)
{
  return std::max(now - time, 0.0);
}

QPen pen(const QColor& c, double width)
{
  QPen p(c, width);
  p.setCapStyle(Qt::FlatCap);
  return p;
}

// Qt counts dash lengths in pen widths.
QPen dashedPen(const QColor& c, double width, double on, double off, double phase = 0)
{
  QPen p = pen(c, width);
  p.setDashPattern({on / width, off / width});
  p.setDashOffset(phase / width);
  return p;
}

// An arc on a circle from angle `from` to `to`, angles growing towards positive y (clockwise on screen).
QPainterPath arc(QPointF centre, double radius, double from, double to)
{
  double sweep = std::fmod(to - from, 2 * kPi);
  if (sweep < 0)
    sweep += 2 * kPi;
  QPainterPath path;
  const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  path.arcMoveTo(box, -from * 180 / kPi);
  path.arcTo(box, -from * 180 / kPi, -sweep * 180 / kPi);
  return path;
}

// Strokes a batch of lines, leaving out those that cannot reach the clip. A frame repaints a few rectangles of the
// view one by one, and Qt rasterises every line of a call in full before it clips the spans: without this each
// rectangle would pay for every stroke of the picture. A line left out touches no pixel inside the clip (its box
// grown by what a pen's end can reach and the antialiasing's pixels), so the pixels are the same. A probe
// measures every line.
void drawLinesInClip(QPainter& p, const QLineF* lines, int count)
{
  if (count == 0)
    return;
  if (!p.hasClipping() || PaintProbe::isProbe(p)) {
    p.drawLines(lines, count);
    return;
  }
  const double scale = std::max(p.deviceTransform().m11(), 1e-6);
  const double reach = 0.75 * p.pen().widthF() + 2 / scale;
  const QRectF clip = p.clipBoundingRect().adjusted(-reach, -reach, reach, reach);
  QVarLengthArray<QLineF, 128> kept;
  for (int i = 0; i < count; ++i) {
    const QLineF& l = lines[i];
    if (std::max(l.x1(), l.x2()) < clip.left() || std::min(l.x1(), l.x2()) > clip.right() ||
        std::max(l.y1(), l.y2()) < clip.top() || std::min(l.y1(), l.y2()) > clip.bottom())
      continue;
    kept.append(l);
  }
  if (!kept.isEmpty())
    p.drawLines(kept.constData(), int(kept.size()));
}

// Curves are drawn as short straight pieces: Qt strokes a line through its quick line
// rasteriser, while a stroked curve goes through its general path filler, which costs in proportion to the
// curve's bounding box (a hundred times more for a long route on a 2x screen). Pieces of at most 3 device
// pixels keep within a fifth of a pixel of the curve even on the smallest rings drawn here.
void strokePieces(QPainter& p, const std::vector<QPointF>& points)
{
  QVarLengthArray<QLineF, 128> lines;
  for (std::size_t k = 1; k < points.size(); ++k)
    lines.append(QLineF(points[k - 1], points[k]));
  drawLinesInClip(p, lines.constData(), int(lines.size()));
}

// A route in pieces that stray at most a tenth of a device pixel from the curve (a cubic's chord error over a
// parameter step h is at most h^2 max|B''| / 8) and are at most 20 device pixels long: Qt's quick line
// rasteriser takes only short lines, longer ones fall back to its path filler.
void strokeRoute(QPainter& p, const StarCurve& c)
{
  const QPointF a = qp(c[0]), b = qp(c[1]), d = qp(c[2]), e = qp(c[3]);
  const double scale = p.deviceTransform().m11();
  const double bend = 6 * std::max(QLineF(QPointF(), a - 2 * b + d).length(), QLineF(QPointF(), b - 2 * d + e).length());
  const double hull = QLineF(a, b).length() + QLineF(b, d).length() + QLineF(d, e).length();
  const int n = std::clamp(int(std::ceil(std::max(std::sqrt(bend * scale / 0.8), hull * scale / 20))), 2, 400);
  std::vector<QPointF> points;
  points.reserve(std::size_t(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double s = double(k) / n, t = 1 - s;
    points.push_back(a * (t * t * t) + b * (3 * t * t * s) + d * (3 * t * s * s) + e * (s * s * s));
  }
  strokePieces(p, points);
}

// A piece of length L on a circle of radius R strays L^2 / 8R from it: on the wide rings (the hub's orbit, a
// packet's path round it) pieces longer than 3 device pixels keep within a fifth of a pixel, and far fewer
// pieces make the stroke several times cheaper. Pieces stay under 20 device pixels, the longest Qt's quick line
// rasteriser takes.
int arcPieceCount(const QPainter& p, double radius, double sweep)
{
  const double deviceRadius = radius * p.deviceTransform().m11();
  const double piece = std::clamp(std::sqrt(8 * deviceRadius * 0.2), 3.0, 20.0);
  return std::clamp(int(std::ceil(sweep * deviceRadius / piece)), 1, 400);
}

using Pieces = QVarLengthArray<QLineF, 128>;

// A straight line in pieces of at most 22 device pixels: a longer wide line (a fast packet's tail step, a skipped
// frame, a card's side) falls out of Qt's quick line rasteriser and costs about a hundred times more.
void appendLine(Pieces& lines, const QPainter& p, const QLineF& line)
{
  const int n = std::clamp(int(std::ceil(line.length() * p.deviceTransform().m11() / 22)), 1, 64);
  for (int k = 0; k < n; ++k)
    lines.append(n == 1 ? line : QLineF(line.pointAt(double(k) / n), line.pointAt(double(k + 1) / n)));
}

// Strokes gathered by pen, drawn with one pen change and one call each: a hundred packets' tails and orbit arcs
// are seven hundred short strokes in a few dozen colours and widths, and the per-stroke pen setup cost as much
// as the pixels.
class StrokeBatch {
public:
  void add(const QPainter& p, const QColor& colour, double width, const QLineF& line)
  {
    appendLine(pieces(colour, width), p, line);
  }

  // The pieces drawn with this pen, to add to.
  Pieces& pieces(const QColor& colour, double width)
  {
    for (Group& g : groups_)
      if (g.rgba == colour.rgba() && g.width == width)
        return g.lines;
    groups_.push_back(Group{colour.rgba(), width, {}});
    return groups_.back().lines;
  }

  void draw(QPainter& p) const
  {
    for (const Group& g : groups_) {
      p.setPen(pen(QColor::fromRgba(g.rgba), g.width));
      drawLinesInClip(p, g.lines.constData(), int(g.lines.size()));
    }
  }

private:
  struct Group {
    QRgb rgba;
    double width;
    Pieces lines;
  };

  std::vector<Group> groups_;
};

void appendSweep(Pieces& lines, const QPainter& p, QPointF centre, double radius, double from, double sweep)
{
  const int n = arcPieceCount(p, radius, sweep);
  QPointF previous = centre + QPointF(std::cos(from), std::sin(from)) * radius;
  for (int k = 1; k <= n; ++k) {
    const double angle = from + sweep * k / n;
    const QPointF next = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
    lines.append(QLineF(previous, next));
    previous = next;
  }
}

void strokeSweep(QPainter& p, QPointF centre, double radius, double from, double sweep)
{
  Pieces lines;
  appendSweep(lines, p, centre, radius, from, sweep);
  drawLinesInClip(p, lines.constData(), int(lines.size()));
}

// A dashed circle as its dashes in pieces, starting at 3 o'clock and running clockwise on screen like Qt's own
// ellipse, `phase` points into the pattern. Qt's dash stroker would send the whole ring's outline through its
// general path filler (and its thread pool) on every frame.
void strokeDashedCircle(QPainter& p, QPointF centre, double radius, double on, double off, double phase)
{
  const double period = on + off, length = 2 * kPi * radius;
  if (period <= 0 || radius <= 0)
    return;
  double start = -std::fmod(phase, period);
  if (start > 0)
    start -= period;
  Pieces lines;
  for (double s = start; s < length; s += period) {
    const double a = std::max(s, 0.0), b = std::min(s + on, length);
    if (b > a)
      appendSweep(lines, p, centre, radius, a / radius, (b - a) / radius);
  }
  drawLinesInClip(p, lines.constData(), int(lines.size()));
}

// The same arc as `arc` above, in pieces.
void appendArc(Pieces& lines, const QPainter& p, QPointF centre, double radius, double from, double to)
{
  double sweep = std::fmod(to - from, 2 * kPi);
  if (sweep < 0)
    sweep += 2 * kPi;
  appendSweep(lines, p, centre, radius, from, sweep);
}

void strokeArc(QPainter& p, QPointF centre, double radius, double from, double to)
{
  Pieces lines;
  appendArc(lines, p, centre, radius, from, to);
  drawLinesInClip(p, lines.constData(), int(lines.size()));
}

// A rounded rectangle's outline in pieces, its sides straight and its corners arcs: Qt strokes a rounded
// rectangle through its general path filler, which at scale 2 hands every flashing card's outline to its thread
// pool on every frame.
void strokeRoundedRect(QPainter& p, const QRectF& r, double radius)
{
  const double k = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  Pieces lines;
  appendLine(lines, p, QLineF(l + k, t, rt - k, t));
  appendSweep(lines, p, QPointF(rt - k, t + k), k, -kPi / 2, kPi / 2);
  appendLine(lines, p, QLineF(rt, t + k, rt, b - k));
  appendSweep(lines, p, QPointF(rt - k, b - k), k, 0, kPi / 2);
  appendLine(lines, p, QLineF(rt - k, b, l + k, b));
  appendSweep(lines, p, QPointF(l + k, b - k), k, kPi / 2, kPi / 2);
  appendLine(lines, p, QLineF(l, b - k, l, t + k));
  appendSweep(lines, p, QPointF(l + k, t + k), k, kPi, kPi / 2);
  drawLinesInClip(p, lines.constData(), int(lines.size()));
}

// A stroked circle: Qt's own ellipse for pens of at most one device pixel (its quick thin-line path), pieces for
// wider ones.
void strokeCircle(QPainter& p, QPointF centre, double radius)
{
  if (p.pen().widthF() * p.deviceTransform().m11() <= 1)
    p.drawEllipse(centre, radius, radius);
  else
    strokeSweep(p, centre, radius, 0, 2 * kPi);
}

// Qt hands a fill of more than about a hundred spans to its thread pool, whose wake-up costs more than filling a
// small area; an antialiased rectangle has up to three spans a row. Such an area is filled in bands of 16 device
// rows, split on whole rows so no seam shows.
void fillInBands(QPainter& p, const QRectF& rect, const QBrush& brush)
{
  const QTransform device = p.deviceTransform();
  if (device.type() > QTransform::TxScale || device.m22() <= 0) {
    p.fillRect(rect, brush);
    return;
  }
  constexpr int kRows = 16;
  const auto toDevice = [&](double y) { return y * device.m22() + device.dy(); };
  const auto fromDevice = [&](double y) { return (y - device.dy()) / device.m22(); };
  const double bottom = toDevice(rect.bottom());
  for (double y = toDevice(rect.top()); y < bottom;) {
    const double next = std::min(std::floor(y / kRows + 1) * kRows, bottom);
    p.fillRect(QRectF(rect.left(), fromDevice(y), rect.width(), fromDevice(next) - fromDevice(y)), brush);
    y = next;
  }
}

// Fonts are made once per face: building one asks fontconfig, which a 60 Hz frame cannot afford per card.
const QFont& systemFont(double points, KitWeight weight)
{
  static std::map<std::pair<double, KitWeight>, QFont> made;
  auto found = made.find({points, weight});
  if (found == made.end())
    found = made.emplace(std::pair{points, weight}, kitFont(points, weight)).first;
  return found->second;
}

const QFont& monoFont(double points, KitWeight weight)
{
  static std::map<std::pair<double, KitWeight>, QFont> made;
  auto found = made.find({points, weight});
  if (found == made.end())
    found = made.emplace(std::pair{points, weight}, mono(points, weight)).first;
  return found->second;
}

// A made-once font with letter spacing added, made once too.
const QFont& withSpacing(const QFont& font, double kerning)
{
  static std::map<std::pair<const QFont*, double>, QFont> made;
  auto found = made.find({&font, kerning});
  if (found == made.end()) {
    QFont spaced = font;
    if (kerning != 0)
      spaced.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    found = made.emplace(std::pair{&font, kerning}, spaced).first;
  }
  return found->second;
}

// Text in a rectangle, one line, cut with an ellipsis as asked.
void drawText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment align = Qt::AlignLeft, Qt::TextElideMode elide = Qt::ElideRight)
{
  if (rect.width() <= 0 || text.isEmpty())
    return;
  p.setFont(font);
  p.setPen(colour);
  const QString shown = p.fontMetrics().elidedText(text, elide, int(rect.width()));
  p.drawText(rect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

} // namespace

FlightTopology::FlightTopology(FlightTopologyModel& model, QSettings& defaults, QWidget* parent)
    : QWidget(parent), model_(model), defaults_(defaults), frameTime_(model.mediaNow())
{
  // Before anything here makes Qt build the standard interface for this view.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(flightTopologyAccessibleFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  setMouseTracking(true);
  hoverFollowsPointer();
  // One Tab stop; inside it the arrows move among the cards and rows.
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAccessibleName(QStringLiteral("拓扑图"));
  model_.setAnimationVisibility([this] { return animationVisible(); });
  model_.onNeedsDisplay = [this] { pictureChanged(); };
  model_.setViewSize(width(), height());
  link_ = new DisplayLink(this, [this] { frame(); });
  link_->onSightChanged = [this](bool seen) { sightChanged(seen); };
  link_->setRunning(true);
  stillWake_.setSingleShot(true);
  connect(&stillWake_, &QTimer::timeout, this, [this] { link_->requestFrame(); });
  // Their background fills the view with an opaque colour.
  stillLayer_.setOpaque(true);
  stillLayer_.setKeepsSettledKeysOnly(true);  // composed straight into the view while a fade runs
  backgroundLayer_.setOpaque(true);
  kitViewCreated();
}

FlightTopology::~FlightTopology()
{
  delete link_;  // before the widget's own teardown hides it and the link would call back into this view
  model_.setAnimationVisibility([] { return false; });
  model_.onNeedsDisplay = nullptr;
}

bool FlightTopology::usesDarkAppearance() const
{
  return bestMatchIsDarkAqua(appearance_);
}

bool FlightTopology::animationVisible() const
{
  if (!link_->viewCanBeSeen())
    return false;
  // Some of the view within every ancestor's bounds (Qt's visibleRegion would also subtract the views above it,
  // at a cost the frame step pays 60 times a second).
  return ViewSight::someOfItShows(*this);
}

void FlightTopology::motionChanged()
{
  model_.motionChanged();
  pictureChanged();
}

void FlightTopology::setRelayState(FlightRelayState state)
{
  model_.setRelayState(state);
  pictureChanged();
}

void FlightTopology::frame()
{
  // The model asks this view unless a tool rendering offscreen answers for it.
  const bool measuring = DisplayLink::measuresFrameCost();
  const double started = measuring ? DisplayLink::threadCpuSeconds() : 0;
  othersPaintCpuTime_ = 0;
  steppingFrame_ = true;
  model_.tick(model_.animationVisible());
  steppingFrame_ = false;
  frameTime_ = model_.mediaNow();
  showFrame();
  if (measuring)
    ownFrameCpuTime_ = DisplayLink::threadCpuSeconds() - started - othersPaintCpuTime_;
  // While nothing moves the frames stop: a change of the model asks for the next one, and so does the moment the
  // still picture changes by itself.
  const bool moving = model_.animating() || !carried_.isEmpty();
  link_->setPace(model_.onlyAmbientMotion() ? DisplayLink::Pace::resting : DisplayLink::Pace::everyFrame);
  link_->setRunning(moving);
  const std::optional<double> next = moving ? std::nullopt : model_.nextStillChange();
  if (next)
    stillWake_.start(std::max(0, int(std::ceil((*next - frameTime_) * 1000))) + 1);
  else
    stillWake_.stop();
}

void FlightTopology::showFrame()
{
  frameScene_ = scene(frameTime_);
  if (wholeFramesLeft_ > 0) {
    // Busy: nearly everything changes on every frame, so measuring would only add to painting it all.
    --wholeFramesLeft_;
    shown_ = PaintProbe::Record();
    partBounds_.clear();
    carried_ = QRegion();
    frameRects_ = {rect()};
    repaintFrame(rect());
    frameRects_.clear();
    frameScene_.reset();
    return;
  }
  if (!probe_ || !probe_->standsFor(*this))
    probe_ = std::make_unique<PaintProbe>(*this);
  {
    QPainter painter(probe_.get());
    paint(painter, *frameScene_);
  }
  PaintProbe::Record next = probe_->take();
  const bool compared = !shown_.isEmpty();
  std::vector<QRect> changed = PaintProbe::difference(shown_, next);
  for (const QRect& r : carried_)
    changed.push_back(r);
  probe_->recycle(std::move(shown_));
  shown_ = std::move(next);
  partBounds_ = PaintProbe::partBounds(shown_);
  carried_ = QRegion();
  if (changed.empty()) {
    frameScene_.reset();
    return;
  }
  // Painted at once, so nothing changes the model between the measured picture and the painted one.
  const qint64 busyArea = qint64(kBusyShare * width() * height());
  const auto areaOf = [](const auto& rects) {
    qint64 area = 0;
    for (const QRect& r : rects)
      area += qint64(r.width()) * r.height();
    return area;
  };
  // The rectangles covering the pieces take in at least the pieces' union: a union that reaches the busy share
  // settles it without covering a busy frame's many pieces.
  QRegion pieces;
  for (const QRect& r : changed)
    pieces += r;
  const bool busyPieces = compared && areaOf(pieces) >= busyArea;
  if (!busyPieces)
    frameRects_ = PaintProbe::coveringRects(changed, kMostFrameRects);
  if (busyPieces || (compared && areaOf(frameRects_) >= busyArea)) {
    wholeFramesLeft_ = kWholeFramesWhenBusy;
    frameRects_ = {rect()};
  }
  QRegion region;
  for (const QRect& r : frameRects_)
    region += r;
  repaintFrame(region);
  frameRects_.clear();
  frameScene_.reset();
}

void FlightTopology::repaintFrame(const QRegion& region)
{
  // Qt paints every view of the window that waits for a paint in this pass; only this view's share counts as
  // the diagram's frame.
  if (!DisplayLink::measuresFrameCost()) {
    repaint(region);
    return;
  }
  ownPaintCpuTime_ = 0;
  const double started = DisplayLink::threadCpuSeconds();
  repaint(region);
  othersPaintCpuTime_ += DisplayLink::threadCpuSeconds() - started - ownPaintCpuTime_;
}

void FlightTopology::pictureChanged()
{
  // The next frame measures the change; out of sight it comes once the view is seen again. A frame step's own
  // changes are measured by the frame that made them.
  if (!steppingFrame_)
    link_->requestFrame();
}

void FlightTopology::sightChanged(bool seen)
{
  // Out of sight the traffic ends (the frame step's first rule) and the clock stops; back in sight the clock
  // starts from now, and what the screen shows is not known.
  model_.tick(false);
  frameTime_ = model_.mediaNow();
  shown_ = PaintProbe::Record();
  if (seen)
    link_->requestFrame();
}

QColor FlightTopology::colour(const DynColor& c, double alpha) const
{
  return toQColor((alpha == 1 ? c : withAlpha(c, alpha)).resolve(appearance_));
}

double FlightTopology::flashFactor(const QString& id, double now) const
{
  const auto flash = model_.animation().flashes.constFind(id);
  if (flash == model_.animation().flashes.cend())
    return 0;
  return std::max(1 - ageAt(flash->time, now) / FlightPacketEngine::kFlashLife, 0.0);
}

bool FlightTopology::reaches(const QRectF& area) const
{
  if (!cullRect_)
    return true;
  const double ratio = devicePixelRatioF();
  return QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio).intersects(*cullRect_);
}

bool FlightTopology::part(QPainter& painter, QStringView kind, QStringView id) const
{
  PaintProbe::beginPart(painter, kind, id);
  if (!cullRect_)
    return true;
  const auto bounds = partBounds_.find(PaintProbe::partName(kind, id));
  return bounds != partBounds_.end() && QRectF(bounds->second).intersects(*cullRect_);
}

double FlightTopology::packetTime(const StarPacket& packet) const
{
  return packet.timeoutAt ? std::max(drawTime_, *packet.timeoutAt) : drawTime_;
}

void FlightTopology::paintEvent(QPaintEvent* event)
{
  const double started = DisplayLink::measuresFrameCost() ? DisplayLink::threadCpuSeconds() : 0;
  paintRegion(event->region());
  if (DisplayLink::measuresFrameCost())
    ownPaintCpuTime_ += DisplayLink::threadCpuSeconds() - started;
}

void FlightTopology::paintRegion(const QRegion& region)
{
  QPainter painter(this);
  // A frame's rectangles one by one, each under a clip of its own and with only the parts that reach into it.
  QRegion rest = region;
  if (frameScene_) {
    const double ratio = devicePixelRatioF();
    for (const QRect& r : frameRects_) {
      painter.setClipRect(r);
      if (!partBounds_.empty())
        cullRect_ = QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
      dots_.setCull(&painter, painter.deviceTransform().mapRect(QRectF(r)).toAlignedRect());
      paint(painter, *frameScene_);
      dots_.setCull(nullptr, std::nullopt);
      cullRect_.reset();
      rest -= r;
    }
  }
  if (rest.isEmpty())
    return;
  // A paint the frames did not ask for (an exposure, a view above this one changing) may show a picture the
  // model has moved on from: the next frame paints that area again.
  painter.setClipRegion(rest);
  draw(painter, frameTime_);
  carried_ += rest;
  link_->requestFrame();
}

void FlightTopology::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  model_.setViewSize(width(), height());
}

void FlightTopology::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  model_.setViewSize(width(), height());
}

bool FlightTopology::event(QEvent* event)
{
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    showPlainToolTip(help->globalPos(), tooltipAt(help->pos()), this);
    return true;
  }
  return QWidget::event(event);
}

namespace {

QColor withAlphaF(QColor c, double alpha)
{
  c.setAlphaF(float(alpha));
  return c;
}

StarCurve shifted(StarCurve c, double dy0, double dy1, double dy2)
{
  c[0].y += dy0;
  c[1].y += dy1;
  c[2].y += dy2;
  return c;
}

} // namespace

std::vector<FlightTopology::StrandGroup> FlightTopology::stillStrands(const FlightLayout& layout) const
{
  const FlightHub::Geometry& g = layout.geometry;
  // The cards neither hovered now nor just before share one focus alpha; the other two fade on their own.
  std::vector<StrandGroup> groups{{QStringLiteral("rest"), 1, {}}, {QStringLiteral("previous"), 1, {}},
                                  {QStringLiteral("hovered"), 1, {}}};
  for (const StarNode& card : layout.nodes) {
    StrandGroup& group = model_.hovered() == card.id          ? groups[2]
                         : model_.previousHover() == card.id ? groups[1]
                                                              : groups[0];
    group.alpha = model_.focusAlpha(card.id, drawTime_);
    const QStringList linked = linkedRowIds(card, model_.snapshot().links);
    if (!linked.isEmpty()) {
      const QColor fan = colour(accent, 0.38);
      for (const QString& child : linked)
        group.strands.push_back({curve(card, g, child), fan, 0.9});
      continue;
    }
    const StarCurve c = curve(card, g, std::nullopt);
    const QColor strand = colour(text3, card.standby ? 0.16 : 0.3);
    group.strands.push_back({shifted(c, -0.56, -1.6, -0.8), strand, 0.6});
    group.strands.push_back({shifted(c, 0.56, 1.6, 0.8), strand, 0.6});
  }
  return groups;
}

void FlightTopology::drawStrands(QPainter& p, const StrandGroup& group)
{
  // A curve stays within its control points' hull.
  QRectF area;
  TopologyLayerKey key;
  for (const Strand& strand : group.strands) {
    for (const KitPoint& point : strand.curve) {
      area |= QRectF(point.x - 2, point.y - 2, 4, 4);
      key << point.x << point.y;
    }
    key << int(strand.colour.rgba()) << strand.width;
  }
  strandLayers_[group.role].draw(p, area, key.bytes(), [&](QPainter& q) {
    q.setRenderHint(QPainter::Antialiasing);
    q.setBrush(Qt::NoBrush);
    for (const Strand& strand : group.strands) {
      q.setPen(pen(strand.colour, strand.width));
      strokeRoute(q, strand.curve);
    }
  });
}

std::vector<FlightTopology::Port> FlightTopology::hubPorts(const FlightLayout& layout) const
{
  std::vector<Port> ports;
  for (const StarNode& card : layout.nodes) {
    const double h = model_.focusAlpha(card.id, drawTime_);
    const QStringList linked = linkedRowIds(card, model_.snapshot().links);
    for (const QString& child : linked)
      ports.push_back({qp(curve(card, layout.geometry, child)[3]), h});
    if (linked.isEmpty())
      ports.push_back({qp(curve(card, layout.geometry, std::nullopt)[3]), h});
  }
  return ports;
}

void FlightTopology::draw(QPainter& p)
{
  draw(p, model_.mediaNow());
}

void FlightTopology::draw(QPainter& p, double time)
{
  paint(p, scene(time));
}

FlightTopology::Scene FlightTopology::scene(double time)
{
  Scene scene;
  drawTime_ = scene.time = time;
  appearance_ = appearanceOf(this);
  const double W = width(), H = height();
  scene.layout = model_.positioned();
  const FlightHub::Geometry& g = scene.layout.geometry;
  // The background, the routes' resting strands and the hub's still rings change only with the layout, the
  // appearance, the relay state and focus: one layer, replayed on the frames between. It is composed from layers
  // of its own (the background; the strands of the hovered card, of the card hovered before and of the rest,
  // each faded as one piece), so a hover's fade composes it again without painting a curve.
  scene.groups = stillStrands(scene.layout);
  scene.ports = hubPorts(scene.layout);
  TopologyLayerKey background;
  background << W << H << int(appearance_) << g.centerX << g.centerY << g.radius;
  TopologyLayerKey key = background;
  key << int(model_.relayState());
  for (const StrandGroup& group : scene.groups) {
    key << group.alpha << int(group.strands.size());
    for (const Strand& strand : group.strands) {
      for (const KitPoint& point : strand.curve)
        key << point.x << point.y;
      key << int(strand.colour.rgba()) << strand.width;
    }
  }
  for (const Port& port : scene.ports)
    key << port.at.x() << port.at.y() << port.alpha;
  scene.backgroundKey = background.bytes();
  scene.stillKey = key.bytes();
  return scene;
}

void FlightTopology::paint(QPainter& p, const Scene& scene)
{
  // Always under a clip: Qt draws strokes thinner than a device pixel a little differently under one, and the
  // frames repaint their rectangles under a clip, so every paint takes the same road and a repainted area matches
  // the rest of the picture pixel for pixel.
  const bool clipped = p.hasClipping();
  if (!clipped) {
    p.save();
    p.setClipRect(rect());
  }
  drawTime_ = scene.time;
  const double W = width(), H = height();
  const FlightLayout& layout = scene.layout;
  cardsMoved(nodesDrawn_, layout.nodes);
  // The keyboard's place follows its card or row; the first card takes it only once the keyboard comes in.
  if (cursor_ || hasFocus())
    cursor_ = settledStarCursor(cursor_, nodesDrawn_, layout.nodes);
  nodesDrawn_ = layout.nodes;
  const FlightHub::Geometry& g = layout.geometry;
  const FlightPacketEngine& anim = model_.animation();
  const double now = drawTime_;
  const double alpha = relayAlpha(model_.relayState());
  const std::vector<StrandGroup>& groups = scene.groups;
  const std::vector<Port>& ports = scene.ports;

  // The picture's parts, so a frame measured by a probe compares like with like (see PaintProbe).
  if (part(p, u"still")) {
    stillLayer_.draw(p, QRectF(0, 0, W, H), scene.stillKey, [&](QPainter& q) {
      backgroundLayer_.draw(q, QRectF(0, 0, W, H), scene.backgroundKey, [&](QPainter& b) { drawBackground(b, layout); });
      for (const StrandGroup& group : groups) {
        q.setOpacity(alpha * group.alpha);
        drawStrands(q, group);
      }
      q.setOpacity(alpha);
      q.setRenderHint(QPainter::Antialiasing);
      drawHubStill(q, layout, ports);
    });
  }
  p.setRenderHint(QPainter::Antialiasing);

  p.save();
  p.setOpacity(alpha);
  drawRoutes(p, layout);
  if (part(p, u"hub"))
    drawHub(p, layout);

  const QPointF centre(g.centerX, g.centerY);
  if (part(p, u"afterglows")) {
    for (const auto& glow : anim.afterglows) {
      p.setPen(pen(colour(glow.color, std::max(1 - ageAt(glow.time, now) / 1.4, 0.0) * 0.65), 1.8));
      strokeArc(p, centre, g.radius, glow.from, glow.to);
    }
  }

  if (part(p, u"packets"))
    drawPackets(p, layout);

  if (part(p, u"shards")) {
    for (const auto& shard : anim.shards) {
      const double e = ageAt(shard.time, now);
      const double spread = 1 - std::exp(-2.5 * e);
      const double alpha = std::max((1 - e / 1.1) * 0.9, 0.0);
      const QColor shardColour = colour(err, alpha);
      for (int j = 0; j < 18; ++j) {
        const double theta = 2 * kPi * j / 18;
        const double d = spread * ((37 * j % 80) + 25) / 2.5;
        const double s = 0.6 + 0.35 * (j % 4);
        dots_.draw(p, QPointF(shard.point.x + d * std::cos(theta), shard.point.y + d * std::sin(theta)), s,
                   shardColour);
      }
    }
  }

  p.save();
  const QRectF band(0, g.top, W, std::max(g.bottom - g.top, 0.0));
  p.setClipRect(band, Qt::IntersectClip);  // within the rectangle being repainted
  QSet<QString> drawn;
  for (const StarNode& card : layout.nodes) {
    if (part(p, u"card", card.id))
      drawNode(p, card, card.left ? layout.left.compact : layout.right.compact, band);
    drawn.insert(card.id);
  }
  for (auto it = cardLayers_.begin(); it != cardLayers_.end();)
    it = drawn.contains(it.key()) ? std::next(it) : cardLayers_.erase(it);
  p.restore();

  if (part(p, u"labels"))
    drawLabels(p, layout);
  p.restore();
  // Over everything, at full strength whatever the relay state dims: a part of its own, so a cursor that moves
  // repaints its old and new place only.
  if (part(p, u"ring"))
    drawKeyboardRing(p, layout);
  if (!clipped)
    p.restore();
}

void FlightTopology::drawKeyboardRing(QPainter& p, const FlightLayout& layout)
{
  if (!KitFocusRing::shown(this))
    return;
  const std::optional<KitRect> at = cursor_ ? starCursorRect(*cursor_, layout.nodes) : std::nullopt;
  if (!at) {
    // Nothing to move among: the ring goes round the diagram.
    drawKitFocusRing(this, p, KitFocusRing::defaultMask(this));
    return;
  }
  QPainterPath mask;
  if (cursor_->rowId) {
    // Within the open card, clear of its edge and of the rows' texts.
    mask.addRoundedRect(qr(*at).adjusted(-4, 0, 4, 0), 6, 6);
  } else {
    // Just outside the card's edge, following its corners.
    mask.addRoundedRect(qr(*at).adjusted(-3, -3, 3, 3), 11, 11);
  }
  // Cards scrolled past the band's edges are cut there, and so is their ring.
  const FlightHub::Geometry& g = layout.geometry;
  p.save();
  p.setClipRect(QRectF(0, g.top - 5, width(), std::max(g.bottom - g.top, 0.0) + 10), Qt::IntersectClip);
  drawKitFocusRing(this, p, mask);
  p.restore();
}

void FlightTopology::drawBackground(QPainter& p, const FlightLayout& layout)
{
  const FlightHub::Geometry& g = layout.geometry;
  const double W = width(), H = height();
  const bool dark = usesDarkAppearance();
  p.fillRect(QRectF(0, 0, W, H), colour(bg0));

  // The grid's dots sit on whole points: one batch of rectangles, without antialiasing.
  QVector<QRect> dots;
  for (int x = 10; x < W; x += 22)
    for (int y = 10; y < H; y += 22)
      dots.append(QRect(x, y, 1, 1));
  p.setPen(Qt::NoPen);
  p.setBrush(colour(text1, dark ? 0.055 : 0.06));
  p.drawRects(dots);
  p.setRenderHint(QPainter::Antialiasing);

  QColor base = dark ? colour(bg0).darker(int(100 / 0.45)) : colour(text1);
  const QColor transparent = withAlphaF(base, 0);
  base.setAlphaF(dark ? 0.5 : 0.04);
  const double r0 = 0.6 * g.radius, r1 = 0.75 * std::max(W, H);
  QRadialGradient gradient(QPointF(g.centerX, g.centerY), r1, QPointF(g.centerX, g.centerY), r0);
  gradient.setColorAt(0, transparent);
  gradient.setColorAt(1, base);
  gradient.setSpread(QGradient::PadSpread);
  p.fillRect(QRectF(0, 0, W, H), gradient);
}

void FlightTopology::drawRoutes(QPainter& p, const FlightLayout& layout)
{
  const FlightHub::Geometry& g = layout.geometry;
  const FlightPacketEngine& anim = model_.animation();
  const double now = drawTime_;
  const bool motion = model_.motionAllowed();
  p.setBrush(Qt::NoBrush);
  for (const StarNode& card : layout.nodes) {
    if (!part(p, u"route", card.id) || !linkedRowIds(card, model_.snapshot().links).isEmpty())
      continue;  // fans rest in the still layer
    const StarCurve c = curve(card, g, std::nullopt);
    const double a = model_.focusAlpha(card.id, drawTime_);
    const double f = flashFactor(card.id, now);
    if (f > 0) {
      // A flash brightens the resting strands to a * (0.2 f + rest): one more stroke of the same colour over them,
      // with the alpha that composes to that.
      const double rest = a * (card.standby ? 0.16 : 0.3), lit = a * (0.2 * f + (card.standby ? 0.16 : 0.3));
      p.setPen(pen(colour(text3, rest < 1 ? 1 - (1 - lit) / (1 - rest) : 0), 0.6));
      strokeRoute(p, shifted(c, -0.56, -1.6, -0.8));
      strokeRoute(p, shifted(c, 0.56, 1.6, 0.8));
    }

    const double m = motion ? std::clamp((now - model_.hoverChangedAt()) / 0.12, 0.0, 1.0) : 1.0;
    const double u = model_.previousHover() == card.id ? 1 - m : 0;
    const double v = model_.hovered() == card.id ? m : 0;
    if (u + v > 0) {
      p.setPen(pen(colour(accent, (u + v) * 0.32), 0.8));
      strokeRoute(p, c);
    }
    if (f > 0) {
      const auto flash = anim.flashes.constFind(card.id);
      p.setPen(pen(colour(flash->color, a * 0.75 * f), 1.1 * f + 0.8));
      strokeRoute(p, c);
    }
    if (!card.standby) {
      const double k = 0.5 * f + 0.16;
      for (int j = 0; j < 3; ++j) {
        double s = j / 3.0 + anim.motePhases.value(card.id, 0);
        s -= std::floor(s);
        const double t = 1 - s;
        const QPointF b = qp(c[0]) * (t * t * t) + qp(c[1]) * (3 * t * t * s) + qp(c[2]) * (3 * t * s * s) +
                          qp(c[3]) * (s * s * s);
        dots_.draw(p, b, 1.1, colour(accent, a * k * std::sin(kPi * s)));
      }
    }
  }
}

void FlightTopology::drawPackets(QPainter& p, const FlightLayout& layout)
{
  const FlightHub::Geometry& g = layout.geometry;
  const QPointF centre(g.centerX, g.centerY);
  struct Shown {
    const StarPacket* packet;
    QPointF pos;
  };
  std::vector<Shown> shown;
  StrokeBatch arcs, tails;  // the orbit arcs, then the tails, under every packet's rings and dot
  for (const StarPacket& packet : model_.animation().packets) {
    const StarNode* origin = visibleNode(packet.originId(), !packet.returning, layout.nodes);
    const StarNode* destination = visibleNode(packet.destinationId(), packet.returning, layout.nodes);
    if (!origin || !destination)
      continue;
    const double moment = packetTime(packet);
    const std::optional<KitPoint> at = packetPoint(packet, *origin, *destination, g, moment);
    if (!at)
      continue;
    shown.push_back(Shown{&packet, qp(*at)});
    const DynColor c = packetColour(packet, moment);
    if (packet.stage == 1 && !packet.timeoutAt) {
      const double angle = packet.orbitStart + (packet.orbitEnd - packet.orbitStart) *
                                                   std::pow(std::min(packet.t, 1.0), 1.9);
      if (angle != packet.orbitStart)
        appendArc(arcs.pieces(colour(c, 0.65), 1.8), p, centre, g.radius, std::min(packet.orbitStart, angle),
                  std::max(packet.orbitStart, angle));
    } else if (packet.timeoutAt) {
      const QPointF pos = shown.back().pos;
      const double angle = std::atan2(pos.y() - centre.y(), pos.x() - centre.x());
      appendArc(arcs.pieces(colour(c, packetFade(packet, moment) * 0.65), 1.8), p, centre, g.radius, angle - 0.9, angle);
    }
    const std::size_t n = packet.trail.size();
    for (std::size_t k = 1; k < n; ++k) {
      const double share = double(k) / double(n);
      tails.add(p, colour(c, share * 0.6), share * 2.3 + 0.5,
                QLineF(qp(packet.trail[k - 1].first), qp(packet.trail[k].first)));
    }
  }
  p.setBrush(Qt::NoBrush);
  arcs.draw(p);
  tails.draw(p);
  for (const Shown& s : shown) {
    const StarPacket& packet = *s.packet;
    const QPointF pos = s.pos;
    const double moment = packetTime(packet);
    const DynColor c = packetColour(packet, moment);
    const double fade = packetFade(packet, moment);
    if (packet.stage == 2 || packet.stage == 4) {
      const double radius = 2 * std::sin(18 * packet.t) + 6;
      p.setPen(pen(colour(warn, 0.65), 0.9));
      strokeCircle(p, pos, radius);
    }
    if (packet.returning) {
      p.setPen(pen(colour(c, fade * 0.7), 0.9));
      strokeCircle(p, pos, 3.6);
    }
    dots_.draw(p, pos, packet.returning ? 1.5 : 2.2, colour(text1, fade));
  }
}

namespace {

// The hub's colour by relay state, and the strength of its glow by appearance.
DynColor hubColour(FlightRelayState relay)
{
  return relay == FlightRelayState::offline        ? text3
         : relay == FlightRelayState::reconnecting ? warn
                                                   : accent;
}

} // namespace

void FlightTopology::drawHubStill(QPainter& p, const FlightLayout& layout, const std::vector<Port>& ports)
{
  const FlightHub::Geometry& g = layout.geometry;
  const bool dark = usesDarkAppearance();
  const QPointF O(g.centerX, g.centerY);
  const double r = g.radius;
  const DynColor B = hubColour(model_.relayState());
  const DynColor G = dark ? B : mix(B, text1, 0.24);
  const double k = dark ? 1 : 0.5;

  // The glow and rings change with the relay state and the appearance only; a fade composes the still layer
  // again, and their gradient is the costliest part of it.
  TopologyLayerKey key;
  key << int(appearance_) << int(model_.relayState()) << O.x() << O.y() << r;
  const QRectF glowArea(O.x() - 1.3 * r, O.y() - 1.3 * r, 2.6 * r, 2.6 * r);
  hubLayer_.draw(p, glowArea.adjusted(-2, -2, 2, 2), key.bytes(), [&](QPainter& q) {
    q.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(O, 1.3 * r);
    glow.setColorAt(0, colour(G, 0.09 * k));
    glow.setColorAt(0.32, colour(G, 0.035 * k));
    glow.setColorAt(1, colour(G, 0));
    fillInBands(q, glowArea, glow);  // transparent at its edge: the disc

    q.setBrush(Qt::NoBrush);
    q.setPen(pen(colour(B, 0.12), 0.7));
    strokeCircle(q, O, 0.7 * r);
    q.setPen(pen(colour(B, 0.22), 0.9));
    strokeCircle(q, O, 0.17 * r);
    if (model_.relayState() != FlightRelayState::reconnecting) {
      q.setPen(pen(colour(B, 0.34), 1));
      strokeCircle(q, O, r);
    }
  });

  for (const Port& port : ports) {
    const double theta = std::atan2(port.at.y() - O.y(), port.at.x() - O.x());
    const QPointF dir(std::cos(theta), std::sin(theta));
    p.setPen(pen(colour(B, 0.45 * port.alpha), 1));
    p.drawLine(O + dir * (r - 3), O + dir * (r + 6));
    dots_.draw(p, port.at, 2, colour(B, 0.8 * port.alpha));
  }
}

void FlightTopology::drawHub(QPainter& p, const FlightLayout& layout)
{
  const FlightHub::Geometry& g = layout.geometry;
  const FlightPacketEngine& anim = model_.animation();
  const FlightRelayState relay = model_.relayState();
  const double now = drawTime_;
  const bool motion = model_.motionAllowed();
  const bool dark = usesDarkAppearance();
  const QPointF O(g.centerX, g.centerY);
  const double r = g.radius;
  const DynColor B = hubColour(relay);
  const double k = dark ? 1 : 0.5;

  p.setBrush(Qt::NoBrush);
  for (const auto& ripple : anim.ripples) {
    const double e = std::clamp((now - ripple.start) / ripple.lifetime, 0.0, 1.0);
    const double radius = r * (ripple.fromFactor + (ripple.toFactor - ripple.fromFactor) * (1 - std::pow(1 - e, 3)));
    const QColor ring = colour(ripple.color, (1 - e) * (1 - e) * 0.15 * std::min(6 * e, 1.0));
    if (qAlpha(ring.rgba()) == 0)
      continue;  // faded below the least step of the screen's alpha: it would not change a pixel
    p.setPen(pen(ring, 0.8));
    strokeCircle(p, O, radius);
  }

  if (relay == FlightRelayState::searching && motion) {
    const double R = anim.time * 2 * kPi / 2.4;
    p.setPen(Qt::NoPen);
    for (int j = 0; j < 16; ++j) {
      QPainterPath wedge(O);
      wedge.connectPath(arc(O, 1.02 * r, R - 0.055 * (j + 1), R - 0.055 * j));
      wedge.closeSubpath();
      p.setBrush(colour(accent, (1 - j / 16.0) * 0.085));
      p.drawPath(wedge);
    }
    p.setBrush(Qt::NoBrush);
  }

  p.setPen(pen(colour(B, 0.38), 0.8));
  strokeDashedCircle(p, O, 0.42 * r, 2, 7, 0.42 * r * anim.rot1);

  QVarLengthArray<QLineF, 72> ticks;
  for (int j = 0; j < 72; ++j) {
    const double a = anim.rot2 + 2 * kPi * j / 72;
    const double outer = 0.7 * r + (j % 6 == 0 ? 6 : 2.5);
    const QPointF dir(std::cos(a), std::sin(a));
    ticks.append(QLineF(O + dir * 0.7 * r, O + dir * outer));
  }
  p.setPen(pen(colour(B, 0.28), 0.7));
  drawLinesInClip(p, ticks.constData(), int(ticks.size()));

  static constexpr double distances[] = {0.42, 0.56, 0.7};
  for (int j = 0; j < 11; ++j) {
    const double a = 2 * kPi * j / 11 + (j % 2 ? -0.35 : 0.25) * anim.particleTime;
    const double d = r * distances[j % 3];
    const double s = 0.7 + 0.4 * (j % 3);
    dots_.draw(p, O + QPointF(std::cos(a), std::sin(a)) * d, s, colour(B, 0.2 + 0.1 * (j % 5)));
  }

  if (relay == FlightRelayState::reconnecting) {
    const double q = motion ? 0.25 + 0.45 * std::max(1 - (std::fmod(anim.time, 1.6) / 1.6) * 2.5, 0.0) : 0.45;
    p.setPen(pen(colour(warn, q), 1.1));
    strokeDashedCircle(p, O, r, 0.34 * r, 0.18 * r, 0);
  }

  const bool offline = relay == FlightRelayState::offline;
  const double X = motion ? 1 + 0.1 * (0.5 * std::sin(2 * kPi * 0.25 * anim.time) + 0.5) : 1.05;
  const double coreRadius = 0.06 * r * X * 3.2;
  QRadialGradient core(O, coreRadius);
  core.setColorAt(0, colour(offline ? text2 : coreHighlight, offline ? 0.5 : 0.75 * k));
  core.setColorAt(0.3, colour(B, offline ? 0.2 : 0.55 * k));
  core.setColorAt(1, colour(B, 0));
  // The gradient ends transparent at the core's radius: filling its square is filling the disc, without the
  // path filler.
  fillInBands(p, QRectF(O.x() - coreRadius, O.y() - coreRadius, 2 * coreRadius, 2 * coreRadius), core);
}

QStringList FlightTopology::cardRowTexts(const StarNode& card) const
{
  const int c = int(card.children.size());
  const int rows = card.isFocused ? c : std::min(c, 2);
  QStringList texts;
  for (int k = 0; k < rows; ++k) {
    QString text = QStringLiteral("›  ") + card.children[k];
    if (!card.left && k < card.childIDs.size()) {
      if (const int writes = model_.recentWriteCount(card.childIDs[k]); writes > 0)
        text += QStringLiteral(" · 写入 ") + QString::number(writes);
    }
    texts.append(text);
  }
  return texts;
}

void FlightTopology::drawNode(QPainter& p, const StarNode& card, bool compact, const QRectF& band)
{
  const FlightPacketEngine& anim = model_.animation();
  const FlightRelayState relay = model_.relayState();
  const double now = drawTime_;
  const bool motion = model_.motionAllowed();
  const double x = card.rect.x, y = card.rect.y, w = card.rect.width, h = card.rect.height;
  const QRectF rect = qr(card.rect);
  const double opacity = model_.focusAlpha(card.id, drawTime_) * (relay == FlightRelayState::offline ? 0.45 : 1);
  const double f = flashFactor(card.id, now);
  const auto flash = anim.flashes.constFind(card.id);
  const DynColor flashColour = flash != anim.flashes.cend() ? flash->color : accent;
  const QColor edge = colour(card.isFocused ? accent : mix(border, flashColour, std::min(0.8 * f, 1.0)));
  // A flashing edge changes every frame: it is drawn over the face rather than kept in it.
  const bool stillEdge = card.isFocused || f == 0;

  // The face (fill, edge, texts) changes with its texts, hover and focus only: kept per card, and faded as one
  // piece, so dimming the other cards while the pointer moves replays their faces.
  p.save();
  p.setOpacity(opacity);
  const QRectF area = rect.adjusted(-2, -2, 2, 2);
  if (area.intersects(band)) {
    const QStringList rows = cardRowTexts(card);
    TopologyLayerKey key;
    key << int(appearance_) << x << y << w << h << int(compact) << int(card.isGroup) << int(card.isFocused)
        << int(model_.hovered() == card.id) << int(stillEdge ? edge.rgba() : 0) << card.name << card.subtitle
        << cardMetricText(card, compact) << int(card.children.size());
    for (const QString& row : rows)
      key << row;
    cardLayers_[card.id].draw(p, area, key.bytes(), [&](QPainter& q) {
      drawCardFace(q, card, compact, rows, stillEdge ? std::optional<QColor>(edge) : std::nullopt);
    });
  }

  p.setBrush(Qt::NoBrush);
  if (!stillEdge) {
    p.setPen(pen(edge, 1));
    strokeRoundedRect(p, rect, 8);
  }
  if (card.isGroup) {
    p.restore();
    return;
  }

  if (f > 0) {
    const double grow = 7 * (1 - f);
    p.setPen(pen(colour(flashColour, 0.55 * f), 1));
    strokeRoundedRect(p, rect.adjusted(-grow, -grow, grow, grow), 8);
  }

  const double yc = compact ? y + h / 2 : y + 17;
  const QPointF dotCentre(x + 14, yc);
  const double t = anim.time;
  p.setPen(Qt::NoPen);
  switch (starStatusDot(relay, card)) {
  case StarStatusDot::reconnecting:
    dots_.draw(p, dotCentre, 3, colour(warn, motion ? 0.45 + 0.55 * std::abs(std::sin(t / 0.52)) : 0.7));
    break;
  case StarStatusDot::hollow:
    p.setPen(pen(colour(text3), 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(dotCentre, 3, 3);
    break;
  case StarStatusDot::spinner: {
    const double D = motion ? 4.5 * t : 0;
    QPen spin = pen(colour(accent), 1.4);
    p.setPen(spin);
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc(dotCentre, 4, D, D + 4.2));
    break;
  }
  case StarStatusDot::online:
    dots_.draw(p, dotCentre, 3, colour(ok, motion ? 0.85 + 0.15 * std::sin(2 * kPi * t / 3) : 0.7));
    break;
  case StarStatusDot::unknown:
    dots_.draw(p, dotCentre, 3, colour(text3, 0.7));
    break;
  case StarStatusDot::standby:
    dots_.draw(p, dotCentre, 3, colour(accent2, motion ? 0.4 + 0.35 * (0.5 * std::sin(2 * kPi * t / 6) + 0.5) : 0.6));
    break;
  }
  p.setBrush(Qt::NoBrush);

  const QFont& small = monoFont(10, KitWeight::regular);
  if (const auto queued = anim.queue.constFind(card.id); queued != anim.queue.cend() && !queued->empty()) {
    const double X = card.left ? x + w + 17 : x - 17;
    p.setPen(dashedPen(colour(text3, 0.35), 0.6, 1.5, 2.5));
    p.drawEllipse(QRectF(X - 7, y + h / 2 - 5, 14, 10));
    const QColor queuedColour = colour(accent, 0.75);
    for (std::size_t i = 0; i < queued->size(); ++i) {
      const double a = 3.4 * t + 2.1 * double(i);
      dots_.draw(p, QPointF(X + 7 * std::cos(a), y + h / 2 + 5 * std::sin(a)), 1.6, queuedColour);
    }
  }
  if (const auto merged = anim.merged.constFind(card.id); merged != anim.merged.cend()) {
    const QRectF badge = card.left ? QRectF(x + w + 6, y + h / 2 - 23, 74, 14) : QRectF(x - 80, y + h / 2 - 23, 74, 14);
    drawText(p, badge, QStringLiteral("+%1 已合并").arg(merged->count), small, colour(text2));
  }
  p.restore();
}

void FlightTopology::drawCardFace(QPainter& p, const StarNode& card, bool compact, const QStringList& rows,
                                  std::optional<QColor> edge)
{
  const double x = card.rect.x, y = card.rect.y, w = card.rect.width, h = card.rect.height;
  QPainterPath shape;
  shape.addRoundedRect(qr(card.rect), 8, 8);
  p.fillPath(shape, colour(model_.hovered() == card.id ? bg3 : bg2));
  if (edge) {
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(*edge, 1));
    p.drawPath(shape);
  }
  if (card.isGroup) {
    drawText(p, QRectF(x + 10, y + h / 2 - 8, w - 20, 17), card.name, systemFont(11.5, KitWeight::medium),
             colour(text2));
    return;
  }

  const double yc = compact ? y + h / 2 : y + 17;
  const QString metric = cardMetricText(card, compact);
  const QFont& small = monoFont(10, KitWeight::regular);
  const double l = metric.isEmpty() ? 0 : QFontMetricsF(small).horizontalAdvance(metric);
  double nameWidth = w - 35;
  if (compact && !metric.isEmpty()) {
    drawText(p, QRectF(x + w - l - 10, yc - 7, l + 1, 16), metric, small, colour(text3));
    nameWidth = w - 25 - 10 - (l + 7);
  }
  drawText(p, QRectF(x + 25, yc - 8, std::max(nameWidth, 0.0), 17), card.name, systemFont(12.5, KitWeight::medium),
           colour(text1), Qt::AlignLeft, Qt::ElideMiddle);
  if (compact)
    return;

  drawText(p, QRectF(x + 10, y + 26, std::max(w - 20 - l - 4, 0.0), 15), card.subtitle, small, colour(text3));
  drawText(p, QRectF(x + w - l - 10, y + 26, l + 1, 15), metric, small, colour(text3), Qt::AlignLeft, Qt::ElideNone);
  const int c = int(card.children.size());
  if (c > 0) {
    p.setPen(pen(colour(border), 1));
    p.drawLine(QPointF(x + 10, y + 45.5), QPointF(x + w - 10, y + 45.5));
  }
  const double pitch = card.isFocused ? 22 : 17;
  const QFont rowFont = systemFont(11, KitWeight::regular);
  for (int k = 0; k < int(rows.size()); ++k)
    drawText(p, QRectF(x + 14, y + 48 + pitch * k, w - 24, 18), rows[k], rowFont, colour(text2));
  if (!card.isFocused && c > 2)
    drawText(p, QRectF(x + 25, y + 82, w - 34, 14), QStringLiteral("+%1 更多").arg(c - 2), small, colour(text3));
}

void FlightTopology::drawCaption(QPainter& p, const QString& slot, const QRectF& rect, const QString& text,
                                 const QFont& font, const QColor& colour, Qt::Alignment align)
{
  const QRectF area = rect.adjusted(-4, -4, 4, 4);
  if (!reaches(area))
    return;
  // Captions change a few times a second at most; laying out text is the costly part of drawing them. Their
  // fonts are the view's made-once fonts, so a font's address names it.
  TopologyLayerKey key;
  key << text << double(quintptr(&font)) << int(colour.rgba()) << rect.x() << rect.y() << rect.width()
      << rect.height() << int(align);
  captionLayers_[slot].draw(p, area, key.bytes(), [&](QPainter& q) { drawText(q, rect, text, font, colour, align); });
}

void FlightTopology::drawLabels(QPainter& p, const FlightLayout& layout)
{
  const FlightHub::Geometry& g = layout.geometry;
  const FlightPacketEngine& anim = model_.animation();
  const FlightRelayState relay = model_.relayState();
  const double now = drawTime_;
  const double cx = g.centerX, cy = g.centerY, r = g.radius;
  const QFont& small = monoFont(10, KitWeight::regular);
  const auto centred = Qt::AlignHCenter;

  const std::vector<StarNode> all = model_.nodes();
  if (const auto heading = clientHeading(all))
    drawCaption(p, QStringLiteral("clients"), QRectF(g.leftX - layout.left.width / 2, 17, layout.left.width, 17),
                *heading, withSpacing(small, 0.6), colour(text3), centred);
  if (const auto heading = machineHeading(all))
    drawCaption(p, QStringLiteral("machines"), QRectF(g.rightX - layout.right.width / 2, 17, layout.right.width, 17),
                *heading, withSpacing(small, 1.2), colour(text3), centred);

  const QString cursor = blinkCursor(anim.time, model_.motionAllowed());
  const QFont& statusFont = withSpacing(monoFont(10.5, KitWeight::medium), 1.6);
  if (layout.nodes.empty() && (relay == FlightRelayState::idle || relay == FlightRelayState::searching)) {
    const bool searching = relay == FlightRelayState::searching;
    const FlightEmptyState texts = emptyStateTexts(searching, cursor);
    drawCaption(p, QStringLiteral("title"), QRectF(cx - 180, cy + r + 24, 360, 20), texts.title,
                systemFont(15, KitWeight::medium), colour(text1), centred);
    drawCaption(p, QStringLiteral("status"), QRectF(cx - 180, cy + r + 48, 360, 16), texts.status, statusFont,
                colour(searching ? accent : text2), centred);
    drawCaption(p, QStringLiteral("hint"), QRectF(cx - 220, cy + r + FlightHub::emptyCaptionDepth - 18, 440, 18), texts.hint,
                systemFont(12, KitWeight::regular), colour(text3), centred);
  } else {
    const FlightStatusLines lines = statusLines(relay, cursor, double(anim.eventTimes.size()) / 5,
                                                model_.activeCallCount());
    hubCaptionsDrawn_.clear();
    // Kept between the card columns where a card stands beside a line (a narrow window, the feed on the right).
    const auto hubCaption = [&](const QString& slot, double top, double height, const QString& text, const QFont& font,
                                const QColor& textColour) {
      const double room = hubCaptionRoom(cx, 280, top, top + height, layout.nodes, g.top, g.bottom);
      const QFontMetricsF metrics(font, p.device());
      const auto measure = [&metrics](const QString& line) { return metrics.horizontalAdvance(line); };
      const QString shown = metrics.elidedText(hubCaptionFitted(text, room, measure), Qt::ElideRight, room);
      drawCaption(p, slot, QRectF(cx - room / 2, top, room, height), shown, font, textColour, centred);
      const double inked = std::min(measure(shown), room);
      hubCaptionsDrawn_.push_back({shown, QRectF(cx - inked / 2, top, inked, height)});
    };
    hubCaption(QStringLiteral("status"), cy + r + 23, 16, lines.status, statusFont,
               colour(relay == FlightRelayState::reconnecting ? warn : text2));
    hubCaption(QStringLiteral("detail"), cy + r + FlightHub::captionDepth - 17, 17, lines.detail,
               systemFont(11.5, KitWeight::regular), colour(text3));
  }

  const std::size_t first = anim.notes.size() > 3 ? anim.notes.size() - 3 : 0;
  for (std::size_t i = first; i < anim.notes.size(); ++i) {
    const auto& note = anim.notes[i];
    const QRectF line(cx - 180, cy - r - 34 - 18 * double(i - first), 360, 17);
    if (reaches(line.adjusted(-4, -4, 4, 4)))
      drawText(p, line, note.label, systemFont(12, KitWeight::medium),
               colour(note.color, noteAlpha(ageAt(note.time, now))), centred);
  }

  for (const FlightHub::LaneLayout* lane : {&layout.left, &layout.right}) {
    if (lane->maximumScroll <= 0)
      continue;
    const double x = lane == &layout.left ? g.leftX : g.rightX;
    const QRectF fade(x - lane->width / 2 - 4, g.bottom - 30, lane->width + 8, 48);
    if (reaches(fade)) {
      QLinearGradient gradient(fade.topLeft(), fade.bottomLeft());
      gradient.setColorAt(0, colour(bg0, 0));
      gradient.setColorAt(1, colour(bg0, 0.95));
      fillInBands(p, fade, gradient);
    }
    if (lane->hidden >= 1) {
      const double y = model_.sandboxPreview() ? g.bottom + 2 : height() - 16;
      drawCaption(p, x < g.centerX ? QStringLiteral("more-left") : QStringLiteral("more-right"),
                  QRectF(x - lane->width / 2, y, lane->width, 15), moreCardsText(lane->hidden), small, colour(text3),
                  centred);
    }
  }
}
