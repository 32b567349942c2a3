#include "kit/PaintProbe.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace {

constexpr int kTile = 16;  // device pixels

std::uint64_t bitsOf(double v)
{
    return std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v);  // one zero
}

void add(Fingerprint& f, const QTransform& t)
{
    f << t.m11() << t.m12() << t.m13() << t.m21() << t.m22() << t.m23() << t.m31() << t.m32() << t.m33();
}

void add(Fingerprint& f, const QColor& c)
{
    f << std::uint64_t(c.rgba64());
}

void add(Fingerprint& f, const QBrush& brush)
{
    f << int(brush.style());
    switch (brush.style()) {
    case Qt::NoBrush:
        return;
    case Qt::LinearGradientPattern:
    case Qt::RadialGradientPattern:
    case Qt::ConicalGradientPattern: {
        const QGradient& g = *brush.gradient();
        f << int(g.type()) << int(g.spread()) << int(g.coordinateMode()) << int(g.interpolationMode());
        for (const QGradientStop& stop : g.stops()) {
            f << stop.first;
            add(f, stop.second);
        }
        if (g.type() == QGradient::LinearGradient) {
            const auto& l = static_cast<const QLinearGradient&>(g);
            f << l.start().x() << l.start().y() << l.finalStop().x() << l.finalStop().y();
        } else if (g.type() == QGradient::RadialGradient) {
            const auto& r = static_cast<const QRadialGradient&>(g);
            f << r.center().x() << r.center().y() << r.centerRadius() << r.focalPoint().x() << r.focalPoint().y()
              << r.focalRadius();
        } else if (g.type() == QGradient::ConicalGradient) {
            const auto& c = static_cast<const QConicalGradient&>(g);
            f << c.center().x() << c.center().y() << c.angle();
        }
        break;
    }
    case Qt::TexturePattern:
        f << std::uint64_t(brush.textureImage().isNull() ? brush.texture().cacheKey() : brush.textureImage().cacheKey());
        break;
    default:
        add(f, brush.color());
        break;
    }
    add(f, brush.transform());
}

void add(Fingerprint& f, const QPen& pen)
{
    f << int(pen.style()) << pen.widthF() << int(pen.capStyle()) << int(pen.joinStyle()) << pen.miterLimit()
      << int(pen.isCosmetic());
    if (pen.style() == Qt::CustomDashLine || pen.style() > Qt::SolidLine) {
        for (double dash : pen.dashPattern())
            f << dash;
        f << pen.dashOffset();
    }
    add(f, pen.brush());
}

void add(Fingerprint& f, const QPainterPath& path)
{
    f << int(path.fillRule()) << path.elementCount();
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        f << int(e.type) << e.x << e.y;
    }
}

// The smallest box holding the points (a QRectF union would drop boxes without area).
QRectF boxAround(const QPointF* points, std::size_t count)
{
    if (count == 0)
        return {};
    double left = points[0].x(), top = points[0].y(), right = left, bottom = top;
    for (std::size_t i = 1; i < count; ++i) {
        left = std::min(left, points[i].x());
        top = std::min(top, points[i].y());
        right = std::max(right, points[i].x());
        bottom = std::max(bottom, points[i].y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF boxAround(std::initializer_list<QPointF> points)
{
    return boxAround(points.begin(), points.size());
}

// Opacity reaches the pixels in 1/256 steps; both roundings count, so a step either way is seen.
void addOpacity(Fingerprint& f, double opacity)
{
    f << int(std::floor(opacity * 256)) << int(std::lround(opacity * 256));
}

} // namespace

Fingerprint& Fingerprint::operator<<(double v)
{
    return *this << bitsOf(v);
}

Fingerprint& Fingerprint::operator<<(QStringView text)
{
    *this << int(text.size());
    for (QChar c : text)
        *this << std::uint64_t(c.unicode());
    return *this;
}

Fingerprint& Fingerprint::operator<<(QByteArrayView bytes)
{
    *this << std::uint64_t(bytes.size());
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, bytes.data() + i, 8);
        *this << chunk;
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, bytes.data() + i, std::size_t(bytes.size() - i));
    return *this << rest;
}

