#pragma once
// Measures a painting instead of making it: for every drawing call, the device pixels it can touch and a
// fingerprint of the call together with the painter's state. Painting one picture twice into a probe gives equal
// records, so comparing the record of the picture on screen with the record of the next one tells where the
// two can differ: a view repaints only there, and nothing at all when they are equal.
//
// A painting may be cut into parts (PaintProbe::beginPart). Calls are compared index by index within their part,
// so a part that gains or loses calls (a packet more) marks its own calls and leaves the parts after it alone.
// Whatever paints into a probe must paint exactly as it would on screen: the same code, the same inputs.
#include <QByteArrayView>
#include <QPaintDevice>
#include <QRect>
#include <QSize>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QWidget;
class PaintProbeEngine;

class PaintProbe : public QPaintDevice {
public:
    // One drawing call: its fingerprint and the device rectangles it can touch.
    struct Call {
        std::uint64_t print = 0;
        std::uint32_t firstRect = 0;
        std::uint32_t rectCount = 0;
    };
    struct Part {
        std::uint64_t name = 0;
        std::vector<Call> calls;
        std::vector<QRect> rects;
    };
    // What one painting would do, in device pixels.
    struct Record {
        QSize deviceSize;
        double pixelRatio = 0;
        std::vector<Part> parts;
        bool isEmpty() const { return deviceSize.isEmpty(); }
    };

    // The probe stands in for `view`: its size, pixel ratio and font resolution.
    explicit PaintProbe(const QWidget& view);
    ~PaintProbe() override;
    QPaintEngine* paintEngine() const override;

    // The record of what was painted since the probe was made or last taken; paint with a painter that has ended.
    Record take();
    // Whether the probe still stands for `view` (its size and pixel ratio; a new screen makes a new probe).
    bool standsFor(const QWidget& view) const;

    // Whether `painter` paints into a probe.
    static bool isProbe(const QPainter& painter);
    // Starts a part named by a kind and an id (a card's): the calls from here to the next part belong to it.
    // Nothing on other painters.
    static void beginPart(QPainter& painter, QStringView kind, QStringView id = {});
    // One call standing for a picture cached elsewhere (a layer): its fingerprint and device rectangle.
    static void addCall(QPainter& painter, std::uint64_t print, const QRect& deviceRect);

    // Where the pictures of two records can differ, in the view's coordinates: the bounding rectangles of the
    // areas of touching tiles (16 device pixels) that can differ, none when the pictures are the same; the view's
    // whole rectangle when they cannot be compared (no record yet, another size or pixel ratio).
    static std::vector<QRect> difference(const Record& before, const Record& after);
    // A few rectangles that cover `pieces`, none overlapping: pieces are joined while joining adds less than a
    // painting pass costs, then until at most `most` are left. Painting under a clip of one rectangle keeps Qt on
    // its fast paths; a clip of many pieces sends every image and fill through its span blender and its thread
    // pool.
    static std::vector<QRect> coveringRects(const std::vector<QRect>& pieces, int most);
    // Gives back a record no longer needed, whose storage the next painting reuses.
    void recycle(Record&& record);
    // The device rectangle around all of each part's calls, by part name.
    static std::unordered_map<std::uint64_t, QRect> partBounds(const Record& record);
    // A part's name as beginPart makes it.
    static std::uint64_t partName(QStringView kind, QStringView id = {});

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize size;
    double ratio;
    int dpiX, dpiY, physicalDpiX, physicalDpiY, depth;
    std::unique_ptr<PaintProbeEngine> engine;
};

// A fingerprint made of values in order.
class Fingerprint {
public:
    Fingerprint& operator<<(std::uint64_t v)
    {
        value = (value ^ v) * 0x100000001B3ull;
        value ^= value >> 29;
        return *this;
    }
    Fingerprint& operator<<(double v);
    Fingerprint& operator<<(int v) { return *this << std::uint64_t(std::int64_t(v)); }
    Fingerprint& operator<<(QStringView text);
    Fingerprint& operator<<(QByteArrayView bytes);
    std::uint64_t result() const { return value; }

private:
    std::uint64_t value = 0xCBF29CE484222325ull;
};
