#pragma once
// The session outline of the history sidebar: group rows that open and close, session, unassigned and more
// rows that can be chosen; rows light up under the pointer and the chosen one keeps an accent wash.
#include "library/core/HistoryTree.h"

#include <QSet>
#include <QWidget>

#include <functional>

class HistoryOutline : public QWidget {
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

  std::function<void(const HistoryTreeNode*)> onChoose;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  bool event(QEvent*) override;

 private:
  static int rowHeight(const HistoryTreeNode* node);
  const HistoryTreeNode* nodeAt(int y) const;
  void relayout();

  HistoryTreeNodes roots;
  QSet<QString> expanded;
  const HistoryTreeNode* selected = nullptr;
  const HistoryTreeNode* hovered = nullptr;
};
