// The diagram's keyboard cursor without widgets: where each key takes it over a laid-out diagram, how it follows
// its card or row through new layouts (and where it goes when they are gone), and how far a column scrolls to
// show what it moved to.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include "topology/core/StarCursor.h"

namespace {

StarNode card(const QString& id, bool left, KitRect rect, QStringList rows = {}, bool open = false)
{
  StarNode node;
  node.id = id;
  node.left = left;
  node.name = id;
  node.rect = rect;
  node.childIDs = rows;
  node.children = rows;
  node.isFocused = open;
  return node;
}

StarNode group(const QString& id, bool left, KitRect rect, QStringList members)
{
  StarNode node = card(id, left, rect);
  node.isGroup = true;
  node.members = members;
  return node;
}

const QString kAbove = QStringLiteral("__group_left_above");
const QString kBelow = QStringLiteral("__group_left_below");

// The client column with "b" open between its two group cards (a above; c and d below), two rows in "b"; two
// machine cards, "m" level with the upper half of the column, "n" with the lower. The heights the columns are
// compared by: above 76, b 133, b1 169, b2 191, below 246; m 93, n 223.
std::vector<StarNode> layout()
{
  return {group(kAbove, true, {14, 60, 180, 32}, {"a"}),
          card("b", true, {14, 110, 180, 96}, {"b1", "b2"}, true),
          group(kBelow, true, {14, 230, 180, 32}, {"c", "d"}),
          card("m", false, {900, 70, 180, 80}, {"f1", "f2"}),
          card("n", false, {900, 200, 180, 80})};
}

StarCursor at(const QString& id, bool left = true, std::optional<QString> row = std::nullopt)
{
  return {left, id, row};
}

std::string describe(const std::optional<StarCursor>& cursor)
{
  if (!cursor)
    return "none";
  return (cursor->left ? "left " : "right ") + cursor->cardId.toStdString() +
         (cursor->rowId ? " row " + cursor->rowId->toStdString() : std::string());
}

TEST(StarCursor, KeysMoveAlongAColumnIntoAndOutOfAnOpenCardsRowsAndAcrossByHeight)
{
  const struct {
    StarCursor from;
    int key;
    std::optional<StarCursor> to;
  } cases[] = {
      // Down walks the column: a card, the rows of the open card, out again; the ends hold.
      {at(kAbove), Qt::Key_Down, at("b")},
      {at("b"), Qt::Key_Down, at("b", true, "b1")},
      {at("b", true, "b1"), Qt::Key_Down, at("b", true, "b2")},
      {at("b", true, "b2"), Qt::Key_Down, at(kBelow)},
      {at(kBelow), Qt::Key_Down, at(kBelow)},
      {at(kBelow), Qt::Key_Up, at("b", true, "b2")},
      {at("b", true, "b1"), Qt::Key_Up, at("b")},
      {at(kAbove), Qt::Key_Up, at(kAbove)},
      {at("b", true, "b1"), Qt::Key_Home, at(kAbove)},
      {at("b"), Qt::Key_End, at(kBelow)},
      // A closed card's rows are no stops.
      {at("m", false), Qt::Key_Down, at("n", false)},
      {at("n", false), Qt::Key_Up, at("m", false)},
      // Across: the other column's stop nearest in height.
      {at(kAbove), Qt::Key_Right, at("m", false)},
      {at("b"), Qt::Key_Right, at("m", false)},
      {at("b", true, "b2"), Qt::Key_Right, at("n", false)},
      {at(kBelow), Qt::Key_Right, at("n", false)},
      {at("m", false), Qt::Key_Left, at(kAbove)},
      {at("n", false), Qt::Key_Left, at(kBelow)},
      // Nothing lies further out.
      {at("b", true, "b1"), Qt::Key_Left, at("b", true, "b1")},
      {at("n", false), Qt::Key_Right, at("n", false)},
      // Other keys are not the cursor's.
      {at("b"), Qt::Key_PageDown, std::nullopt},
      {at("b"), Qt::Key_A, std::nullopt},
      {at("b"), Qt::Key_Tab, std::nullopt},
  };
  const std::vector<StarNode> cards = layout();
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.from) + " key " + std::to_string(c.key));
    const std::optional<StarCursor> to = starCursorAfterKey(c.key, c.from, cards);
    EXPECT_EQ(to, c.to) << describe(to);
  }
}

TEST(StarCursor, AcrossToAnEmptyColumnNothingMoves)
{
  const std::vector<StarNode> clientsOnly{card("a", true, {14, 60, 180, 60}), card("b", true, {14, 140, 180, 60})};
  EXPECT_EQ(starCursorAfterKey(Qt::Key_Right, at("b"), clientsOnly), at("b"));
  EXPECT_EQ(starCursorAfterKey(Qt::Key_Up, at("b"), clientsOnly), at("a"));
  // A cursor that is not among the cards (not settled) moves nowhere.
  EXPECT_EQ(starCursorAfterKey(Qt::Key_Down, at("gone"), clientsOnly), std::nullopt);
}