// Records calls instead of drawing them; see PaintProbe.
class PaintProbeEngine : public QPaintEngine {
public:
    PaintProbeEngine()
        : QPaintEngine(AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& s) override
    {
        // Each piece of state keeps its own fingerprint; the state's is made again at the next call.
        const DirtyFlags dirty = s.state();
        if (dirty & DirtyPen) {
            pen = s.pen();
            Fingerprint f;
            add(f, pen);
            penPrint = f.result();
        }
        if (dirty & DirtyBrush) {
            const QBrush brush = s.brush();
            noBrush = brush.style() == Qt::NoBrush;
            Fingerprint f;
            add(f, brush);
            brushPrint = f.result();
        }
        if (dirty & DirtyBrushOrigin)
            brushOrigin = s.brushOrigin();
        if (dirty & DirtyTransform) {
            transform = s.transform();
            Fingerprint f;
            add(f, transform);
            transformPrint = f.result();
        }
        if (dirty & DirtyOpacity)
            opacity = s.opacity();
        if (dirty & DirtyCompositionMode)
            composition = s.compositionMode();
        if (dirty & DirtyHints)
            hints = s.renderHints();
        if (dirty & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) {
            Fingerprint clip;
            clip << int(s.isClipEnabled()) << int(s.clipOperation());
            if (dirty & DirtyClipRegion) {
                for (const QRect& r : s.clipRegion())
                    clip << r.x() << r.y() << r.width() << r.height();
            }
            if (dirty & DirtyClipPath)
                add(clip, s.clipPath());
            // A clip replaces the one before or narrows it; the fingerprint follows the chain.
            const bool replaces = s.clipOperation() == Qt::NoClip || s.clipOperation() == Qt::ReplaceClip;
            clipPrint = replaces ? clip.result() : (Fingerprint() << clipPrint << clip.result()).result();
        }
        stateChanged = true;
        if (dirty & (DirtyPen | DirtyTransform)) {
            const double scale = std::sqrt(std::abs(transform.determinant()));
            if (pen.style() == Qt::NoPen) {
                margin = 1.5;  // an antialiased fill reaches into the next pixel
            } else {
                const double width =
                    pen.isCosmetic() || pen.widthF() == 0 ? std::max(pen.widthF(), 1.0) : pen.widthF() * scale;
                const double reach = std::max(pen.joinStyle() == Qt::MiterJoin ? pen.miterLimit() : 1.0,
                                              pen.capStyle() == Qt::SquareCap ? 1.5 : 1.0);
                margin = width / 2 * reach + 2;
            }
        }
    }

    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            Fingerprint f = start(1);
            f << rects[i].x() << rects[i].y() << rects[i].width() << rects[i].height();
            finish(f, {outline(transform.mapRect(rects[i]))});
        }
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawLines(const QLineF* lines, int count) override
    {
        // One call for the lot (a ring of ticks, a batch of tail pieces), with a box for each few lines that follow
        // each other: the pieces of a stroke lie next to one another.
        constexpr int kLinesPerBox = 8;
        Fingerprint f = start(2);
        f << count;
        std::vector<QRect> boxes;
        boxes.reserve(std::size_t((count + kLinesPerBox - 1) / kLinesPerBox));
        for (int i = 0; i < count; i += kLinesPerBox) {
            const int end = std::min(count, i + kLinesPerBox);
            std::vector<QPointF> ends;
            ends.reserve(std::size_t(2 * (end - i)));
            for (int k = i; k < end; ++k) {
                f << lines[k].x1() << lines[k].y1() << lines[k].x2() << lines[k].y2();
                ends.push_back(transform.map(lines[k].p1()));
                ends.push_back(transform.map(lines[k].p2()));
            }
            boxes.push_back(outline(boxAround(ends.data(), ends.size())));
        }
        finish(f, boxes);
    }
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
    void drawEllipse(const QRectF& r) override
    {
        Fingerprint f = start(3);
        f << r.x() << r.y() << r.width() << r.height();
        if (!noBrush) {
            finish(f, {outline(transform.mapRect(r))});
            return;
        }
        // An outline only touches pixels along the ring: its arcs in pieces of about 48 device pixels, each with
        // its box (the chord's, grown by how far the arc bulges beyond it).
        const QRectF d = transform.mapRect(r);
        const QPointF c = d.center();
        const double rx = d.width() / 2, ry = d.height() / 2;
        const int pieces = std::clamp(int(std::ceil(2 * M_PI * std::max(rx, ry) / 48)), 4, 128);
        const double step = 2 * M_PI / pieces;
        const double bulge = std::max(rx, ry) * (1 - std::cos(step / 2)) + 1;
        std::vector<QRect> boxes;
        boxes.reserve(std::size_t(pieces));
        QPointF from(c.x() + rx, c.y());
        for (int k = 1; k <= pieces; ++k) {
            const QPointF to(c.x() + rx * std::cos(step * k), c.y() + ry * std::sin(step * k));
            boxes.push_back(outline(boxAround({from, to}).adjusted(-bulge, -bulge, bulge, bulge)));
            from = to;
        }
        finish(f, boxes);
    }
    void drawPath(const QPainterPath& path) override
    {
        Fingerprint f = start(4);
        add(f, path);
        finish(f, {outline(transform.mapRect(path.controlPointRect()))});
    }
    void drawPoints(const QPointF* points, int count) override
    {
        for (int i = 0; i < count; ++i) {
            Fingerprint f = start(5);
            f << points[i].x() << points[i].y();
            finish(f, {outline(boxAround({transform.map(points[i])}))});
        }
    }
    void drawPoints(const QPoint* points, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QPointF p(points[i]);
            drawPoints(&p, 1);
        }
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        Fingerprint f = start(6);
        f << int(mode) << count;
        std::vector<QPointF> mapped;
        mapped.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            f << points[i].x() << points[i].y();
            mapped.push_back(transform.map(points[i]));
        }
        finish(f, {outline(boxAround(mapped.data(), mapped.size()))});
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        std::vector<QPointF> converted(points, points + count);
        drawPolygon(converted.data(), count, mode);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override
    {
        Fingerprint f = start(7);
        f << std::uint64_t(pixmap.cacheKey()) << r.x() << r.y() << r.width() << r.height() << source.x() << source.y()
          << source.width() << source.height();
        finish(f, {outline(transform.mapRect(r), 1.5)});
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags flags) override
    {
        Fingerprint f = start(8);
        f << std::uint64_t(image.cacheKey()) << r.x() << r.y() << r.width() << r.height() << source.x() << source.y()
          << source.width() << source.height() << int(flags);
        finish(f, {outline(transform.mapRect(r), 1.5)});
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& offset) override
    {
        Fingerprint f = start(9);
        f << std::uint64_t(pixmap.cacheKey()) << r.x() << r.y() << r.width() << r.height() << offset.x() << offset.y();
        finish(f, {outline(transform.mapRect(r), 1.5)});
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        Fingerprint f = start(10);
        const QFont font = item.font();
        f << item.text() << font.toString() << font.letterSpacing() << int(font.letterSpacingType())
          << font.wordSpacing() << int(item.renderFlags()) << p.x() << p.y();
        // Glyphs may reach a little beyond their advance and above the ascent.
        const double pad = 2 + 0.3 * item.ascent();
        const QRectF box(p.x() - pad, p.y() - item.ascent() - pad, item.width() + 2 * pad,
                         item.ascent() + item.descent() + 2 * pad);
        finish(f, {outline(transform.mapRect(box))});
    }

    // The record being made.
    PaintProbe::Record record;

    void beginPart(std::uint64_t name)
    {
        // A part of a record given back keeps its storage: a frame then allocates little.
        if (record.parts.size() < spare.size()) {
            PaintProbe::Part& reused = spare[record.parts.size()];
            reused.name = name;
            reused.calls.clear();
            reused.rects.clear();
            record.parts.push_back(std::move(reused));
        } else {
            record.parts.push_back(PaintProbe::Part{name, {}, {}});
        }
    }

    // Parts of a record given back, to reuse.
    std::vector<PaintProbe::Part> spare;

    // A call made without the painter's help (a layer's replay): its state comes from the painter's getters.
    void addCall(const QPainter& painter, std::uint64_t print, const QRect& rect)
    {
        Fingerprint f;
        f << std::uint64_t(11) << print << int(painter.compositionMode()) << int(painter.hasClipping());
        addOpacity(f, painter.opacity());
        add(f, painter.deviceTransform());
        finish(f, {rect});
    }

