// Pointer, keyboard and menus of the diagram: hover, open and close cards, select rows, reorder a column by
// dragging or from the context menu, the group menu, the keyboard's cursor among cards and rows, Escape and the
// wheel.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "topology/FlightTopology.h"

namespace {
constexpr double kDragDistance = 5;

QString kindOf(const StarNode& node)
{
  return node.left ? QStringLiteral("account") : QStringLiteral("machine");
}

bool contains(const KitRect& r, QPointF p)
{
  return p.x() >= r.x && p.x() <= r.x + r.width && p.y() >= r.y && p.y() <= r.y + r.height;
}

QStringList columnIds(const std::vector<StarNode>& nodes, bool left)
{
  QStringList ids;
  for (const StarNode& node : nodes) {
    if (node.left == left)
      ids << node.id;
  }
  return ids;
}
} // namespace

const StarNode* FlightTopology::cardAt(QPointF point) const
{
  for (const StarNode& card : nodesDrawn_) {
    if (contains(card.rect, point))
      return &card;
  }
  return nullptr;
}

QString FlightTopology::tooltipAt(QPointF point) const
{
  const StarNode* card = cardAt(point);
  return card ? nodeTooltip(*card) : QString();
}

void FlightTopology::mouseMoveEvent(QMouseEvent* event)
{
  pointer_ = event->position();
  if (dragNode_ && (event->buttons() & Qt::LeftButton)) {
    dragTo(event->position());
    return;
  }
  const StarNode* card = cardAt(event->position());
  model_.setHovered(card ? std::optional<QString>(card->id) : std::nullopt);
  if (!card)
    QToolTip::hideText();
  pictureChanged();
}

void FlightTopology::enterEvent(QEnterEvent* event)
{
  QWidget::enterEvent(event);
  pointer_ = event->position();
}

void FlightTopology::leaveEvent(QEvent* event)
{
  QWidget::leaveEvent(event);
  pointer_.reset();
  model_.setHovered(std::nullopt);
  QToolTip::hideText();
  pictureChanged();
}

void FlightTopology::cardsMoved(const std::vector<StarNode>& drawn, const std::vector<StarNode>& next)
{
  if (!pointer_ || hoverPending_)
    return;
  const bool same = std::equal(drawn.begin(), drawn.end(), next.begin(), next.end(),
                               [](const StarNode& a, const StarNode& b) { return a.id == b.id && a.rect == b.rect; });
  if (same)
    return;
  // Not within the paint: the hover changes the picture.
  hoverPending_ = true;
  QTimer::singleShot(0, this, [this] {
    hoverPending_ = false;
    hoverWherePointerRests();
  });
}

void FlightTopology::hoverWherePointerRests()
{
  // A held button leaves the hover to the drag or the release; over the drawer, or with a pop-up open, the pointer
  // is not the diagram's.
  if (!pointer_ || QGuiApplication::mouseButtons() != Qt::NoButton || QApplication::activePopupWidget() ||
      (drawerView_ && drawerView_->isVisible() && drawerView_->underMouse()))
    return;
  const StarNode* card = cardAt(*pointer_);
  const std::optional<QString> id = card ? std::optional<QString>(card->id) : std::nullopt;
  if (id == model_.hovered())
    return;
  model_.setHovered(id);
  pictureChanged();
}

void FlightTopology::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const QPointF point = event->position();
  const FlightHub::Geometry g = model_.positioned().geometry;
  if (point.y() >= g.top && point.y() <= g.bottom) {
    if (const StarNode* card = cardAt(point)) {
      dragNode_ = *card;
      dragStart_ = point;
      draggingNode_ = false;
      return;
    }
  }
  closeDrawer();
}

void FlightTopology::dragTo(QPointF point)
{
  const StarNode& d = *dragNode_;
  if (d.isGroup)
    return;
  if (!draggingNode_ && QLineF(point, dragStart_).length() < kDragDistance)
    return;
  draggingNode_ = true;
  const FlightLayout layout = model_.positioned();
  const auto target = std::find_if(layout.nodes.begin(), layout.nodes.end(), [&](const StarNode& card) {
    return card.left == d.left && card.id != d.id && contains(card.rect, point);
  });
  if (target == layout.nodes.end())
    return;
  const auto ids = draggedIds(columnIds(model_.nodes(), d.left), d.id, *target, point.y());
  if (!ids)
    return;
  (d.left ? model_.leftOrder : model_.rightOrder) = *ids;
  pictureChanged();
}

void FlightTopology::saveOrder(bool left)
{
  if (left)
    defaults_.setValue(FlightTopologyModel::kLeftOrderKey, model_.leftOrder);
  else
    defaults_.setValue(FlightTopologyModel::kRightOrderKey, model_.rightOrder);
}

