#include "library/PlansTable.h"

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/PlainToolTip.h"
#include "kit/RoundedSurface.h"
#include "kit/core/SystemColors.h"
#include "library/LibraryWidgets.h"
#include "library/core/PlanRules.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PlansTable::PlansTable(QTimeZone zone, QWidget* parent) : QWidget(parent), zone(std::move(zone)) {
  setAccessibleName(QStringLiteral("本机计划快照"));
  setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
}

void PlansTable::setRows(const std::vector<QJsonObject>& newRows, std::optional<int> row, bool projectSource) {
  rows = newRows;
  project = projectSource;
  selected = row && *row >= 0 && size_t(*row) < rows.size() ? row : std::nullopt;
  setMinimumHeight(int(rows.size()) * rowHeight);
  updateGeometry();
  update();
}

QString PlansTable::title(int row) const {
  return row >= 0 && size_t(row) < rows.size() ? plans::rowTitle(rows[size_t(row)]) : QString();
}

QString PlansTable::subtitle(int row) const {
  return row >= 0 && size_t(row) < rows.size() ? plans::rowSubtitle(rows[size_t(row)], project, zone) : QString();
}

void PlansTable::click(int row) {
  if (row < 0 || size_t(row) >= rows.size()) return;
  selected = row;
  update();
  if (onSelect) onSelect(row);
}

void PlansTable::keyPressEvent(QKeyEvent* event) {
  const auto row = steppedRow(this, event, selected, int(rows.size()), rowHeight);
  if (!row) {
    QWidget::keyPressEvent(event);
  } else if (row != selected) {
    click(*row);
  }
}

void PlansTable::mousePressEvent(QMouseEvent* event) {
  if (event->position().y() >= 0) click(int(event->position().y()) / rowHeight);
}

bool PlansTable::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const int row = help->pos().y() / rowHeight;
  // Both lines carry the subtitle as their tool tip.
  showPlainToolTip(help->globalPos(), subtitle(row), this);
  return true;
}

QVariant PlansTable::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImCursorRectangle) return listKeyboardSpot(this, selected, rowHeight);
  return QWidget::inputMethodQuery(query);
}

QPainterPath PlansTable::focusRingMask() const { return roundedSurfaceRing(this); }

void PlansTable::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The rounded frame around the list draws its background.
  clipToRoundedSurface(painter, this);
  const QFont titleFont = kitFont(12, KitWeight::semibold);
  const QFont subtitleFont = kitFont(12, KitWeight::regular);
  const QFontMetrics titleMetrics(titleFont), subtitleMetrics(subtitleFont);
  for (size_t i = 0; i < rows.size(); ++i) {
    const QRectF row(0, double(i) * rowHeight, width(), rowHeight);
    paintListRowBackground(painter, this, row, selected && size_t(*selected) == i);
    const QRectF titleRect(14, row.top() + 9, row.width() - 28, titleMetrics.height());
    const QRectF subtitleRect(14, titleRect.bottom() + 5, titleRect.width(), subtitleMetrics.height());
    painter.setFont(titleFont);
    painter.setPen(resolved(this, SystemColors::label));
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                     titleMetrics.elidedText(title(int(i)), Qt::ElideRight, int(titleRect.width())));
    painter.setFont(subtitleFont);
    painter.setPen(resolved(this, SystemColors::secondaryLabel));
    painter.drawText(subtitleRect, Qt::AlignVCenter | Qt::AlignLeft,
                     subtitleMetrics.elidedText(subtitle(int(i)), Qt::ElideRight, int(subtitleRect.width())));
  }
}
