#include "library/LibraryList.h"

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/PlainToolTip.h"
#include "kit/RoundedSurface.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/ListKeys.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "library/LibraryListAccessible.h"
#include "library/LibraryWidgets.h"
#include "library/core/MachineLibraryCore.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int boxSide = 16;

// The list's check box: off, on, or mixed (a dash), in the kit's colours; faded while it cannot be used.
void paintCheckBox(QPainter& painter, const QWidget* on, const QRect& area, Qt::CheckState state, bool enabled) {
  painter.save();
  if (!enabled) painter.setOpacity(0.45);
  const QRectF box = QRectF(area).adjusted(1.5, 1.5, -1.5, -1.5);
  QPainterPath path;
  path.addRoundedRect(box, 3.5, 3.5);
  if (state == Qt::Unchecked) {
    painter.fillPath(path, resolved(on, FlightTheme::bg1));
    painter.setPen(QPen(resolved(on, SystemColors::secondaryLabel), 1));
    painter.drawPath(path);
  } else {
    painter.fillPath(path, resolved(on, Palette::signal));
    painter.setPen(QPen(resolved(on, Palette::onSignal), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (state == Qt::PartiallyChecked) {
      painter.drawLine(QPointF(box.left() + 3, box.center().y()), QPointF(box.right() - 3, box.center().y()));
    } else {
      const QPointF a(box.left() + 2.8, box.center().y() + 0.2), b(box.left() + 5.4, box.bottom() - 3),
          c(box.right() - 2.6, box.top() + 3.2);
      painter.drawPolyline(QList<QPointF>{a, b, c});
    }
  }
  painter.restore();
}

QFont headingFont() { return kitFont(12, KitWeight::bold); }

}  // namespace

LibraryList::LibraryList(MachineLibraryCore& rules, QWidget* parent) : QWidget(parent), core(rules) {
  static const bool accessible = (QAccessible::installFactory(libraryListAccessibleFactory), true);
  (void)accessible;
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAutoFillBackground(false);
}

void LibraryList::reload() {
  const int count = int(core.entries().size());
  tops.assign(1, margin);
  tops.reserve(size_t(count) + 1);
  for (int row = 0; row < count; ++row) tops.push_back(tops.back() + (isHeading(row) ? headingHeight : entryHeight));
  if (focus && focus->row >= count) focus.reset();
  // The focus stays on its row; on its control while that can still be used.
  if (focus) {
    const bool heading = isHeading(focus->row);
    const bool usable = focus->part == Part::box ? boxEnabled(focus->row) : (focus->part == Part::title) == heading;
    if (!usable) focus = rowControl(focus->row);
  }
  pressed.reset();
  setMinimumHeight(tops.back() + margin);
  updateGeometry();
  update();
}

QSize LibraryList::sizeHint() const { return {200, tops.back() + margin}; }

bool LibraryList::isHeading(int row) const { return core.isHeading(row); }

QRect LibraryList::rowRect(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  return QRect(0, tops[size_t(row)], width(), tops[size_t(row) + 1] - tops[size_t(row)]);
}

int LibraryList::rowAt(int y) const {
  if (y < tops.front() || y >= tops.back()) return -1;
  return int(std::upper_bound(tops.begin(), tops.end(), y) - tops.begin()) - 1;
}

QRect LibraryList::checkBoxRect(int row) const {
  const QRect area = rowRect(row);
  if (area.isNull()) return {};
  return QRect(12 + 18 * core.rowLevel(row), area.top() + (area.height() - boxSide) / 2, boxSide, boxSide);
}

QRect LibraryList::titleRect(int row) const {
  if (!isHeading(row)) return {};
  const QRect box = checkBoxRect(row);
  const int left = box.right() + 1 + 8;
  return QRect(left, rowRect(row).top(), std::max(0, width() - 12 - left), rowRect(row).height());
}

LibraryList::Part LibraryList::partAt(int row, const QPoint& point) const {
  if (checkBoxRect(row).contains(point)) return Part::box;
  if (titleRect(row).contains(point)) return Part::title;
  return Part::row;
}

bool LibraryList::boxEnabled(int row) const {
  return isHeading(row) ? core.headingCell(row).checkEnabled : core.entryCell(row).checkEnabled;
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void LibraryList::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The list lies edge to edge in its card: rows scrolling under the card's corners and edges stay inside its border.
  clipToRoundedSurface(painter, this);
  const QFont titleFont = kitFont(12, KitWeight::semibold);
  const QFont detailFont = kitFont(12, KitWeight::regular);
  const QFont boldFont = headingFont();
  const QFontMetrics titleMetrics(titleFont), detailMetrics(detailFont), boldMetrics(boldFont);
  const std::optional<int> chosen = core.selectedRow();
  const int first = std::max(0, rowAt(event->rect().top()));
  for (int row = first; row < rowCount() && tops[size_t(row)] <= event->rect().bottom(); ++row) {
    const QRect area = rowRect(row);
    const QRect box = checkBoxRect(row);
    if (isHeading(row)) {
      const LibraryHeadingCell cell = core.headingCell(row);
      paintCheckBox(painter, this, box, cell.check, cell.checkEnabled);
      const QRect title = titleRect(row);
      painter.setFont(boldFont);
      painter.setPen(resolved(this, SystemColors::label));
      painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft, boldMetrics.elidedText(cell.title, Qt::ElideMiddle, title.width()));
      continue;
    }
    const LibraryEntryCell cell = core.entryCell(row);
    paintListRowBackground(painter, this, QRectF(area), chosen == row);
    paintCheckBox(painter, this, box, cell.checked ? Qt::Checked : Qt::Unchecked, cell.checkEnabled);
    const double left = box.right() + 1 + 10;
    const double available = std::max(0.0, width() - 12 - left);
    const double block = titleMetrics.height() + 3 + detailMetrics.height();
    const QRectF titleArea(left, area.top() + (area.height() - block) / 2, available, titleMetrics.height());
    const QRectF detailArea(left, titleArea.bottom() + 3, available, detailMetrics.height());
    painter.setFont(titleFont);
    painter.setPen(resolved(this, SystemColors::label));
    painter.drawText(titleArea, Qt::AlignVCenter | Qt::AlignLeft,
                     titleMetrics.elidedText(cell.title, Qt::ElideRight, int(available)));
    painter.setFont(detailFont);
    painter.setPen(resolved(this, cell.good ? SystemColors::secondaryLabel : Palette::amber));
    painter.drawText(detailArea, Qt::AlignVCenter | Qt::AlignLeft,
                     detailMetrics.elidedText(cell.detail, Qt::ElideMiddle, int(available)));
  }
}

