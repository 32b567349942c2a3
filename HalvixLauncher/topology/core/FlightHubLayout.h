#pragma once
// Where the diagram puts things: column widths, the cards each column shows (a focused card with its
// neighbours folded into group cards), card heights and positions with per-column scrolling, the hub, and the
// angle at which each card's route meets the hub. Everything is recomputed from its inputs on every call.
// Points, y growing downwards; angles in radians from the positive x axis towards positive y.
#include <QString>

#include <optional>
#include <vector>

#include "kit/core/KitGeometry.h"
#include "topology/core/StarNode.h"

namespace FlightHub {

// One column.
struct LaneLayout {
  double width = 0;
  bool compact = false;  // cards drawn in their one-line form
  std::vector<double> centers;
  std::vector<double> heights;
  std::vector<double> angles;
  double maximumScroll = 0;
  int hidden = 0;  // shown cards whose lower edge lies below the visible band

  friend bool operator==(const LaneLayout&, const LaneLayout&) = default;
};

// The frame of the whole diagram.
struct Geometry {
  double leftX = 0;
  double rightX = 0;
  double centerX = 0;
  double centerY = 0;
  double radius = 0;
  double top = 0;  // upper edge of the card band, always 46
  double bottom = 0;

  friend bool operator==(const Geometry&, const Geometry&) = default;
};

inline constexpr double bandTop = 46;
// How far below the hub's circle its captions reach: the status and detail lines, or without any card the empty
// state's title, status and hint (FlightTopology::drawLabels draws them at these depths).
inline constexpr double captionDepth = 59;
inline constexpr double emptyCaptionDepth = 86;
// The hub's radius is never smaller than this, and without any card 1.45 times it; only a diagram too short to
// hold the hub and its captions gets a smaller one.
inline constexpr double minimumRadius = 44;
inline constexpr double emptyScale = 1.45;

}  // namespace FlightHub

// The laid-out position of one card; equal only when every member is exactly equal.
struct StarNodeGeometry {
  QString id;
  bool left = false;
  KitRect rect;
  double angle = 0;

  friend bool operator==(const StarNodeGeometry&, const StarNodeGeometry&) = default;
};

// The hub and every laid-out card: the frame step compares it between frames to notice that the picture moved.
struct StarRouteGeometry {
  KitPoint center;
  double radius = 0;
  std::vector<StarNodeGeometry> nodes;

  friend bool operator==(const StarRouteGeometry&, const StarRouteGeometry&) = default;
};

// The state the layout reads.
struct FlightLayoutInputs {
  double width = 0;   // view bounds
  double height = 0;
  std::optional<QString> focusedLeft;
  std::optional<QString> focusedRight;
  double leftScroll = 0;
  double rightScroll = 0;
  double bottomReserve = 18;  // see flightLayoutBottomReserve
};

// The result of positioned: the shown cards of the left column, then of the right one, with rect and angle set.
struct FlightLayout {
  FlightHub::Geometry geometry;
  std::vector<StarNode> nodes;
  FlightHub::LaneLayout left;
  FlightHub::LaneLayout right;

  StarRouteGeometry routeGeometry() const;
};

// Space kept free below the cards: 18, or in the sandbox client room for its development panel (158 while
// expanded, 60 when collapsed or absent).
double flightLayoutBottomReserve(bool sandboxPreview, std::optional<bool> devPanelExpanded);

// The height a diagram asks its page for: its hub at the usual least size with the captions under it, and a
// column of three cards with a row each, whole and not scrolling; `bottomReserve` as FlightLayoutInputs.
double flightDiagramMinimumHeight(double bottomReserve);

// Width of every card of a column holding `cardCount` shown cards.
double flightColumnWidth(double viewWidth, bool focused, int cardCount);

// The cards a column shows, in order: all of its cards, or around its focused card one group card for the run
// above and one for the run below.
std::vector<StarNode> displayNodes(const std::vector<StarNode>& all, bool left, const std::optional<QString>& focusedId);

// A group card standing for a contiguous run of one column's cards; none for an empty run.
std::optional<StarNode> groupCard(const std::vector<StarNode>& run, bool left, bool above);

// One column's heights, vertical centres, angles and scroll range; `bottom` is the band's lower edge.
FlightHub::LaneLayout layoutLane(const std::vector<StarNode>& shown, bool left, double width, bool focused,
                                 double scroll, double bottom);

// The whole diagram for the ordered node list (clients first, then machines).
FlightLayout positionedLayout(const std::vector<StarNode>& all, const FlightLayoutInputs& inputs);

// The card of one column standing for an id: the card itself or the group card holding it.
const StarNode* visibleNode(const QString& id, bool left, const std::vector<StarNode>& cards);

// Row `row` of an open card: its rows begin 48 points below the card's top, 22 points apart, 10 points in.
KitRect starRowRect(const StarNode& openCard, qsizetype row);
// The row of an open card at `y`, none above its rows or below the last.
std::optional<qsizetype> starRowAt(const StarNode& openCard, double y);

// Seconds the cards take to dim or light up when the pointer moves between them.
constexpr double kFocusFade = 0.12;
// Hover dimming of a card (0.3 ... 1): cards other than the hovered one fade to 0.3 over kFocusFade, at once
// without motion.
double focusAlpha(const QString& id, const std::optional<QString>& hovered, const std::optional<QString>& previousHover,
                  double hoverChangedAt, double now, bool motionAllowed);

// The node drawer: a 262-point wide card 10 points in from the top and right edges.
KitRect flightDrawerFrame(double viewWidth, double viewHeight);