void FlightTopology::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton || !dragNode_)
    return;
  const StarNode d = *dragNode_;
  dragNode_.reset();
  if (draggingNode_) {
    saveOrder(d.left);
    draggingNode_ = false;
    pictureChanged();
    return;
  }
  const QPointF point = event->position();
  if (!contains(d.rect, point))
    return;
  // The keyboard goes on from what was clicked.
  cursor_ = StarCursor{d.left, d.id, std::nullopt};
  if (d.isGroup) {
    showGroupMenu(d);
    return;
  }
  if (const std::optional<qsizetype> row = d.isFocused ? starRowAt(d, point.y()) : std::nullopt) {
    cursor_->rowId = d.childIDs[*row];
    pressRow(d.left, d.childIDs[*row], d.children.value(*row));
    return;
  }
  openNode(d);
}

void FlightTopology::pressCard(const QString& id, bool left)
{
  const FlightLayout layout = model_.positioned();
  const StarNode* card = laidOutCard(layout.nodes, id, left);
  if (!card)
    return;
  if (card->isGroup)
    showGroupMenu(*card);
  else
    openNode(*card);
}

void FlightTopology::pressRow(bool left, const QString& rowId, const QString& text)
{
  if (model_.onSelect)
    model_.onSelect(left ? QStringLiteral("conversation") : QStringLiteral("binding"), rowId, text);
}

void FlightTopology::openNode(const StarNode& card)
{
  std::optional<QString>& focus = card.left ? model_.focusedLeft : model_.focusedRight;
  const bool closing = focus == card.id;
  focus = closing ? std::nullopt : std::optional<QString>(card.id);
  // A card opened (from its group's menu too) takes the keyboard.
  if (!closing)
    cursor_ = StarCursor{card.left, card.id, std::nullopt};
  (card.left ? model_.leftScroll : model_.rightScroll) = 0;
  model_.drawer().hidden = true;
  if (model_.onDrawerChanged)
    model_.onDrawerChanged();
  if (closing) {
    const std::optional<QString>& other = card.left ? model_.focusedRight : model_.focusedLeft;
    std::optional<StarNode> next;
    if (other) {
      for (const StarNode& node : model_.nodes()) {
        if (node.left != card.left && node.id == *other) {
          next = node;
          break;
        }
      }
    }
    model_.selected = next;
    if (next) {
      if (model_.onSelect)
        model_.onSelect(kindOf(*next), next->id, next->name);
    } else if (model_.onClear) {
      model_.onClear();
    }
  } else {
    model_.selected = card;
    if (model_.onSelect)
      model_.onSelect(kindOf(card), card.id, card.name);
    if (model_.onSelectNode)
      model_.onSelectNode(kindOf(card), card.id);
  }
  pictureChanged();
}

void FlightTopology::closeDrawer()
{
  if (!model_.selected && !model_.focusedLeft && !model_.focusedRight)
    return;
  model_.selected.reset();
  model_.focusedLeft.reset();
  model_.focusedRight.reset();
  model_.drawer().hidden = true;
  if (model_.onDrawerChanged)
    model_.onDrawerChanged();
  if (model_.onClear)
    model_.onClear();
  pictureChanged();
}

QMenu* FlightTopology::buildMenu(const std::vector<StarMenuItem>& items, QWidget* parent)
{
  auto* menu = new QMenu(parent);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const StarMenuItem& item : items) {
    QAction* action = menu->addAction(item.title);
    connect(action, &QAction::triggered, this, [this, item] { performMenuItem(item); });
  }
  return menu;
}

void FlightTopology::showGroupMenu(const StarNode& group)
{
  lastMenu = groupMenuItems(model_.nodes(), group);
  if (!popupMenus || lastMenu.empty())
    return;
  buildMenu(lastMenu, this)->popup(mapToGlobal(QPointF(group.rect.x, group.rect.y + group.rect.height).toPoint()));
}

std::vector<StarMenuItem> FlightTopology::contextMenuAt(QPointF point) const
{
  for (const StarNode& card : nodesDrawn_) {
    if (!card.isGroup && contains(card.rect, point))
      return contextMenuItems(card);
  }
  return {};
}

void FlightTopology::contextMenuEvent(QContextMenuEvent* event)
{
  if (event->reason() == QContextMenuEvent::Keyboard) {
    showCursorMenu();
    return;
  }
  lastMenu = contextMenuAt(event->pos());
  if (popupMenus && !lastMenu.empty())
    buildMenu(lastMenu, this)->popup(event->globalPos());
}

