#include "library/HistoryOutline.h"

#include "kit/HoverFollowsPointer.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/PlainToolTip.h"
#include "kit/Symbols.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/ListKeys.h"
#include "library/LibraryWidgets.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
constexpr int indentation = 11;
// Rows a page key moves by: the shown height over a typical row.
constexpr int pageRowHeight = 32;

bool choosable(const HistoryTreeNode* node) {
  return node && (node->kind == HistoryTreeNode::Kind::session || node->kind == HistoryTreeNode::Kind::unassigned);
}
}  // namespace

HistoryOutline::HistoryOutline(QWidget* parent) : QWidget(parent) {
  hoverFollowsPointer();
  setMouseTracking(true);
  setAccessibleName(QStringLiteral("会话历史"));
}

int HistoryOutline::rowHeight(const HistoryTreeNode* node) {
  return node->kind == HistoryTreeNode::Kind::session ? 36 : 28;
}

QList<std::pair<const HistoryTreeNode*, int>> HistoryOutline::visibleRows() const {
  QList<std::pair<const HistoryTreeNode*, int>> rows;
  int top = 0;
  for (const auto& root : roots) {
    rows.append({root.get(), top});
    top += rowHeight(root.get());
    if (!expanded.contains(root->key)) continue;
    for (const auto& child : root->children) {
      rows.append({child.get(), top});
      top += rowHeight(child.get());
    }
  }
  return rows;
}

QSize HistoryOutline::sizeHint() const {
  int height = 0;
  for (const auto& [node, top] : visibleRows()) height = top + rowHeight(node);
  return {100, height};
}

void HistoryOutline::relayout() {
  // An outline without rows is no stop for Tab.
  setFocusPolicy(roots.empty() ? Qt::NoFocus : Qt::StrongFocus);
  setMinimumHeight(sizeHint().height());
  updateGeometry();
  update();
}

void HistoryOutline::setTree(const HistoryTreeNodes& newRoots, const QSet<QString>& open) {
  const HistoryTreeNode* keys = keyRow();
  const bool keysOnMore = keys && keys->kind == HistoryTreeNode::Kind::more && keys->key == keyRowKey;
  QSet<QString> shownBefore;
  for (const auto& [node, top] : visibleRows()) shownBefore.insert(node->key);
  roots = newRoots;
  expanded = open;
  selected = hovered = nullptr;
  // After "加载更多会话…" the keys go on to the first row the new page brought, where the user reads on, rather
  // than back to the chosen session (the "more" row is gone, or moved below the new rows).
  if (keysOnMore) {
    for (const auto& [node, top] : visibleRows()) {
      if (shownBefore.contains(node->key)) continue;
      keyRowKey = node->key;
      if (hasFocus() && KitFocusRing::keyboardInUse())
        QTimer::singleShot(0, this, [this] { revealInScroll(this, rowRect(keyRow())); });
      break;
    }
  }
  relayout();
}

void HistoryOutline::setExpanded(const QString& groupKey, bool open) {
  if (open) {
    expanded.insert(groupKey);
  } else {
    expanded.remove(groupKey);
  }
  relayout();
}

void HistoryOutline::selectNode(const HistoryTreeNode* node) {
  if (node && node->parent) expanded.insert(node->parent->key);
  selected = node;
  relayout();
}

void HistoryOutline::setHovered(const HistoryTreeNode* node) {
  if (hovered == node) return;
  hovered = node;
  update();
}

const HistoryTreeNode* HistoryOutline::nodeAt(int y) const {
  for (const auto& [node, top] : visibleRows()) {
    if (y >= top && y < top + rowHeight(node)) return node;
  }
  return nullptr;
}

QRect HistoryOutline::rowRect(const HistoryTreeNode* node) const {
  for (const auto& [row, top] : visibleRows()) {
    if (row == node) return QRect(0, top, width(), rowHeight(row));
  }
  return {};
}

const HistoryTreeNode* HistoryOutline::keyRow() const {
  const auto rows = visibleRows();
  for (const auto& [node, top] : rows) {
    if (!keyRowKey.isEmpty() && node->key == keyRowKey) return node;
  }
  for (const auto& [node, top] : rows) {
    if (node == selected) return node;
  }
  return rows.isEmpty() ? nullptr : rows.first().first;
}

QPainterPath HistoryOutline::focusRingMask() const {
  QPainterPath ring;
  if (const QRect row = rowRect(keyRow()); !row.isEmpty()) ring.addRoundedRect(QRectF(row).adjusted(2, 1, -2, -1), 6, 6);
  return ring;
}

QVariant HistoryOutline::inputMethodQuery(Qt::InputMethodQuery query) const {
  // Where the keys are: a scroll area that brings the outline into sight shows this row.
  if (query == Qt::ImCursorRectangle) {
    if (const QRect row = rowRect(keyRow()); !row.isEmpty()) return row;
  }
  return QWidget::inputMethodQuery(query);
}

void HistoryOutline::moveKeysTo(const HistoryTreeNode* node) {
  if (!node) return;
  keyRowKey = node->key;
  revealInScroll(this, rowRect(node));
  update();
  if (choosable(node) && node != selected) click(node);
}

