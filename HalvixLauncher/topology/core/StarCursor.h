#pragma once
// The diagram's keyboard cursor: the card, or the row of an open card, that has the keyboard. It is held by
// identity rather than by place, so it stays with its card or row while relay snapshots add, remove and reorder
// cards, and finds the nearest stand-in when its own goes away.
#include <QString>

#include <optional>
#include <vector>

#include "kit/core/KitGeometry.h"
#include "topology/core/FlightHubLayout.h"
#include "topology/core/StarNode.h"

struct StarCursor {
  bool left = true;  // the client column
  QString cardId;  // group cards included
  std::optional<QString> rowId;  // a row of the open card `cardId`

  friend bool operator==(const StarCursor&, const StarCursor&) = default;
};

// The laid-out card `id` of a column (group cards included), or null.
const StarNode* laidOutCard(const std::vector<StarNode>& cards, const QString& id, bool left);

// Where the cursor stands in laid-out `cards`: its row's or its card's rectangle; none when neither is laid out.
std::optional<KitRect> starCursorRect(const StarCursor& cursor, const std::vector<StarNode>& cards);

// The cursor carried from the layout `before` to the layout `now`: its row while its card is open and still has
// it, else its card, else the group card that folded it in; a card gone from its column hands the cursor to the
// card of that column nearest to where it stood, then to the first card of the diagram. Without a cursor, the
// first card (clients first). None without cards.
std::optional<StarCursor> settledStarCursor(const std::optional<StarCursor>& cursor,
                                            const std::vector<StarNode>& before, const std::vector<StarNode>& now);

// Where a key (Qt key code) takes a settled cursor in `cards`. A column is its cards in order, each open card
// followed by its rows: Up and Down step along it (the ends hold), Home and End go to its first and last stop.
// Left and Right go to the other column's stop nearest in height (nothing moves at the outer side or without
// cards there). None for any other key.
std::optional<StarCursor> starCursorAfterKey(int key, const StarCursor& cursor, const std::vector<StarNode>& cards);

// The column scroll offset that brings `target` (a card or row of that column) into the card band: the least
// change that puts it whole between the band's edges (8 points in), its top first when it is taller than the band;
// `scroll` as it is when the target already lies within the band. The offset stays within the lane's range.
double starScrollShowing(const KitRect& target, const FlightHub::Geometry& geometry,
                         const FlightHub::LaneLayout& lane, double scroll);