TEST(StarCursor, ACursorFollowsItsCardOrRowAndFallsBackWhenTheyGo)
{
  std::vector<StarNode> closed = layout();
  closed[1].isFocused = false;
  std::vector<StarNode> lostRow = layout();
  lostRow[1].childIDs = lostRow[1].children = QStringList{"b1"};
  std::vector<StarNode> moved = layout();
  for (StarNode& node : moved)
    node.rect.y += 100;
  // "x" stood low in the machine column, and "m" moved away from there.
  std::vector<StarNode> withX = layout();
  withX.push_back(card("x", false, {900, 300, 180, 80}));
  std::vector<StarNode> leftOnly = layout();
  leftOnly.erase(leftOnly.begin() + 3, leftOnly.end());
  const std::vector<StarNode> machinesOnly{card("m", false, {900, 70, 180, 80})};
  // The client column once "b" closed: every card shown, no groups.
  const std::vector<StarNode> unfolded{card("a", true, {14, 60, 180, 50}), card("b", true, {14, 130, 180, 50}),
                                       card("c", true, {14, 200, 180, 50}), card("d", true, {14, 270, 180, 50})};

  const struct {
    const char* name;
    std::optional<StarCursor> cursor;
    std::vector<StarNode> before;
    std::vector<StarNode> now;
    std::optional<StarCursor> settled;
  } cases[] = {
      {"no cursor: the first client card", std::nullopt, {}, layout(), at(kAbove)},
      {"no cursor and no clients: the first machine", std::nullopt, {}, machinesOnly, at("m", false)},
      {"no cards: none", at("b"), layout(), {}, std::nullopt},
      {"a row stays while its card is open and has it", at("b", true, "b2"), layout(), layout(), at("b", true, "b2")},
      {"a card moved keeps the cursor", at("b", true, "b1"), layout(), moved, at("b", true, "b1")},
      {"a row gone: its card", at("b", true, "b2"), layout(), lostRow, at("b")},
      {"its card closed: the card", at("b", true, "b1"), layout(), closed, at("b")},
      {"a card folded into a group: the group", at("c"), unfolded, layout(), at(kBelow)},
      {"a card gone: the nearest of its column", at("x", false), withX, layout(), at("n", false)},
      {"a group gone: the nearest card where it stood", at(kBelow), layout(), unfolded, at("c")},
      {"its column emptied: the first card", at("m", false), layout(), leftOnly, at(kAbove)},
      {"gone without a known place: its column's first", at("x", false), {}, layout(), at("m", false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<StarCursor> settled = settledStarCursor(c.cursor, c.before, c.now);
    EXPECT_EQ(settled, c.settled) << describe(settled);
  }
}

TEST(StarCursor, TheCursorsRectangleIsItsRowsOrItsCards)
{
  const std::vector<StarNode> cards = layout();
  EXPECT_EQ(starCursorRect(at("b"), cards), (KitRect{14, 110, 180, 96}));
  // Rows begin 48 points down, 22 apart, 10 points in from either side.
  EXPECT_EQ(starCursorRect(at("b", true, "b2"), cards), (KitRect{24, 180, 160, 22}));
  EXPECT_EQ(starCursorRect(at("m", false, "f1"), cards), std::nullopt) << "a closed card's rows are not laid out";
  EXPECT_EQ(starCursorRect(at("b", false), cards), std::nullopt) << "same id, other column";
}

TEST(StarCursor, AColumnScrollsJustEnoughToShowWhatTheCursorMovedTo)
{
  FlightHub::Geometry band;
  band.top = 46;
  band.bottom = 300;
  FlightHub::LaneLayout lane;
  lane.maximumScroll = 200;
  const struct {
    const char* name;
    KitRect target;
    double scroll;
    double shown;
  } cases[] = {
      {"inside the band: as it is", {14, 100, 180, 40}, 30, 30},
      {"touching both edges: as it is", {14, 46, 180, 254}, 30, 30},
      {"below: up to 8 points above the edge", {14, 280, 180, 40}, 0, 28},
      {"above: down to 8 points below the edge", {14, 20, 180, 22}, 50, 16},
      {"far above: the top of the range", {14, -100, 180, 22}, 30, 0},
      {"far below: the end of the range", {14, 900, 180, 22}, 30, 200},
      {"taller than the band: its top shown", {14, 100, 180, 400}, 10, 56},
      {"an offset beyond the range counts as its end", {14, 280, 180, 40}, 500, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(starScrollShowing(c.target, band, lane, c.scroll), c.shown);
  }
}

} // namespace
