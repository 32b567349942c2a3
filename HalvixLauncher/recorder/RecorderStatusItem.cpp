#include "recorder/RecorderStatusItem.h"

#include "recorder/core/RecorderTexts.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// A red dot: the sign of a recording in the tray.
QIcon recordingIcon() {
  QIcon icon;
  for (int side : {16, 22, 32}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe5, 0x48, 0x4d));
    painter.drawEllipse(QRectF(side * 0.2, side * 0.2, side * 0.6, side * 0.6));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

RecorderStatusItem::RecorderStatusItem(std::function<void()> stop, QObject* parent) : QObject(parent) {
  item_ = new QSystemTrayIcon(this);
  item_->setIcon(recordingIcon());
  menu_ = new QMenu;
  stopEntry_ = menu_->addAction(QString::fromUtf8(RecorderText::stopRecording));
  connect(stopEntry_, &QAction::triggered, this, [stop = std::move(stop)] {
    if (stop) stop();
  });
  item_->setContextMenu(menu_);
  setTitle(QString::fromUtf8(RecorderText::preparingTitle));
  // A tray without a text title elsewhere: the title leads the tool tip.
  if (QSystemTrayIcon::isSystemTrayAvailable()) item_->show();
}

RecorderStatusItem::~RecorderStatusItem() { delete menu_; }

void RecorderStatusItem::setTitle(const QString& title) {
  title_ = title;
  item_->setToolTip(title + QLatin1Char('\n') + QString::fromUtf8(RecorderText::toolTip));
}