void FlightTopology::performMenuItem(const StarMenuItem& item)
{
  const std::vector<StarNode> nodes = model_.nodes();
  const std::optional<StarNode> node = representedNode(nodes, item.id, item.side);
  if (!node)
    return;
  if (item.action == QLatin1String("select")) {
    openNode(*node);
  } else if (item.action == QLatin1String("details")) {
    model_.selected = node;
    model_.refreshDrawer();
    model_.drawer().hidden = false;
    if (model_.onDrawerChanged)
      model_.onDrawerChanged();
    pictureChanged();
  } else {
    const auto ids = movedIds(columnIds(nodes, node->left), node->id, item.action == QLatin1String("up") ? -1 : 1);
    if (!ids)
      return;
    (node->left ? model_.leftOrder : model_.rightOrder) = *ids;
    saveOrder(node->left);
    pictureChanged();
  }
}

void FlightTopology::keyPressEvent(QKeyEvent* event)
{
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (key == Qt::Key_Escape) {
    closeDrawer();
    return;
  }
  if ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
    // Under X the menu key's context menu event comes first: its menu is open and this key went past it.
    if (!QApplication::activePopupWidget())
      showCursorMenu();
    return;
  }
  if (modifiers == Qt::NoModifier) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      pressCursor();
      return;
    }
    const FlightLayout layout = model_.positioned();
    if (const std::optional<StarCursor> cursor = cursorNow(layout)) {
      if (const std::optional<StarCursor> to = starCursorAfterKey(key, *cursor, layout.nodes)) {
        moveCursor(*to);
        return;
      }
    }
  }
  QWidget::keyPressEvent(event);
}

void FlightTopology::focusInEvent(QFocusEvent* event)
{
  QWidget::focusInEvent(event);
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
    revealCursor();
  else
    cursor_ = cursorNow(model_.positioned());
}

QVariant FlightTopology::inputMethodQuery(Qt::InputMethodQuery query) const
{
  // Where the keyboard is: a menu opened by its key comes up there.
  if (query == Qt::ImCursorRectangle) {
    const FlightLayout layout = model_.positioned();
    if (const std::optional<StarCursor> cursor = cursorNow(layout)) {
      if (const std::optional<KitRect> r = starCursorRect(*cursor, layout.nodes))
        return QRectF(r->x, r->y, r->width, r->height).toRect();
    }
  }
  return QWidget::inputMethodQuery(query);
}

std::optional<StarCursor> FlightTopology::cursorNow(const FlightLayout& layout) const
{
  return settledStarCursor(cursor_, nodesDrawn_, layout.nodes);
}

void FlightTopology::moveCursor(const StarCursor& to)
{
  cursor_ = to;
  revealCursor();
  pictureChanged();
}

void FlightTopology::revealCursor()
{
  const FlightLayout layout = model_.positioned();
  cursor_ = cursorNow(layout);
  if (!cursor_)
    return;
  const std::optional<KitRect> target = starCursorRect(*cursor_, layout.nodes);
  if (!target)
    return;
  double& scroll = cursor_->left ? model_.leftScroll : model_.rightScroll;
  const double shown = starScrollShowing(*target, layout.geometry, cursor_->left ? layout.left : layout.right, scroll);
  if (shown == scroll)
    return;
  scroll = shown;
  pictureChanged();
}

void FlightTopology::pressCursor()
{
  const FlightLayout layout = model_.positioned();
  cursor_ = cursorNow(layout);
  if (!cursor_)
    return;
  if (cursor_->rowId) {
    const StarNode* card = laidOutCard(layout.nodes, cursor_->cardId, cursor_->left);
    const qsizetype row = card ? card->childIDs.indexOf(*cursor_->rowId) : -1;
    if (row >= 0)
      pressRow(card->left, *cursor_->rowId, card->children.value(row));
  } else {
    pressCard(cursor_->cardId, cursor_->left);
  }
  revealCursor();
}

void FlightTopology::showCursorMenu()
{
  const FlightLayout layout = model_.positioned();
  cursor_ = cursorNow(layout);
  const StarNode* card = cursor_ ? laidOutCard(layout.nodes, cursor_->cardId, cursor_->left) : nullptr;
  // A group card has no menu of its own, as a right click finds.
  lastMenu = card && !card->isGroup ? contextMenuItems(*card) : std::vector<StarMenuItem>{};
  if (!popupMenus || lastMenu.empty())
    return;
  const KitRect at = starCursorRect(*cursor_, layout.nodes).value_or(card->rect);
  buildMenu(lastMenu, this)->popup(mapToGlobal(QPointF(at.x, at.y + at.height).toPoint()));
}

void FlightTopology::wheelEvent(QWheelEvent* event)
{
  const QPoint pixels = event->pixelDelta();
  const double delta = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 8.0;
  // A wheel turned towards the user (negative delta) shows the cards further down.
  model_.scrollWheel(event->position().x(), -delta);
  pictureChanged();
}