private:
    Fingerprint start(int kind)
    {
        if (stateChanged) {
            Fingerprint f;
            f << penPrint << brushPrint << brushOrigin.x() << brushOrigin.y() << transformPrint;
            addOpacity(f, opacity);
            f << int(composition) << int(hints) << clipPrint;
            statePrint = f.result();
            stateChanged = false;
        }
        Fingerprint f;
        f << std::uint64_t(kind) << statePrint;
        return f;
    }

    // A device box grown by what the pen and antialiasing add, on whole pixels.
    QRect outline(const QRectF& box, double extra = -1) const
    {
        const double m = extra < 0 ? margin : extra;
        return box.adjusted(-m, -m, m, m).toAlignedRect();
    }

    void finish(const Fingerprint& f, std::initializer_list<QRect> rects) { finish(f, rects.begin(), rects.size()); }
    void finish(const Fingerprint& f, const std::vector<QRect>& rects) { finish(f, rects.data(), rects.size()); }
    void finish(const Fingerprint& f, const QRect* rects, std::size_t count)
    {
        if (record.parts.empty())
            beginPart(0);
        PaintProbe::Part& part = record.parts.back();
        part.calls.push_back(PaintProbe::Call{f.result(), std::uint32_t(part.rects.size()), std::uint32_t(count)});
        part.rects.insert(part.rects.end(), rects, rects + count);
    }

    QPen pen;
    bool noBrush = true;
    QPointF brushOrigin;
    QTransform transform;
    std::uint64_t penPrint = 0;
    std::uint64_t brushPrint = 0;
    std::uint64_t transformPrint = 0;
    bool stateChanged = true;
    double opacity = 1;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    QPainter::RenderHints hints;
    std::uint64_t clipPrint = 0;
    std::uint64_t statePrint = 0;
    double margin = 2;
};

