#pragma once
// The session outline of the history sidebar: group rows that open and close, session, unassigned and more
// rows that can be chosen; rows light up under the pointer and the chosen one keeps an accent wash.
//
// Keyboard (the outline takes the focus on a click and on Tab, while it has rows): Up, Down, Home, End and the
// page keys move through the rows shown, and a session or the unassigned row moved to is chosen as a click
// chooses it; Right opens a group (on an open one it goes to its first row), Left closes it (on a row inside a
// group it goes to the group); Return and Space act as a click on the row (a group opens or closes, "more"
// loads the next sessions). The focus ring marks the row the keys are on.
#include "kit/KitFocusRing.h"
#include "library/core/HistoryTree.h"

#include <QSet>
#include <QWidget>

#include <functional>

class HistoryOutline : public QWidget, public KitFocusShape {
 public:
  explicit HistoryOutline(QWidget* parent = nullptr);

  void setTree(const HistoryTreeNodes& roots, const QSet<QString>& expanded);
  QSet<QString> expandedKeys() const { return expanded; }
  void setExpanded(const QString& groupKey, bool open);
  // Selects exactly this node's row (opening its group), or clears the selection.
  void selectNode(const HistoryTreeNode* node);
  const HistoryTreeNode* selectedNode() const { return selected; }
  const HistoryTreeNode* hoveredNode() const { return hovered; }
  // As a click would: groups open or close, other rows are chosen.
  void click(const HistoryTreeNode* node);
  // Rows in display order with their top edge.
  QList<std::pair<const HistoryTreeNode*, int>> visibleRows() const;
  void setHovered(const HistoryTreeNode* node);
  // The row the keys are on: the last one moved to or clicked, else the chosen one.
  const HistoryTreeNode* keyRow() const;

  std::function<void(const HistoryTreeNode*)> onChoose;

  QSize sizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  QPainterPath focusRingMask() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  bool event(QEvent*) override;

 private:
  static int rowHeight(const HistoryTreeNode* node);
  const HistoryTreeNode* nodeAt(int y) const;
  QRect rowRect(const HistoryTreeNode* node) const;
  void relayout();
  // Puts the keys on `node`, shows it, and chooses it when it is a session or the unassigned row.
  void moveKeysTo(const HistoryTreeNode* node);

  HistoryTreeNodes roots;
  QSet<QString> expanded;
  const HistoryTreeNode* selected = nullptr;
  const HistoryTreeNode* hovered = nullptr;
  // Kept by key: a new tree (a page of sessions more) keeps the keys where they were.
  QString keyRowKey;
};