QPainterPath LibraryList::focusRingMask() const {
  QPainterPath ring;
  if (!focusVisible) return ring;
  // Nothing in the list can take the keys yet (its boxes wait for a read): the ring goes round the list in sight.
  if (!focus || focus->row >= rowCount()) return roundedSurfaceRing(this);
  if (focus->part == Part::box) {
    ring.addRoundedRect(QRectF(checkBoxRect(focus->row)).adjusted(-1.5, -1.5, 1.5, 1.5), 5, 5);
  } else if (focus->part == Part::title) {
    const QRect title = titleRect(focus->row);
    const int text = std::min(title.width(), QFontMetrics(headingFont()).horizontalAdvance(core.headingCell(focus->row).title));
    ring.addRoundedRect(QRectF(title.left() - 6, title.center().y() - 11, text + 12, 22), 6, 6);
  } else {
    ring.addRoundedRect(QRectF(rowRect(focus->row)).adjusted(4, 4, -4, -4), 6, 6);
  }
  return ring;
}

// ---- Mouse ---------------------------------------------------------------------------------------------------

void LibraryList::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const int row = rowAt(point.y());
  focusVisible = false;
  pressed.reset();
  if (row < 0) return;
  const Part part = partAt(row, point);
  // A box that cannot be used lets the press through to its row.
  if (part == Part::title || (part == Part::box && boxEnabled(row))) {
    pressed = Focus{row, part};
    focus = pressed;
    update();
    return;
  }
  focus = rowControl(row);
  if (!isHeading(row)) choose(row);
  update();
}

void LibraryList::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int row = rowAt(point.y());
  setCursor(row >= 0 && partAt(row, point) == Part::title ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LibraryList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed) return;
  const Focus control = *pressed;
  pressed.reset();
  const QPoint point = event->position().toPoint();
  // As a button: only a release over what was pressed counts.
  if (rowAt(point.y()) == control.row && partAt(control.row, point) == control.part) press(control);
}

QVariant LibraryList::inputMethodQuery(Qt::InputMethodQuery query) const {
  // Where the focus is: a scroll area brings this into sight rather than the middle of a long list.
  if (query == Qt::ImCursorRectangle && focus && focus->row < rowCount()) return rowRect(focus->row);
  return QWidget::inputMethodQuery(query);
}

bool LibraryList::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const int row = rowAt(help->pos().y());
  QString tip;
  if (row >= 0 && !isHeading(row)) {
    tip = core.entryCell(row).detail;
  } else if (row >= 0 && partAt(row, help->pos()) == Part::title) {
    tip = core.headingCell(row).tooltip;
  }
  // Names, sources and paths come from the backend.
  showPlainToolTip(help->globalPos(), tip, this);
  return true;
}