PaintProbe::PaintProbe(const QWidget& view)
    : size(view.size())
    , ratio(view.devicePixelRatioF())
    , dpiX(view.logicalDpiX())
    , dpiY(view.logicalDpiY())
    , physicalDpiX(view.physicalDpiX())
    , physicalDpiY(view.physicalDpiY())
    , depth(view.depth())
    , engine(std::make_unique<PaintProbeEngine>())
{
    engine->record.deviceSize = (QSizeF(size) * ratio).toSize();
    engine->record.pixelRatio = ratio;
}

PaintProbe::~PaintProbe() = default;

QPaintEngine* PaintProbe::paintEngine() const
{
    return engine.get();
}

int PaintProbe::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmWidth:
        return size.width();
    case PdmHeight:
        return size.height();
    case PdmWidthMM:
        return int(size.width() * 25.4 / std::max(dpiX, 1));
    case PdmHeightMM:
        return int(size.height() * 25.4 / std::max(dpiY, 1));
    case PdmNumColors:
        return 0;
    case PdmDepth:
        return depth;
    case PdmDpiX:
        return dpiX;
    case PdmDpiY:
        return dpiY;
    case PdmPhysicalDpiX:
        return physicalDpiX;
    case PdmPhysicalDpiY:
        return physicalDpiY;
    case PdmDevicePixelRatio:
        return int(std::ceil(ratio));
    case PdmDevicePixelRatioScaled:
        return int(ratio * devicePixelRatioFScale());
    }
    return 0;
}

void PaintProbe::recycle(Record&& old)
{
    engine->spare = std::move(old.parts);
}

