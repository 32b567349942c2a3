#include "topology/core/FlightHubLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

using FlightHub::bandTop;

// Least spacing between cards (compact ones), and how close to the band's edge a column may come before it
// counts as scrolling.
constexpr double kCardSpacingFloor = 12;
constexpr double kCompactSpacingFloor = 8;
constexpr double kScrollMargin = 16;
// An open card's rows.
constexpr double kRowsTop = 48;
constexpr double kRowPitch = 22;

// lo below lo, hi from hi up, x in between (half-open on purpose: the same limits as the drawing's).
double clampLayout(double x, double lo, double hi)
{
  if (x >= hi)
    return hi;
  if (x < lo)
    return lo;
  return x;
}

const std::optional<QString>& focusOf(const FlightLayoutInputs& inputs, bool left)
{
  return left ? inputs.focusedLeft : inputs.focusedRight;
}

std::vector<double> cardHeights(const std::vector<StarNode>& shown, bool focused, bool compact)
{
  std::vector<double> heights;
  heights.reserve(shown.size());
  for (const StarNode& card : shown) {
    const auto c = double(card.children.size());
    if (focused)
      heights.push_back(card.isGroup ? 32 : 52 + 22 * c);
    else if (compact)
      heights.push_back(32);
    else
      heights.push_back(46 + 17 * std::min(c, 2.0) + (c >= 1 ? 6 : 0) + (c >= 3 ? 14 : 0));
  }
  return heights;
}

}  // namespace

double flightLayoutBottomReserve(bool sandboxPreview, std::optional<bool> devPanelExpanded)
{
  if (!sandboxPreview)
    return 18;
  return devPanelExpanded.value_or(false) ? 158 : 60;
}

double flightDiagramMinimumHeight(double bottomReserve)
{
  // The hub at its least size with the empty state's captions under it...
  const double hub = 2 * FlightHub::emptyScale * FlightHub::minimumRadius + FlightHub::emptyCaptionDepth;
  // ...and a column of three cards with a row each (this Mac with a project and two more machines), whole and
  // not scrolling.
  std::vector<StarNode> three(3);
  for (StarNode& card : three)
    card.children = {QString()};
  const std::vector<double> heights = cardHeights(three, false, false);
  const double column = std::accumulate(heights.begin(), heights.end(), 0.0) + 2 * kCardSpacingFloor + kScrollMargin;
  return bandTop + std::max(hub, column) + bottomReserve;
}

double flightColumnWidth(double viewWidth, bool focused, int cardCount)
{
  if (focused)
    return clampLayout(0.29 * viewWidth, 124, 200);
  return clampLayout(0.2 * viewWidth, 124, cardCount < 4 ? 178 : 158);
}

std::optional<StarNode> groupCard(const std::vector<StarNode>& run, bool left, bool above)
{
  if (run.empty())
    return std::nullopt;
  StarNode card;
  card.id = QStringLiteral("__group_%1_%2").arg(left ? QStringLiteral("left") : QStringLiteral("right"),
                                                  above ? QStringLiteral("above") : QStringLiteral("below"));
  card.left = left;
  card.name = (above ? QStringLiteral("上方") : QStringLiteral("下方")) + QStringLiteral(" · ")
    + QString::number(run.size()) + QStringLiteral(" 个") + (left ? QStringLiteral("账户") : QStringLiteral("机器"));
  card.subtitle = QStringLiteral("点击选择");
  for (const StarNode& member : run) {
    card.inflight += member.inflight;
    card.running += member.running;
    card.members.append(member.id);
  }
  card.isGroup = true;
  return card;
}

std::vector<StarNode> displayNodes(const std::vector<StarNode>& all, bool left, const std::optional<QString>& focusedId)
{
  std::vector<StarNode> kept;
  std::copy_if(all.begin(), all.end(), std::back_inserter(kept), [left](const StarNode& n) { return n.left == left; });
  if (!focusedId)
    return kept;
  const auto focused = std::find_if(kept.begin(), kept.end(), [&](const StarNode& n) { return n.id == *focusedId; });
  if (focused == kept.end())
    return kept;

  std::vector<StarNode> shown;
  if (auto above = groupCard({kept.begin(), focused}, left, true))
    shown.push_back(std::move(*above));
  StarNode card = *focused;
  card.isFocused = true;
  shown.push_back(std::move(card));
  if (auto below = groupCard({focused + 1, kept.end()}, left, false))
    shown.push_back(std::move(*below));
  return shown;
}

FlightHub::LaneLayout layoutLane(const std::vector<StarNode>& shown, bool left, double width, bool focused,
                                 double scroll, double bottom)
{
  FlightHub::LaneLayout lane;
  lane.width = width;
  const std::size_t n = shown.size();
  if (n == 0)
    return lane;

  lane.compact = n >= 4 && !focused;
  lane.heights = cardHeights(shown, focused, lane.compact);

  const double band = bottom - bandTop;
  double sum = 0;
  for (double h : lane.heights)
    sum += h;
  const double gap = (band - sum) / double(n + 1);
  const double cap = n > 2 ? 34 : 64;
  const double floor = lane.compact ? kCompactSpacingFloor : kCardSpacingFloor;
  const double spacing = gap < cap ? std::max(gap, floor) : cap;

  const double total = sum + spacing * double(n - 1);
  lane.maximumScroll = std::max(total - band + kScrollMargin, 0.0);
  const double offset = std::clamp(scroll, 0.0, lane.maximumScroll);
  double y = total <= band ? (bandTop + bottom - total) / 2 : 54 - offset;
  for (double height : lane.heights) {
    lane.centers.push_back(y + height / 2);
    if (y + height > bottom - 4)
      ++lane.hidden;
    y += height + spacing;
  }

  const double spread = std::min(double(n - 1) * 0.26, 1.7);
  for (std::size_t i = 0; i < n; ++i) {
    const double f = n == 1 ? 0.5 : double(i) / double(n - 1);
    lane.angles.push_back(left ? std::numbers::pi + spread / 2 - spread * f : spread * f - spread / 2);
  }
  return lane;
}

