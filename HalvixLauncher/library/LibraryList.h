#pragma once
// The Skills and MCP list, drawn rather than built from a widget per row: heading rows (32 points: a tri-state
// box and the expanding title) and entry rows (48 points: a box, the name and its state line, amber when
// something is wrong), indented by level. Texts and states are read from the library's rules for the rows on
// screen only, so a list of ten thousand entries opens, closes and checks as fast as one of ten.
//
// Mouse: a box or a heading's title acts on a click (press and release on it); pressing elsewhere on an entry
// row chooses it. Keyboard: Tab and Shift+Tab step through the enabled boxes and the titles, then leave the
// list; Up, Down, Home, End and the page keys move through the rows (an entry row is chosen); Space presses the
// focused box or title; Return, Right and Left open and close a heading (Left on an entry goes to its heading).
#include "kit/KitFocusRing.h"

#include <QVariant>
#include <QWidget>

#include <optional>
#include <vector>

class MachineLibraryCore;

class LibraryList : public QWidget, public KitFocusShape {
  Q_OBJECT

 public:
  static constexpr int headingHeight = 32;
  static constexpr int entryHeight = 48;
  // Space above the first row and below the last.
  static constexpr int margin = 4;

  explicit LibraryList(MachineLibraryCore& rules, QWidget* parent = nullptr);

  // The rows changed in number or kind: measured again and drawn. The chosen row lives in the rules.
  void reload();

  int rowCount() const { return int(tops.size()) - 1; }
  QRect rowRect(int row) const;
  QRect checkBoxRect(int row) const;
  // A heading's title, the part of the row a click opens or closes.
  QRect titleRect(int row) const;
  // The row at a height of the list, or -1.
  int rowAt(int y) const;

  // The control the keyboard acts on, and whether it is shown (only after keyboard use).
  enum class Part { box, title, row };
  struct Focus {
    int row = 0;
    Part part = Part::row;
    bool operator==(const Focus&) const = default;
  };
  std::optional<Focus> focusedControl() const { return focus; }
  // Acts on a control as a click or Space does: a box toggles, a title opens or closes its heading.
  void press(const Focus& control);
  bool focusShown() const { return focusVisible; }
  MachineLibraryCore& rules() const { return core; }

  QSize sizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  QPainterPath focusRingMask() const override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent*) override;

 private:
  bool isHeading(int row) const;
  // The part of a row under a point: its box, its title (headings) or the row.
  Part partAt(int row, const QPoint& point) const;
  bool boxEnabled(int row) const;
  // The enabled controls of a row in Tab order.
  std::vector<Part> controls(int row) const;
  std::optional<Focus> stepControl(std::optional<Focus> from, bool next) const;
  // What Up and Down land on in a row: a heading's title, an entry's box, or the entry row when its box is off.
  Focus rowControl(int row) const;
  void moveFocus(const Focus& to);
  void choose(int row);

  MachineLibraryCore& core;
  // Top of every row, and the bottom of the last one at the end.
  std::vector<int> tops{margin};
  std::optional<Focus> focus;
  bool focusVisible = false;
  std::optional<Focus> pressed;
};