bool PaintProbe::standsFor(const QWidget& view) const
{
    return view.size() == size && view.devicePixelRatioF() == ratio;
}

PaintProbe::Record PaintProbe::take()
{
    Record taken = std::move(engine->record);
    engine->record = Record{taken.deviceSize, taken.pixelRatio, {}};
    return taken;
}

bool PaintProbe::isProbe(const QPainter& painter)
{
    QPaintEngine* e = painter.paintEngine();
    return e && e->type() == QPaintEngine::User && dynamic_cast<PaintProbeEngine*>(e);
}

void PaintProbe::beginPart(QPainter& painter, QStringView kind, QStringView id)
{
    if (!isProbe(painter))
        return;
    static_cast<PaintProbeEngine*>(painter.paintEngine())->beginPart(partName(kind, id));
}

std::uint64_t PaintProbe::partName(QStringView kind, QStringView id)
{
    return (Fingerprint() << kind << id).result();
}

std::unordered_map<std::uint64_t, QRect> PaintProbe::partBounds(const Record& record)
{
    std::unordered_map<std::uint64_t, QRect> bounds;
    for (const Part& part : record.parts) {
        QRect& box = bounds[part.name];
        for (const QRect& r : part.rects)
            box |= r;
    }
    return bounds;
}

std::vector<QRect> PaintProbe::coveringRects(const std::vector<QRect>& pieces, int most)
{
    // The pair whose joined rectangle adds the least area is joined while two overlap, while joining adds less
    // than another painting pass costs, or while there are more than `most`.
    constexpr qint64 kPassCost = 128 * 128;  // what a pass over the picture's parts costs, in painted points
    std::vector<QRect> rects = pieces;
    const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    while (rects.size() > 1) {
        bool found = false, overlap = false;
        qint64 best = 0;
        std::size_t bi = 0, bj = 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const bool meets = rects[i].intersects(rects[j]);
                const qint64 waste = area(rects[i] | rects[j]) - area(rects[i]) - area(rects[j]);
                // An overlapping pair goes first; among the pairs of that kind, the one that adds the least.
                if ((meets && !overlap) || ((meets || !overlap) && (!found || waste < best))) {
                    found = true;
                    overlap = overlap || meets;
                    best = waste;
                    bi = i;
                    bj = j;
                }
            }
        }
        if (!overlap && best > kPassCost && int(rects.size()) <= most)
            break;
        rects[bi] |= rects[bj];
        rects.erase(rects.begin() + std::ptrdiff_t(bj));
    }
    return rects;
}

void PaintProbe::addCall(QPainter& painter, std::uint64_t print, const QRect& deviceRect)
{
    if (!isProbe(painter))
        return;
    static_cast<PaintProbeEngine*>(painter.paintEngine())->addCall(painter, print, deviceRect);
}

