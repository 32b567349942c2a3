#pragma once
// Geometry rules of the kit's views, in points with y growing downwards (the views are drawn top-left first).
#include <optional>
#include <vector>

struct KitRect {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const KitRect&, const KitRect&) = default;
};

struct KitPoint {
    double x = 0, y = 0;
    friend bool operator==(const KitPoint&, const KitPoint&) = default;
};

// A hairline one device pixel high just below the top edge, from x0 to x1 rounded to device pixels; none when
// nothing remains after rounding.
std::optional<KitRect> hairlineRect(double x0, double x1, double top, double devicePixelRatio);

// Horizontal extent of a row separator's line: from the inset to 16 points before the trailing edge.
struct Span {
    double x0 = 0, x1 = 0;
};
Span rowSeparatorSpan(double inset, double width);

enum class SegmentFill { signal, bad, neutral };
struct Segment {
    KitRect rect;
    SegmentFill fill;
};

// n = total segments 3 points apart; those below value are lit.
std::vector<Segment> readinessMeterSegments(double width, double height, int total, int value);
// Segments about 4 points wide, 2 apart; the first ⌈fraction·m⌉ are lit, red once fraction ≤ 0.1.
std::vector<Segment> countdownBarSegments(double width, double height, double fraction);

// Where a badge draws its check mark or dot and its text.
struct BadgeLayout {
    enum class Mark { none, check, dot } mark = Mark::none;
    std::vector<KitPoint> check;  // three points of the check mark
    KitRect dot;                  // the 7 by 7 circle
    KitRect text;                 // text box, vertically centred with the text's own height
};
BadgeLayout badgeLayout(double width, double height, bool filled, bool hasDot, double textHeight);
double badgeIntrinsicWidth(double textWidth, bool filled, bool hasDot);
inline constexpr double badgeHeight = 26;

double actionButtonIntrinsicWidth(double titleWidth, bool hasImage);
inline constexpr double actionButtonHeight = 34;

// The 16 by 16 knob of the compact switch.
KitRect compactSwitchKnob(double width, double height, bool on);

// The dialog backdrop's glow and dot grid.
struct BackdropDot {
    KitRect rect;
    double alpha;  // of white
};
KitPoint techBackdropGlowCentre(double width, double height);
double techBackdropGlowRadius(double width, double height);
std::vector<BackdropDot> techBackdropDots(double width, double height);
