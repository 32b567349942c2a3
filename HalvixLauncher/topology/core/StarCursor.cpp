#include "topology/core/StarCursor.h"

#include <QtCore/qnamespace.h>

#include <algorithm>
#include <cmath>

#include "kit/core/ListKeys.h"

namespace {

// Room kept between a target brought into sight and the band's edge, for the ring drawn round it.
constexpr double kSightMargin = 8;
// The part of a card that stands for it when columns are compared by height: its head, above an open card's rows.
constexpr double kCardHead = 46;

const StarNode* cardOf(const StarCursor& cursor, const std::vector<StarNode>& cards)
{
  return laidOutCard(cards, cursor.cardId, cursor.left);
}

std::optional<qsizetype> rowOf(const StarNode& card, const std::optional<QString>& rowId)
{
  if (!rowId || !card.isFocused)
    return std::nullopt;
  const qsizetype row = card.childIDs.indexOf(*rowId);
  return row < 0 ? std::nullopt : std::optional<qsizetype>(row);
}

// The stops of one column from top to bottom, each with the height it stands at.
struct Stop {
  StarCursor cursor;
  double y = 0;
};

std::vector<Stop> columnStops(const std::vector<StarNode>& cards, bool left)
{
  std::vector<Stop> stops;
  for (const StarNode& card : cards) {
    if (card.left != left)
      continue;
    stops.push_back({{left, card.id, std::nullopt}, card.rect.y + std::min(card.rect.height, kCardHead) / 2});
    if (!card.isFocused)
      continue;
    for (qsizetype row = 0; row < card.childIDs.size(); ++row) {
      const KitRect r = starRowRect(card, row);
      stops.push_back({{left, card.id, card.childIDs[row]}, r.y + r.height / 2});
    }
  }
  return stops;
}

std::optional<StarCursor> firstCard(const std::vector<StarNode>& cards)
{
  for (bool left : {true, false}) {
    for (const StarNode& card : cards) {
      if (card.left == left)
        return StarCursor{left, card.id, std::nullopt};
    }
  }
  return std::nullopt;
}

} // namespace

const StarNode* laidOutCard(const std::vector<StarNode>& cards, const QString& id, bool left)
{
  const auto found =
      std::find_if(cards.begin(), cards.end(), [&](const StarNode& card) { return card.left == left && card.id == id; });
  return found == cards.end() ? nullptr : &*found;
}

std::optional<KitRect> starCursorRect(const StarCursor& cursor, const std::vector<StarNode>& cards)
{
  const StarNode* card = cardOf(cursor, cards);
  if (!card)
    return std::nullopt;
  if (cursor.rowId) {
    const std::optional<qsizetype> row = rowOf(*card, cursor.rowId);
    return row ? std::optional<KitRect>(starRowRect(*card, *row)) : std::nullopt;
  }
  return card->rect;
}

std::optional<StarCursor> settledStarCursor(const std::optional<StarCursor>& cursor,
                                            const std::vector<StarNode>& before, const std::vector<StarNode>& now)
{
  if (!cursor)
    return firstCard(now);
  if (const StarNode* card = cardOf(*cursor, now))
    return StarCursor{cursor->left, card->id, rowOf(*card, cursor->rowId) ? cursor->rowId : std::nullopt};
  if (const StarNode* group = visibleNode(cursor->cardId, cursor->left, now))
    return StarCursor{cursor->left, group->id, std::nullopt};
  // Gone: the nearest card of its column to where it stood, the column's first when that is not known.
  const std::optional<KitRect> stood = starCursorRect(*cursor, before);
  const StarNode* nearest = nullptr;
  double distance = 0;
  for (const StarNode& card : now) {
    if (card.left != cursor->left)
      continue;
    if (!stood)
      return StarCursor{card.left, card.id, std::nullopt};
    const double d = std::abs(card.rect.y + card.rect.height / 2 - (stood->y + stood->height / 2));
    if (!nearest || d < distance) {
      nearest = &card;
      distance = d;
    }
  }
  if (nearest)
    return StarCursor{nearest->left, nearest->id, std::nullopt};
  return firstCard(now);
}

std::optional<StarCursor> starCursorAfterKey(int key, const StarCursor& cursor, const std::vector<StarNode>& cards)
{
  const std::vector<Stop> stops = columnStops(cards, cursor.left);
  const auto at = std::find_if(stops.begin(), stops.end(), [&](const Stop& stop) { return stop.cursor == cursor; });
  if (at == stops.end())
    return std::nullopt;
  switch (key) {
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_Home:
  case Qt::Key_End: {
    const std::optional<int> index = rowAfterKey(key, int(at - stops.begin()), int(stops.size()), 1);
    return index ? std::optional<StarCursor>(stops[std::size_t(*index)].cursor) : std::nullopt;
  }
  case Qt::Key_Left:
  case Qt::Key_Right: {
    if (cursor.left == (key == Qt::Key_Left))
      return cursor;
    const std::vector<Stop> across = columnStops(cards, !cursor.left);
    const auto nearest = std::min_element(across.begin(), across.end(), [&](const Stop& a, const Stop& b) {
      return std::abs(a.y - at->y) < std::abs(b.y - at->y);
    });
    return nearest == across.end() ? cursor : nearest->cursor;
  }
  default:
    return std::nullopt;
  }
}

double starScrollShowing(const KitRect& target, const FlightHub::Geometry& geometry,
                         const FlightHub::LaneLayout& lane, double scroll)
{
  const double top = geometry.top, bottom = geometry.bottom;
  if (target.y >= top && target.y + target.height <= bottom)
    return scroll;
  const double offset = std::clamp(scroll, 0.0, lane.maximumScroll);
  const bool fromTop = target.y < top || target.height > bottom - top - 2 * kSightMargin;
  const double wanted = fromTop ? offset - (top + kSightMargin - target.y)
                                : offset + (target.y + target.height - (bottom - kSightMargin));
  return std::clamp(wanted, 0.0, lane.maximumScroll);
}