std::vector<QRect> PaintProbe::difference(const Record& before, const Record& after)
{
    const QSize device = after.deviceSize;
    const double ratio = after.pixelRatio > 0 ? after.pixelRatio : 1;
    const QRect whole(0, 0, int(std::ceil(device.width() / ratio)), int(std::ceil(device.height() / ratio)));
    if (before.isEmpty() || before.deviceSize != device || before.pixelRatio != after.pixelRatio)
        return {whole};

    const int columns = (device.width() + kTile - 1) / kTile, rows = (device.height() + kTile - 1) / kTile;
    static thread_local std::vector<std::uint8_t> tiles;
    tiles.assign(std::size_t(columns) * std::size_t(rows), 0);
    const QRect bounds(QPoint(0, 0), device);
    const auto mark = [&](const QRect& r) {
        const QRect clipped = r & bounds;
        if (clipped.isEmpty())
            return;
        for (int y = clipped.top() / kTile; y <= clipped.bottom() / kTile; ++y)
            std::fill_n(tiles.begin() + std::ptrdiff_t(y) * columns + clipped.left() / kTile,
                        clipped.right() / kTile - clipped.left() / kTile + 1, std::uint8_t(1));
    };
    const auto markCall = [&](const Part& part, const Call& call) {
        for (std::uint32_t i = 0; i < call.rectCount; ++i)
            mark(part.rects[call.firstRect + i]);
    };
    const auto markPart = [&](const Part& part) {
        for (const Call& call : part.calls)
            markCall(part, call);
    };

    // Parts are matched by name and by how many parts of that name came before; a picture whose parts keep
    // their order (the common case) needs no table for that.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> earlier;
    std::unordered_map<std::uint64_t, std::size_t> seen;
    bool sameOrder = true;
    const auto counterpart = [&](std::size_t i) -> std::optional<std::size_t> {
        const std::uint64_t name = after.parts[i].name;
        if (sameOrder && i < before.parts.size() && before.parts[i].name == name)
            return i;
        if (sameOrder) {
            // From here on parts are looked up by name: count the occurrences up to here as matched.
            sameOrder = false;
            for (std::size_t j = 0; j < before.parts.size(); ++j)
                earlier[before.parts[j].name].push_back(j);
            for (std::size_t k = 0; k < i; ++k)
                ++seen[after.parts[k].name];
        }
        const std::size_t occurrence = seen[name]++;
        const auto found = earlier.find(name);
        if (found == earlier.end() || occurrence >= found->second.size())
            return std::nullopt;
        return found->second[occurrence];
    };
    std::vector<bool> matched(before.parts.size(), false);
    std::size_t lastMatched = 0;
    for (std::size_t i = 0; i < after.parts.size(); ++i) {
        const Part& now = after.parts[i];
        const std::optional<std::size_t> j = counterpart(i);
        if (!j) {
            markPart(now);
            continue;
        }
        matched[*j] = true;
        const Part& old = before.parts[*j];
        // A part that moved before another one it was after may now cover it, or be covered: all of it.
        const bool moved = *j < lastMatched;
        lastMatched = std::max(lastMatched, *j);
        if (moved || old.calls.size() != now.calls.size()) {
            markPart(old);
            markPart(now);
            continue;
        }
        for (std::size_t k = 0; k < now.calls.size(); ++k) {
            const Call& a = old.calls[k];
            const Call& b = now.calls[k];
            bool same = a.print == b.print && a.rectCount == b.rectCount;
            for (std::uint32_t r = 0; same && r < a.rectCount; ++r)
                same = old.rects[a.firstRect + r] == now.rects[b.firstRect + r];
            if (!same) {
                markCall(old, a);
                markCall(now, b);
            }
        }
    }
    for (std::size_t j = 0; j < before.parts.size(); ++j) {
        if (!matched[j])
            markPart(before.parts[j]);
    }

    // Marked tiles that touch (corners too) form one area, covered by its bounding rectangle: a ring of tiles
    // round the hub, a card's dot and the motes beside it.
    std::vector<QRect> changed;
    std::vector<int> stack;
    for (int start = 0; start < columns * rows; ++start) {
        if (tiles[std::size_t(start)] != 1)
            continue;
        tiles[std::size_t(start)] = 2;
        stack.assign(1, start);
        int left = columns, top = rows, right = -1, bottom = -1;
        while (!stack.empty()) {
            const int tile = stack.back();
            stack.pop_back();
            const int x = tile % columns, y = tile / columns;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= columns || ny >= rows)
                        continue;
                    std::uint8_t& next = tiles[std::size_t(ny) * std::size_t(columns) + std::size_t(nx)];
                    if (next == 1) {
                        next = 2;
                        stack.push_back(ny * columns + nx);
                    }
                }
            }
        }
        const QRect d = QRect(left * kTile, top * kTile, (right - left + 1) * kTile, (bottom - top + 1) * kTile) & bounds;
        changed.emplace_back(QPoint(int(std::floor(d.left() / ratio)), int(std::floor(d.top() / ratio))),
                             QPoint(int(std::ceil((d.right() + 1) / ratio)) - 1, int(std::ceil((d.bottom() + 1) / ratio)) - 1));
    }
    return changed;
}
