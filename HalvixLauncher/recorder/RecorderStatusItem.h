#pragma once
// The recorder's item in the system tray: its title tells whether capture runs; its one menu entry stops
// the recording.
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;

class RecorderStatusItem : public QObject {
  Q_OBJECT
 public:
  explicit RecorderStatusItem(std::function<void()> stop, QObject* parent = nullptr);
  ~RecorderStatusItem() override;

  void setTitle(const QString& title);
  QString title() const { return title_; }
  QSystemTrayIcon* trayIcon() const { return item_; }
  QAction* stopEntry() const { return stopEntry_; }

 private:
  QSystemTrayIcon* item_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* stopEntry_ = nullptr;
  QString title_;
};
