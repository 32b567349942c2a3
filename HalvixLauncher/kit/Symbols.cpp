#include "kit/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <functional>
#include <map>

namespace {

// The points joined by straight lines, and the last back to the first when `closed`.
QPainterPath polygonPath(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    if (closed)
        path.closeSubpath();
    return path;
}

// Builds a symbol as one fill: strokes are turned into outlines and united, cut-outs are subtracted, so
// overlapping parts never darken a translucent tint twice.
class SymbolBuilder {
public:
    explicit SymbolBuilder(double strokeWidth)
        : width(strokeWidth)
    {
    }

    void stroke(const QPainterPath& path, double scale = 1.0, Qt::PenStyle style = Qt::SolidLine)
    {
        QPainterPathStroker stroker;
        stroker.setWidth(width * scale);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setDashPattern(style);
        add(stroker.createStroke(path));
    }
    void line(QPointF a, QPointF b, double scale = 1.0)
    {
        QPainterPath path(a);
        path.lineTo(b);
        stroke(path, scale);
    }
    void polyline(std::initializer_list<QPointF> points, double scale = 1.0, bool closed = false)
    {
        stroke(polygonPath(points, closed), scale);
    }
    void circle(QPointF centre, double radius, double scale = 1.0)
    {
        QPainterPath path;
        path.addEllipse(centre, radius, radius);
        stroke(path, scale);
    }
    void roundedRect(const QRectF& rect, double radius)
    {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        stroke(path);
    }
    void fill(const QPainterPath& path) { add(path); }
    void dot(QPointF centre, double radius)
    {
        QPainterPath path;
        path.addEllipse(centre, radius, radius);
        add(path);
    }
    void cut(const QPainterPath& path) { result = result.subtracted(path); }
    void cutCircle(QPointF centre, double radius)
    {
        QPainterPath path;
        path.addEllipse(centre, radius, radius);
        cut(path);
    }

    double width;
    QPainterPath result;

private:
    void add(const QPainterPath& path)
    {
        QPainterPath part = path;
        part.setFillRule(Qt::WindingFill);
        result = result.isEmpty() ? part.simplified() : result.united(part);
    }
};

using Drawer = std::function<void(SymbolBuilder&)>;

QPainterPath arcPath(QPointF centre, double radius, double startDegrees, double sweepDegrees)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.arcMoveTo(box, startDegrees);
    path.arcTo(box, startDegrees, sweepDegrees);
    return path;
}

QPointF onCircle(QPointF centre, double radius, double degrees)
{
    const double radians = degrees * M_PI / 180;
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}

// A filled arrow head with its tip at `tip`, pointing along `degrees` (counter-clockwise from +x, y up).
QPainterPath arrowHead(QPointF tip, double degrees, double length, double halfWidth)
{
    const double radians = degrees * M_PI / 180;
    const QPointF forward(std::cos(radians), -std::sin(radians));
    const QPointF side(-forward.y(), forward.x());
    const QPointF base = tip - forward * length;
    return polygonPath({tip, base + side * halfWidth, base - side * halfWidth}, true);
}

constexpr QPointF centre{12, 12};
constexpr double ring = 9.5;

