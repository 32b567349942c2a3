#pragma once
// The rows of the Skills and MCP list: a heading row (32 points: a tri-state box and the expanding title) and
// an entry row (48 points: a box, the name and its state line, amber when something is wrong), indented by
// level. Their texts and states come from the library's rules; the rows only draw them and report clicks.
#include "library/core/MachineLibraryCore.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

// The list's check box: off, on, or mixed (a dash), drawn in the kit's colours.
class LibraryCheckBox : public QAbstractButton {
 public:
  explicit LibraryCheckBox(QWidget* parent = nullptr);
  void setCheckState(Qt::CheckState state);
  Qt::CheckState checkState() const { return state; }
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void nextCheckState() override;

 private:
  Qt::CheckState state = Qt::Unchecked;
};

class LibraryRow : public QWidget {
 public:
  static constexpr int headingHeight = 32;
  static constexpr int entryHeight = 48;

  LibraryRow(const LibraryHeadingCell& cell, QWidget* parent = nullptr);
  LibraryRow(const LibraryEntryCell& cell, QWidget* parent = nullptr);

  bool isHeading() const { return heading; }
  LibraryCheckBox* checkBox() const { return box; }
  QAbstractButton* titleButton() const { return title; }
  void setSelected(bool selected);
  bool selected() const { return chosen; }
  QString detailText() const { return entry.detail; }

  // Clicks: the box (with its new state), the heading's title, the row itself.
  std::function<void(bool on)> onCheck;
  std::function<void()> onHeading;
  std::function<void()> onChoose;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void place();

  bool heading;
  LibraryEntryCell entry;
  int level = 0;
  bool chosen = false;
  LibraryCheckBox* box;
  QAbstractButton* title = nullptr;
};