// ---- Actions -------------------------------------------------------------------------------------------------

void LibraryList::press(const Focus& control) {
  if (control.row < 0 || control.row >= rowCount()) return;
  if (control.part == Part::title) {
    core.toggleGroup(control.row);
  } else if (control.part == Part::box && isHeading(control.row)) {
    core.toggleGroupSelection(control.row);
  } else if (control.part == Part::box) {
    // While the rules are busy the box keeps its state: it is drawn from the rules either way, and the rules have
    // the list drawn again (with the headings over the entry) when it changes.
    core.toggleCandidate(control.row, !core.entryCell(control.row).checked);
  }
}

void LibraryList::choose(int row) {
  if (!core.canSelectRow(row)) return;
  const std::optional<int> before = core.selectedRow();
  core.selectRow(row);
  if (before) update(rowRect(*before));
  update(rowRect(row));
}

// ---- Keyboard ------------------------------------------------------------------------------------------------

std::vector<LibraryList::Part> LibraryList::controls(int row) const {
  std::vector<Part> parts;
  if (boxEnabled(row)) parts.push_back(Part::box);
  if (isHeading(row)) parts.push_back(Part::title);
  return parts;
}

std::optional<LibraryList::Focus> LibraryList::stepControl(std::optional<Focus> from, bool next) const {
  const int count = rowCount();
  if (count == 0) return std::nullopt;
  int row = from ? from->row : (next ? 0 : count - 1);
  // Where in its row the search starts: after (or before) the current control, or at the row's edge.
  std::vector<Part> parts = controls(row);
  auto at = parts.end();
  if (from) at = std::find(parts.begin(), parts.end(), from->part);
  if (next) {
    auto candidate = from && at != parts.end() ? at + 1 : (from ? parts.end() : parts.begin());
    if (candidate != parts.end()) return Focus{row, *candidate};
    for (++row; row < count; ++row) {
      parts = controls(row);
      if (!parts.empty()) return Focus{row, parts.front()};
    }
  } else {
    if (from && at != parts.end() && at != parts.begin()) return Focus{row, *(at - 1)};
    if (!from && !parts.empty()) return Focus{row, parts.back()};
    for (--row; row >= 0; --row) {
      parts = controls(row);
      if (!parts.empty()) return Focus{row, parts.back()};
    }
  }
  return std::nullopt;
}

LibraryList::Focus LibraryList::rowControl(int row) const {
  if (isHeading(row)) return {row, Part::title};
  return {row, boxEnabled(row) ? Part::box : Part::row};
}

void LibraryList::moveFocus(const Focus& to) {
  focus = to;
  focusVisible = true;
  revealInScroll(this, rowRect(to.row));
  update();
}

bool LibraryList::focusNextPrevChild(bool next) {
  if (hasFocus()) {
    if (const auto to = stepControl(focus, next)) {
      moveFocus(*to);
      return true;
    }
  }
  return QWidget::focusNextPrevChild(next);
}

void LibraryList::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  const bool forward = event->reason() == Qt::TabFocusReason;
  if (forward || event->reason() == Qt::BacktabFocusReason) {
    focusVisible = true;
    if (const auto to = stepControl(std::nullopt, forward)) moveFocus(*to);
  }
}

void LibraryList::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void LibraryList::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
  const std::optional<Focus> current = focus && focus->row < rowCount() ? focus : std::nullopt;
  const int pageRows = std::max(1, visibleRegion().boundingRect().height() / entryHeight);
  if (plain && key == Qt::Key_Space && current) {
    focusVisible = true;
    press(*current);
    update();
    return;
  }
  if (plain && current && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right || key == Qt::Key_Left)) {
    const bool heading = isHeading(current->row);
    const bool expanded = heading && core.headingCell(current->row).expanded;
    if (heading && (key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Right && !expanded) ||
                    (key == Qt::Key_Left && expanded))) {
      core.toggleGroup(current->row);
      moveFocus(rowControl(current->row));
    } else if (key == Qt::Key_Left) {
      // To the heading this row is listed under.
      const int level = core.rowLevel(current->row);
      for (int row = current->row - 1; row >= 0; --row) {
        if (isHeading(row) && core.rowLevel(row) < level) {
          moveFocus(rowControl(row));
          break;
        }
      }
    }
    return;
  }
  const auto row = plain ? rowAfterKey(key, current ? std::optional<int>(current->row) : std::nullopt, rowCount(), pageRows)
                         : std::nullopt;
  if (!row) {
    QWidget::keyPressEvent(event);
    return;
  }
  moveFocus(rowControl(*row));
  if (!isHeading(*row)) choose(*row);
}