const std::map<QString, Drawer>& catalog()
{
    static const std::map<QString, Drawer> symbols = {
        {"desktopcomputer",
         [](SymbolBuilder& b) {
             b.roundedRect({2.5, 3.5, 19, 13}, 2);
             b.polyline({{9.8, 16.5}, {9.3, 20.5}});
             b.polyline({{14.2, 16.5}, {14.7, 20.5}});
             b.line({7.5, 20.5}, {16.5, 20.5});
         }},
        {"laptopcomputer",
         [](SymbolBuilder& b) {
             b.roundedRect({4.5, 5, 15, 11}, 1.5);
             b.polyline({{1.8, 18.2}, {2.6, 19.5}, {21.4, 19.5}, {22.2, 18.2}});
         }},
        {"puzzlepiece.extension",
         [](SymbolBuilder& b) {
             QPainterPath body;
             body.addRoundedRect(QRectF(3.5, 8.5, 13, 12.5), 1.5, 1.5);
             QPainterPath top;
             top.addEllipse(QPointF(10, 7), 2.7, 2.7);
             QPainterPath right;
             right.addEllipse(QPointF(18.3, 14.75), 2.7, 2.7);
             b.stroke(body.united(top).united(right).simplified());
         }},
        {"powerplug",
         [](SymbolBuilder& b) {
             QPainterPath body;
             body.moveTo(6.5, 9);
             body.lineTo(17.5, 9);
             body.lineTo(17.5, 12.5);
             body.cubicTo(17.5, 15, 15, 16.5, 12, 16.5);
             body.cubicTo(9, 16.5, 6.5, 15, 6.5, 12.5);
             body.closeSubpath();
             b.stroke(body);
             b.line({9.5, 4}, {9.5, 9});
             b.line({14.5, 4}, {14.5, 9});
             b.line({12, 16.5}, {12, 21});
         }},
        {"clock.arrow.circlepath",
         [](SymbolBuilder& b) {
             b.stroke(arcPath(centre, 8.5, 160, -300));
             b.fill(arrowHead(onCircle(centre, 8.5, 160) + QPointF(-0.2, 3.2), -100, 3.6, 3));
             b.polyline({{12, 7.5}, {12, 12}, {15, 14}});
         }},
        {"gearshape",
         [](SymbolBuilder& b) {
             QPainterPath gear;
             const int teeth = 8;
             for (int i = 0; i < teeth; ++i) {
                 const double a = i * 360.0 / teeth;
                 const QPointF points[] = {onCircle(centre, 7, a - 14), onCircle(centre, 9.7, a - 9),
                                           onCircle(centre, 9.7, a + 9), onCircle(centre, 7, a + 14)};
                 for (int k = 0; k < 4; ++k) {
                     if (i == 0 && k == 0)
                         gear.moveTo(points[k]);
                     else
                         gear.lineTo(points[k]);
                 }
             }
             gear.closeSubpath();
             b.stroke(gear);
             b.circle(centre, 3);
         }},
        {"sidebar.left",
         [](SymbolBuilder& b) {
             b.roundedRect({2.5, 4.5, 19, 15}, 2.5);
             b.line({9, 4.5}, {9, 19.5});
             b.line({4.8, 8}, {6.8, 8}, 0.9);
             b.line({4.8, 10.5}, {6.8, 10.5}, 0.9);
             b.line({4.8, 13}, {6.8, 13}, 0.9);
         }},
        {"questionmark.circle",
         [](SymbolBuilder& b) {
             b.circle(centre, ring);
             QPainterPath mark = arcPath({12, 9.6}, 2.8, 160, -200);
             mark.quadTo(12, 11.6, 12, 13.8);
             b.stroke(mark);
             b.dot({12, 17}, 1.2);
         }},
        {"circle.fill", [](SymbolBuilder& b) { b.dot(centre, ring + b.width / 2); }},
        {"key",
         [](SymbolBuilder& b) {
             b.circle({7.5, 12}, 4.5);
             b.dot({6.3, 12}, 1.2);
             b.polyline({{12, 12}, {21, 12}, {21, 15}});
             b.line({17.5, 12}, {17.5, 14.5});
         }},
        {"eye",
         [](SymbolBuilder& b) {
             QPainterPath lid(QPointF(2.5, 12));
             lid.quadTo(QPointF(12, 2.5), QPointF(21.5, 12));
             lid.quadTo(QPointF(12, 21.5), QPointF(2.5, 12));
             b.stroke(lid);
             b.circle({12, 12}, 3.4);
         }},
        {"link",
         [](SymbolBuilder& b) {
             QPainterPath pill;
             pill.addRoundedRect(QRectF(-6, -3.2, 12, 6.4), 3.2, 3.2);
             for (const QPointF at : {QPointF(8.6, 15.4), QPointF(15.4, 8.6)}) {
                 QTransform place;
                 place.translate(at.x(), at.y());
                 place.rotate(-45);
                 b.stroke(place.map(pill));
             }
             b.line({10.2, 13.8}, {13.8, 10.2});
         }},
        {"power",
         [](SymbolBuilder& b) {
             b.stroke(arcPath({12, 13}, 7.5, 125, 290));
             b.line({12, 3.5}, {12, 12});
         }},
        {"arrow.clockwise",
         [](SymbolBuilder& b) {
             const QPointF c(12, 13);
             b.stroke(arcPath(c, 7.5, 60, -310));
             b.fill(arrowHead(onCircle(c, 7.5, 110) + QPointF(3.4, 0), 0, 4.2, 3.3));
         }},
        {"accessibility",
         [](SymbolBuilder& b) {
             b.circle(centre, ring);
             b.dot({12, 7}, 1.6);
             b.polyline({{7.2, 9.8}, {12, 10.6}, {16.8, 9.8}});
             b.line({12, 10.6}, {12, 14});
             b.polyline({{9.4, 18.2}, {12, 14}, {14.6, 18.2}});
         }},
        {"rectangle.dashed.badge.record",
         [](SymbolBuilder& b) {
             QPainterPath frame;
             frame.addRoundedRect(QRectF(2.5, 4.5, 17, 13), 1.5, 1.5);
             b.stroke(frame, 0.9, Qt::DashLine);
             b.cutCircle({18.5, 17.5}, 6);
             b.circle({18.5, 17.5}, 4);
             b.dot({18.5, 17.5}, 2.1);
         }},
        {"folder",
         [](SymbolBuilder& b) {
             b.polyline({{2.5, 18.5}, {2.5, 5.5}, {9, 5.5}, {11, 7.5}, {21.5, 7.5}, {21.5, 18.5}}, 1.0, true);
             b.line({2.5, 10}, {21.5, 10});
         }},
        {"hammer",
         [](SymbolBuilder& b) {
             QTransform turn;
             turn.translate(12, 12);
             turn.rotate(45);
             turn.translate(-12, -12);
             b.stroke(turn.map(polygonPath({{5, 4.5}, {16.5, 4.5}, {19, 7.5}, {16.5, 9}, {5, 9}}, true)));
             QPainterPath handle;
             handle.addRoundedRect(QRectF(10.6, 9, 2.8, 12), 1.2, 1.2);
             b.stroke(turn.map(handle));
         }},
        {"macwindow",
         [](SymbolBuilder& b) {
             b.roundedRect({2.5, 4.5, 19, 15}, 2.5);
             b.line({2.5, 9}, {21.5, 9});
             b.dot({5.6, 6.8}, 0.85);
             b.dot({8, 6.8}, 0.85);
             b.dot({10.4, 6.8}, 0.85);
         }},
        {"terminal",
         [](SymbolBuilder& b) {
             b.roundedRect({2.5, 4.5, 19, 15}, 2.5);
             b.polyline({{6.5, 9}, {9.5, 12}, {6.5, 15}});
             b.line({11.5, 15}, {16, 15});
         }},
        {"lock.shield",
         [](SymbolBuilder& b) {
             QPainterPath shield;
             shield.moveTo(12, 2.5);
             shield.cubicTo(14.5, 4, 17, 4.8, 19.5, 5);
             shield.lineTo(19.5, 11);
             shield.cubicTo(19.5, 16, 16, 19.5, 12, 21.5);
             shield.cubicTo(8, 19.5, 4.5, 16, 4.5, 11);
             shield.lineTo(4.5, 5);
             shield.cubicTo(7, 4.8, 9.5, 4, 12, 2.5);
             shield.closeSubpath();
             b.stroke(shield);
             QPainterPath body;
             body.addRoundedRect(QRectF(8.6, 11, 6.8, 5.4), 1, 1);
             b.fill(body);
             b.stroke(arcPath({12, 11}, 2.1, 0, 180), 0.8);
             b.line({9.9, 11}, {9.9, 11.6}, 0.8);
             b.line({14.1, 11}, {14.1, 11.6}, 0.8);
         }},
        {"iphone",
         [](SymbolBuilder& b) {
             b.roundedRect({6.5, 2.5, 11, 19}, 2.8);
             b.line({10.5, 5}, {13.5, 5});
         }},
        {"smartphone",
         [](SymbolBuilder& b) {
             b.roundedRect({6.5, 2.5, 11, 19}, 2);
             b.line({10.5, 18.5}, {13.5, 18.5});
         }},
        {"globe",
         [](SymbolBuilder& b) {
             b.circle(centre, ring);
             QPainterPath meridian;
             meridian.addEllipse(centre, 4, ring);
             b.stroke(meridian, 0.85);
             const double dy = 4.2;
             const double half = std::sqrt(ring * ring - dy * dy);
             b.line({12 - half, 12 - dy}, {12 + half, 12 - dy}, 0.85);
             b.line({12 - half, 12 + dy}, {12 + half, 12 + dy}, 0.85);
             b.line({12 - ring, 12}, {12 + ring, 12}, 0.85);
             b.line({12, 12 - ring}, {12, 12 + ring}, 0.85);
         }},
        {"chevron.right", [](SymbolBuilder& b) { b.polyline({{9, 5}, {16, 12}, {9, 19}}); }},
        {"chevron.down", [](SymbolBuilder& b) { b.polyline({{5, 9}, {12, 16}, {19, 9}}); }},
        {"exclamationmark.triangle",
         [](SymbolBuilder& b) {
             b.polyline({{12, 3}, {21.8, 20}, {2.2, 20}}, 1.0, true);
             b.line({12, 9}, {12, 14});
             b.dot({12, 17}, 1.2);
         }},
        {"trash",
         [](SymbolBuilder& b) {
             b.line({3.5, 6}, {20.5, 6});
             b.polyline({{9, 6}, {9.5, 3.5}, {14.5, 3.5}, {15, 6}});
             b.polyline({{5.8, 6}, {7, 20.5}, {17, 20.5}, {18.2, 6}});
             b.line({10, 9.5}, {10.3, 17}, 0.85);
             b.line({14, 9.5}, {13.7, 17}, 0.85);
         }},
        {"checkmark.circle",
         [](SymbolBuilder& b) {
             b.circle(centre, ring);
             b.polyline({{7.5, 12.3}, {10.7, 15.5}, {16.5, 8.7}});
         }},
        {"paperplane.circle",
         [](SymbolBuilder& b) {
             b.circle(centre, ring);
             b.polyline({{6.5, 11.6}, {17.2, 7}, {12.6, 17.6}, {11, 13.2}}, 0.85, true);
             b.line({11, 13.2}, {17.2, 7}, 0.85);
         }},
        {"server.rack",
         [](SymbolBuilder& b) {
             for (double top : {3.5, 9.75, 16.0}) {
                 b.roundedRect({3, top, 18, 4.5}, 1.3);
                 b.dot({6.2, top + 2.25}, 0.9);
                 b.line({15, top + 2.25}, {17.5, top + 2.25}, 0.8);
             }
         }},
        {"rectangle.portrait.and.arrow.right",
         [](SymbolBuilder& b) {
             b.roundedRect({3, 3.5, 11, 17}, 2);
             QPainterPath gap;
             gap.addRect(QRectF(12, 8, 4, 8));
             b.cut(gap);
             b.line({9, 12}, {20.5, 12});
             b.polyline({{17.5, 8.8}, {20.8, 12}, {17.5, 15.2}});
         }},
        {"bubble.left.and.bubble.right",
         [](SymbolBuilder& b) {
             QPainterPath left;
             left.addRoundedRect(QRectF(2, 3.5, 13, 9), 4, 4);
             left.moveTo(5, 12);
             left.lineTo(4.5, 15.5);
             left.lineTo(8.5, 12.5);
             b.stroke(left);
             QPainterPath right;
             right.addRoundedRect(QRectF(9, 9.5, 13, 9), 4, 4);
             QPainterPathStroker grow;
             grow.setWidth(b.width * 3);
             b.cut(grow.createStroke(right).united(right));
             b.stroke(right);
             b.polyline({{18.8, 18}, {19.5, 21.3}, {15.5, 18.5}});
         }},
        {"ellipsis.circle",
         [](SymbolBuilder& b) {
             b.circle(centre, ring);
             b.dot({7.6, 12}, 1.3);
             b.dot({12, 12}, 1.3);
             b.dot({16.4, 12}, 1.3);
         }},
        {"arrow.down.circle",
         [](SymbolBuilder& b) {
             b.circle(centre, ring);
             b.line({12, 6.8}, {12, 16.5});
             b.polyline({{8.4, 13}, {12, 16.6}, {15.6, 13}});
         }},
        {"chevron.up", [](SymbolBuilder& b) { b.polyline({{5, 15.5}, {12, 8.5}, {19, 15.5}}); }},
        {"doc",
         [](SymbolBuilder& b) {
             b.polyline({{5.5, 2.5}, {13.5, 2.5}, {18.5, 7.5}, {18.5, 21.5}, {5.5, 21.5}}, 1.0, true);
             b.polyline({{13.5, 2.5}, {13.5, 7.5}, {18.5, 7.5}}, 0.85);
         }},
        {"house",
         [](SymbolBuilder& b) {
             b.polyline({{2.5, 11.5}, {12, 3}, {21.5, 11.5}});
             b.polyline({{5, 9.5}, {5, 20.5}, {19, 20.5}, {19, 9.5}});
             b.polyline({{10, 20.5}, {10, 14.5}, {14, 14.5}, {14, 20.5}}, 0.85);
         }},
        {"shippingbox",
         [](SymbolBuilder& b) {
             b.polyline({{12, 2.5}, {20.5, 7}, {20.5, 17}, {12, 21.5}, {3.5, 17}, {3.5, 7}}, 1.0, true);
             b.polyline({{3.5, 7}, {12, 11.5}, {20.5, 7}}, 0.85);
             b.line({12, 11.5}, {12, 21.5}, 0.85);
             b.line({7.8, 4.8}, {16.2, 9.2}, 0.85);
         }},
    };
    return symbols;
}