FlightLayout positionedLayout(const std::vector<StarNode>& all, const FlightLayoutInputs& inputs)
{
  const double W = inputs.width;
  FlightLayout out;
  FlightHub::Geometry& g = out.geometry;
  g.top = bandTop;
  g.bottom = std::max(inputs.height - inputs.bottomReserve, bandTop);

  const std::vector<StarNode> leftCards = displayNodes(all, true, inputs.focusedLeft);
  const std::vector<StarNode> rightCards = displayNodes(all, false, inputs.focusedRight);
  const auto laneFor = [&](const std::vector<StarNode>& cards, bool left) {
    const bool focused = focusOf(inputs, left).has_value();
    const double width = flightColumnWidth(W, focused, int(cards.size()));
    return layoutLane(cards, left, width, focused, left ? inputs.leftScroll : inputs.rightScroll, g.bottom);
  };
  out.left = laneFor(leftCards, true);
  out.right = laneFor(rightCards, false);

  g.leftX = out.left.width / 2 + 14;
  g.rightX = W - 14 - out.right.width / 2;
  const double innerLeft = g.leftX + out.left.width / 2;
  const double innerRight = g.rightX - out.right.width / 2;
  g.centerX = (innerLeft + innerRight) / 2;
  g.centerY = (bandTop + g.bottom) / 2 + 4;
  const double k = all.empty() ? FlightHub::emptyScale : 1;
  g.radius = k * clampLayout(std::min((g.bottom - bandTop) * 0.24, (innerRight - innerLeft) * 0.2),
                             FlightHub::minimumRadius, 104);
  // The captions under the hub end above the band's lower edge: below it the columns' "还有 N 个" lines sit, and
  // then the next view. A diagram too short for that lifts the hub, at most until its circle meets the band's
  // top, and only then makes it smaller.
  const double depth = all.empty() ? FlightHub::emptyCaptionDepth : FlightHub::captionDepth;
  if (g.centerY + g.radius + depth > g.bottom) {
    g.centerY = std::max(g.bottom - depth - g.radius, bandTop + g.radius);
    if (g.centerY + g.radius + depth > g.bottom) {
      g.radius = std::max((g.bottom - depth - bandTop) / 2, 8.0);
      g.centerY = bandTop + g.radius;
    }
  }

  out.nodes.reserve(leftCards.size() + rightCards.size());
  const auto place = [&](const std::vector<StarNode>& cards, const FlightHub::LaneLayout& lane, double x) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
      StarNode card = cards[i];
      card.rect = {x - lane.width / 2, lane.centers[i] - lane.heights[i] / 2, lane.width, lane.heights[i]};
      card.angle = lane.angles[i];
      out.nodes.push_back(std::move(card));
    }
  };
  place(leftCards, out.left, g.leftX);
  place(rightCards, out.right, g.rightX);
  return out;
}

StarRouteGeometry FlightLayout::routeGeometry() const
{
  StarRouteGeometry route{{geometry.centerX, geometry.centerY}, geometry.radius, {}};
  route.nodes.reserve(nodes.size());
  for (const StarNode& node : nodes)
    route.nodes.push_back({node.id, node.left, node.rect, node.angle});
  return route;
}

const StarNode* visibleNode(const QString& id, bool left, const std::vector<StarNode>& cards)
{
  for (const StarNode& card : cards) {
    if (card.left == left && (card.id == id || card.members.contains(id)))
      return &card;
  }
  return nullptr;
}

KitRect starRowRect(const StarNode& openCard, qsizetype row)
{
  const KitRect& r = openCard.rect;
  return {r.x + 10, r.y + kRowsTop + kRowPitch * double(row), r.width - 20, kRowPitch};
}

std::optional<qsizetype> starRowAt(const StarNode& openCard, double y)
{
  if (y < openCard.rect.y + kRowsTop)
    return std::nullopt;
  const auto row = qsizetype((y - openCard.rect.y - kRowsTop) / kRowPitch);
  return row < openCard.childIDs.size() ? std::optional<qsizetype>(row) : std::nullopt;
}

double focusAlpha(const QString& id, const std::optional<QString>& hovered, const std::optional<QString>& previousHover,
                  double hoverChangedAt, double now, bool motionAllowed)
{
  const auto dim = [&](const std::optional<QString>& hover) { return !hover || *hover == id ? 1.0 : 0.3; };
  if (!motionAllowed)
    return dim(hovered);
  const double p = std::clamp((now - hoverChangedAt) / kFocusFade, 0.0, 1.0);
  return (1 - p) * dim(previousHover) + p * dim(hovered);
}

KitRect flightDrawerFrame(double viewWidth, double viewHeight)
{
  return {viewWidth - 272, 10, 262, std::max(viewHeight - 20, 0.0)};
}
