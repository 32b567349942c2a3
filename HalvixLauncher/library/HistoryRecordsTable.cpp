#include "library/HistoryRecordsTable.h"

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/PlainToolTip.h"
#include "kit/RoundedSurface.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "library/LibraryWidgets.h"
#include "library/core/HistoryRules.h"
#include "shell/core/ReplyFields.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>


namespace {

struct RecordCell {
  QString tool, status, folder, folderTip, time;
  DynColor statusColour;
};

RecordCell cellOf(const QJsonObject& record, const QTimeZone& zone) {
  const auto status = history::recordStatus(record);
  DynColor colour = SystemColors::secondaryLabel;
  switch (status.tone) {
    case history::StatusTone::bad: colour = Palette::bad; break;
    case history::StatusTone::amber: colour = Palette::amber; break;
    case history::StatusTone::signal: colour = Palette::signalBright; break;
    case history::StatusTone::secondary: break;
  }
  const auto started = history::positiveMillis(record, QStringLiteral("startedAt"));
  return {reply::textOr(record, QStringLiteral("tool"), QStringLiteral("未记录的调用")), status.text,
          reply::textOr(record, QStringLiteral("folderName"), QStringLiteral("未关联文件夹")) + QStringLiteral(" · ") +
              history::recordSourceLabel(record),
          reply::textOr(record, QStringLiteral("folderPath"), QStringLiteral("记录未关联文件夹")),
          started ? history::recordTime(*started, zone) : QStringLiteral("时间未记录"), colour};
}

}  // namespace

HistoryRecordsTable::HistoryRecordsTable(QTimeZone zone, QWidget* parent) : QWidget(parent), zone(std::move(zone)) {
  setAccessibleName(QStringLiteral("本机调用记录"));
  setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
}

void HistoryRecordsTable::setRows(const std::vector<QJsonObject>& newRows) {
  rows = newRows;
  // A reload after more rows arrived keeps the chosen row; a reset empties the rows first.
  if (selected && size_t(*selected) >= rows.size()) selected.reset();
  setMinimumHeight(int(rows.size()) * rowHeight);
  updateGeometry();
  update();
}

void HistoryRecordsTable::selectRow(std::optional<int> row) {
  if (row && (*row < 0 || size_t(*row) >= rows.size())) row.reset();
  selected = row;
  update();
  if (onSelect) onSelect(row);
}

void HistoryRecordsTable::keyPressEvent(QKeyEvent* event) {
  const auto row = steppedRow(this, event, selected, int(rows.size()), rowHeight);
  if (!row) {
    QWidget::keyPressEvent(event);
  } else if (row != selected) {
    selectRow(*row);
  }
}

void HistoryRecordsTable::mousePressEvent(QMouseEvent* event) {
  const int row = int(event->position().y()) / rowHeight;
  selectRow(event->position().y() >= 0 && size_t(row) < rows.size() ? std::optional<int>(row) : std::nullopt);
}

bool HistoryRecordsTable::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const size_t row = size_t(help->pos().y() / rowHeight);
  if (row >= rows.size()) {
    showPlainToolTip(help->globalPos(), {}, this);
    return true;
  }
  const RecordCell cell = cellOf(rows[row], zone);
  const bool upper = help->pos().y() % rowHeight < 31;
  const bool right = help->pos().x() > width() * 0.6;
  showPlainToolTip(help->globalPos(), upper ? (right ? cell.status : cell.tool) : (right ? cell.time : cell.folderTip), this);
  return true;
}

QVariant HistoryRecordsTable::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImCursorRectangle) return listKeyboardSpot(this, selected, rowHeight);
  return QWidget::inputMethodQuery(query);
}

QPainterPath HistoryRecordsTable::focusRingMask() const { return roundedSurfaceRing(this); }

void HistoryRecordsTable::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The rounded frame around the list draws its background.
  clipToRoundedSurface(painter, this);
  const QFont toolFont = kitFont(12, KitWeight::semibold);
  const QFont statusFont = kitFont(12, KitWeight::medium);
  const QFont folderFont = kitFont(12, KitWeight::regular);
  QFont timeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  timeFont.setPointSizeF(qtPointSize(12));
  for (size_t i = 0; i < rows.size(); ++i) {
    const QRectF row(0, double(i) * rowHeight, width(), rowHeight);
    paintListRowBackground(painter, this, row, selected && size_t(*selected) == i);
    const RecordCell cell = cellOf(rows[i], zone);
    const double top = row.top() + 10;
    const int statusWidth = QFontMetrics(statusFont).horizontalAdvance(cell.status);
    const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(cell.time);
    const int toolHeight = QFontMetrics(toolFont).height();
    const QRectF statusRect(row.right() - 14 - statusWidth, top, statusWidth, toolHeight);
    const QRectF toolRect(14, top, statusRect.left() - 12 - 14, toolHeight);
    const QRectF timeRect(row.right() - 14 - timeWidth, toolRect.bottom() + 5, timeWidth, QFontMetrics(folderFont).height());
    const QRectF folderRect(14, timeRect.top(), timeRect.left() - 12 - 14, timeRect.height());
    painter.setFont(toolFont);
    painter.setPen(resolved(this, SystemColors::label));
    painter.drawText(toolRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(toolFont).elidedText(cell.tool, Qt::ElideRight, int(toolRect.width())));
    painter.setFont(statusFont);
    painter.setPen(resolved(this, cell.statusColour));
    painter.drawText(statusRect, Qt::AlignVCenter | Qt::AlignRight, cell.status);
    painter.setFont(folderFont);
    painter.setPen(resolved(this, SystemColors::secondaryLabel));
    painter.drawText(folderRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(folderFont).elidedText(cell.folder, Qt::ElideRight, int(folderRect.width())));
    painter.setFont(timeFont);
    painter.drawText(timeRect, Qt::AlignVCenter | Qt::AlignRight, cell.time);
  }
}