double strokeWidth(KitWeight weight)
{
    switch (weight) {
    case KitWeight::regular:
        return 1.8;
    case KitWeight::medium:
        return 2.0;
    case KitWeight::semibold:
        return 2.3;
    case KitWeight::bold:
        return 2.6;
    }
    return 1.8;
}

} // namespace

bool hasSymbol(const QString& name)
{
    return catalog().count(name) > 0;
}

QStringList symbolNames()
{
    QStringList names;
    for (const auto& [name, drawer] : catalog())
        names << name;
    return names;
}

QPainterPath symbolPath(const QString& name, KitWeight weight)
{
    static QHash<QString, QPainterPath> cache;
    const QString key = name + QLatin1Char('/') + QString::number(int(weight));
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QPainterPath path;
    if (auto drawer = catalog().find(name); drawer != catalog().end()) {
        SymbolBuilder builder(strokeWidth(weight));
        drawer->second(builder);
        path = builder.result;
    }
    cache.insert(key, path);
    return path;
}

double symbolSide(double points)
{
    return points * 1.2;
}

void drawSymbol(QPainter& painter, const QString& name, const QRectF& box, double side, KitWeight weight,
                const QColor& tint)
{
    const QPainterPath path = symbolPath(name, weight);
    if (path.isEmpty())
        return;
    const double fitted = std::min({side, box.width(), box.height()});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - fitted / 2, box.center().y() - fitted / 2);
    painter.scale(fitted / 24, fitted / 24);
    painter.fillPath(path, tint);
    painter.restore();
}

QPixmap symbolPixmap(const QString& name, double side, KitWeight weight, const QColor& tint, double devicePixelRatio)
{
    const int pixels = int(std::ceil(side * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawSymbol(painter, name, QRectF(0, 0, side, side), side, weight, tint);
    return pixmap;
}
