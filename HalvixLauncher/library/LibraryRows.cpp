#include "library/LibraryRows.h"

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "library/LibraryWidgets.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The heading's title: "▾  Claude  (3)", bold, cut in the middle when narrow.
class HeadingTitle : public QAbstractButton {
 public:
  explicit HeadingTitle(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFont(kitFont(12, KitWeight::bold));
    setCursor(Qt::PointingHandCursor);
  }
  QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(text()), 20}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(resolved(this, SystemColors::label));
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideMiddle, width()));
  }
};

}  // namespace

LibraryCheckBox::LibraryCheckBox(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setFixedSize(16, 16);
  setFocusPolicy(Qt::TabFocus);
}

void LibraryCheckBox::setCheckState(Qt::CheckState newState) {
  state = newState;
  setChecked(newState == Qt::Checked);
  update();
}

void LibraryCheckBox::nextCheckState() {
  setCheckState(state == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void LibraryCheckBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.45);
  const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  QPainterPath path;
  path.addRoundedRect(box, 3.5, 3.5);
  if (state == Qt::Unchecked) {
    painter.fillPath(path, resolved(this, FlightTheme::bg1));
    painter.setPen(QPen(resolved(this, SystemColors::secondaryLabel), 1));
    painter.drawPath(path);
    return;
  }
  painter.fillPath(path, resolved(this, Palette::signal));
  painter.setPen(QPen(resolved(this, Palette::onSignal), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (state == Qt::PartiallyChecked) {
    painter.drawLine(QPointF(box.left() + 3, box.center().y()), QPointF(box.right() - 3, box.center().y()));
  } else {
    const QPointF a(box.left() + 2.8, box.center().y() + 0.2), b(box.left() + 5.4, box.bottom() - 3),
        c(box.right() - 2.6, box.top() + 3.2);
    painter.drawPolyline(QList<QPointF>{a, b, c});
  }
}

LibraryRow::LibraryRow(const LibraryHeadingCell& cell, QWidget* parent)
    : QWidget(parent), heading(true), level(cell.level), box(new LibraryCheckBox(this)) {
  setFixedHeight(headingHeight);
  box->setCheckState(cell.check);
  box->setEnabled(cell.checkEnabled);
  box->setAccessibleName(cell.checkboxLabel);
  auto* button = new HeadingTitle(cell.title, this);
  button->setToolTip(cell.tooltip);
  button->setAccessibleName(cell.accessibleLabel);
  title = button;
  QObject::connect(box, &QAbstractButton::clicked, this, [this](bool on) {
    if (onCheck) onCheck(on);
  });
  QObject::connect(button, &QAbstractButton::clicked, this, [this] {
    if (onHeading) onHeading();
  });
}

LibraryRow::LibraryRow(const LibraryEntryCell& cell, QWidget* parent)
    : QWidget(parent), heading(false), entry(cell), level(cell.level), box(new LibraryCheckBox(this)) {
  setFixedHeight(entryHeight);
  box->setCheckState(cell.checked ? Qt::Checked : Qt::Unchecked);
  box->setEnabled(cell.checkEnabled);
  box->setAccessibleName(cell.checkboxLabel);
  setToolTip(cell.detail);
  setAccessibleName(cell.title);
  QObject::connect(box, &QAbstractButton::clicked, this, [this](bool on) {
    if (onCheck) onCheck(on);
  });
}

void LibraryRow::setSelected(bool selected) {
  if (chosen == selected) return;
  chosen = selected;
  update();
}

void LibraryRow::resizeEvent(QResizeEvent*) { place(); }

void LibraryRow::place() {
  const int boxLeft = 12 + 18 * level;
  box->move(boxLeft, (height() - box->height()) / 2);
  if (title) title->setGeometry(box->geometry().right() + 1 + 8, 0, std::max(0, width() - 12 - (box->geometry().right() + 9)), height());
}

void LibraryRow::mousePressEvent(QMouseEvent* event) {
  if (!heading && onChoose) onChoose();
  QWidget::mousePressEvent(event);
}

void LibraryRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (heading) return;
  paintListRowBackground(painter, this, QRectF(rect()), chosen);
  const QFont titleFont = kitFont(12, KitWeight::semibold);
  const QFont detailFont = kitFont(12, KitWeight::regular);
  const QFontMetrics titleMetrics(titleFont), detailMetrics(detailFont);
  const double left = box->geometry().right() + 1 + 10;
  const double available = std::max(0.0, width() - 12 - left);
  const double block = titleMetrics.height() + 3 + detailMetrics.height();
  const QRectF titleRect(left, (height() - block) / 2, available, titleMetrics.height());
  const QRectF detailRect(left, titleRect.bottom() + 3, available, detailMetrics.height());
  painter.setFont(titleFont);
  painter.setPen(resolved(this, SystemColors::label));
  painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                   titleMetrics.elidedText(entry.title, Qt::ElideRight, int(available)));
  painter.setFont(detailFont);
  painter.setPen(resolved(this, entry.good ? SystemColors::secondaryLabel : Palette::amber));
  painter.drawText(detailRect, Qt::AlignVCenter | Qt::AlignLeft,
                   detailMetrics.elidedText(entry.detail, Qt::ElideMiddle, int(available)));
}
