#include "kit/HoverFollowsContent.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

class ContentMoveWatcher : public QObject {
 public:
  explicit ContentMoveWatcher(QObject* application) : QObject(application) { application->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Wheel:
        later();
        break;
      case QEvent::Move:
        if (isScrolledContent(watched)) later();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // The widget a scroll view shows and moves to scroll.
  static bool isScrolledContent(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* viewport = widget ? widget->parentWidget() : nullptr;
    auto* scroll = viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    return scroll && scroll->viewport() == viewport && widget->isVisible();
  }

  // Once the event that moved things is handled, and once for any number of moves before that.
  void later() {
    if (pending) return;
    pending = true;
    QTimer::singleShot(0, this, [this] {
      pending = false;
      tellWhereThePointerIs();
    });
  }

  static void tellWhereThePointerIs() {
    if (QGuiApplication::mouseButtons() != Qt::NoButton || QApplication::activePopupWidget()) return;
    const QPoint global = QCursor::pos();
    QWindow* window = QGuiApplication::topLevelAt(global);
    if (!window) return;
    QMouseEvent move(QEvent::MouseMove, window->mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton,
                     Qt::NoButton, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(window, &move);
  }

  bool pending = false;
};

}  // namespace

void hoverFollowsMovingContent() {
  static QPointer<ContentMoveWatcher> watcher;
  if (watcher || !qApp) return;
  watcher = new ContentMoveWatcher(qApp);
}