void HistoryOutline::keyPressEvent(QKeyEvent* event) {
  const auto rows = visibleRows();
  const HistoryTreeNode* at = keyRow();
  if (rows.isEmpty() || !at || (event->modifiers() & ~Qt::KeypadModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  const bool group = at->kind == HistoryTreeNode::Kind::group;
  const bool open = group && expanded.contains(at->key);
  switch (event->key()) {
    case Qt::Key_Right:
      if (group && !open) {
        setExpanded(at->key, true);
      } else if (open && !at->children.empty()) {
        moveKeysTo(at->children.front().get());
      }
      return;
    case Qt::Key_Left:
      if (open) {
        setExpanded(at->key, false);
        revealInScroll(this, rowRect(at));
      } else if (at->parent) {
        moveKeysTo(at->parent);
      }
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      keyRowKey = at->key;
      click(at);
      return;
    default:
      break;
  }
  std::optional<int> current;
  for (int index = 0; index < rows.size(); ++index) {
    if (rows[index].first == at) current = index;
  }
  const int pageRows = std::max(1, visibleRegion().boundingRect().height() / pageRowHeight);
  if (const auto row = rowAfterKey(event->key(), current, int(rows.size()), pageRows)) {
    moveKeysTo(rows[*row].first);
    return;
  }
  QWidget::keyPressEvent(event);
}

void HistoryOutline::click(const HistoryTreeNode* node) {
  if (!node) return;
  if (node->kind == HistoryTreeNode::Kind::group) {
    setExpanded(node->key, !expanded.contains(node->key));
    return;
  }
  if (onChoose) onChoose(node);
}

void HistoryOutline::mouseMoveEvent(QMouseEvent* event) { setHovered(nodeAt(event->position().toPoint().y())); }
void HistoryOutline::leaveEvent(QEvent*) { setHovered(nullptr); }
void HistoryOutline::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const HistoryTreeNode* node = nodeAt(event->position().toPoint().y());
  if (node) keyRowKey = node->key;
  click(node);
}

bool HistoryOutline::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const HistoryTreeNode* node = nodeAt(help->pos().y());
    // Group names and session titles come from the backend and the relay.
    showPlainToolTip(help->globalPos(), node ? node->help.value_or(node->name) : QString(), this);
    return true;
  }
  return QWidget::event(event);
}

void HistoryOutline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont nameFont = kitFont(12, KitWeight::regular);
  const QFont monoFont = FlightTheme::mono(10, KitWeight::regular);
  for (const auto& [node, top] : visibleRows()) {
    const int level = node->parent ? 1 : 0;
    const QRectF rowRect(0, top, width(), rowHeight(node));
    const QRectF wash = rowRect.adjusted(2, 1, -2, -1);
    if (node == hovered) {
      QPainterPath path;
      path.addRoundedRect(wash, 6, 6);
      painter.fillPath(path, resolved(this, FlightTheme::bg2));
    }
    if (node == selected) {
      QPainterPath path;
      path.addRoundedRect(wash, 6, 6);
      painter.fillPath(path, resolved(this, FlightTheme::withAlpha(FlightTheme::accent, 0.11)));
    }
    const QRectF cell = rowRect.adjusted(level * indentation, 0, 0, 0);
    if (node->kind == HistoryTreeNode::Kind::group) {
      const QRectF icon(cell.left() + 4, cell.center().y() - 6.5, 13, 13);
      drawSymbol(painter, QStringLiteral("folder"), icon, symbolSide(13), KitWeight::regular,
                 resolved(this, FlightTheme::text3));
      const QString count = QString::number(node->children.size());
      painter.setFont(monoFont);
      const int countWidth = QFontMetrics(monoFont).horizontalAdvance(count);
      const QRectF countRect(cell.right() - 8 - countWidth, cell.top(), countWidth, cell.height());
      painter.setPen(resolved(this, FlightTheme::text3));
      painter.drawText(countRect, Qt::AlignVCenter | Qt::AlignRight, count);
      painter.setFont(nameFont);
      painter.setPen(resolved(this, FlightTheme::text2));
      const QRectF nameRect(icon.right() + 6, cell.top(), countRect.left() - 4 - icon.right() - 6, cell.height());
      painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(nameFont).elidedText(node->name, Qt::ElideRight, int(nameRect.width())));
      continue;
    }
    const QRectF nameRect(cell.left() + 8, cell.top() + 5, cell.width() - 16, 14);
    painter.setFont(nameFont);
    painter.setPen(resolved(this, FlightTheme::text1));
    painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(nameFont).elidedText(node->name, Qt::ElideMiddle, int(nameRect.width())));
    if (node->subtitle) {
      const QRectF subtitleRect(nameRect.left(), nameRect.bottom() + 1, nameRect.width(), 11);
      painter.setFont(monoFont);
      painter.setPen(resolved(this, FlightTheme::text3));
      painter.drawText(subtitleRect, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(monoFont).elidedText(*node->subtitle, Qt::ElideRight, int(subtitleRect.width())));
    }
  }
}
