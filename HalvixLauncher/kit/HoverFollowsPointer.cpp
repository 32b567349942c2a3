#include "kit/HoverFollowsPointer.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <vector>

namespace {

class PointerHoverWatcher : public QObject {
 public:
  explicit PointerHoverWatcher(QObject* application) : QObject(application) { application->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Wheel:
        later();
        break;
      case QEvent::Move:
        if (isScrolledContent(watched)) later();
        break;
      case QEvent::Hide:
        // Only a widget the pointer is over has anything to leave; its hidden children follow it.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->testAttribute(Qt::WA_UnderMouse)) {
          hidden.emplace_back(static_cast<QWidget*>(watched));
          later();
        }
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

  // Once the event that moved or hid things is handled, and once for any number of them before that. A window
  // hidden by its destructor is gone by then, and nothing of it is called.
  void later() {
    if (pending) return;
    pending = true;
    QTimer::singleShot(0, this, [this] {
      pending = false;
      leaveHiddenWidgets();
      tellWhereThePointerIs();
    });
  }

  // The widgets Qt counts under the pointer inside each widget still hidden, the innermost first, are sent the leave
  // (and, where they track hover, the hover leave) the pointer would have sent them. Qt clears their under-mouse
  // mark as they take it.
  void leaveHiddenWidgets() {
    const std::vector<QPointer<QWidget>> widgets = std::move(hidden);
    hidden.clear();
    for (const QPointer<QWidget>& widget : widgets) {
      if (!widget || widget->isVisible()) continue;
      std::vector<QPointer<QWidget>> under;
      collectUnderPointer(widget, under);
      for (auto it = under.rbegin(); it != under.rend(); ++it) {
        QWidget* leaving = *it;
        if (!leaving || !leaving->testAttribute(Qt::WA_UnderMouse) || leaving->isVisible()) continue;
        sendPointerLeave(leaving);
      }
    }
  }

  // `widget` and the widgets under the pointer inside it, parents before their children; windows of their own (a
  // popover shown from a page) are left to their own hiding.
  static void collectUnderPointer(QWidget* widget, std::vector<QPointer<QWidget>>& under) {
    under.emplace_back(widget);
    for (QObject* child : widget->children()) {
      auto* inner = qobject_cast<QWidget*>(child);
      if (inner && !inner->isWindow() && inner->testAttribute(Qt::WA_UnderMouse)) collectUnderPointer(inner, under);
    }
  }

  // While a pop-up is open only the pop-up itself is told (its rows scroll under the pointer too); the windows behind
  // it are not the pointer's until it closes.
  static void tellWhereThePointerIs() {
    if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
    const QPoint global = QCursor::pos();
    QWindow* window = QGuiApplication::topLevelAt(global);
    const QWidget* popup = QApplication::activePopupWidget();
    if (!window || (popup && window != popup->windowHandle())) return;
    QMouseEvent move(QEvent::MouseMove, window->mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton,
                     Qt::NoButton, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(window, &move);
  }

  bool pending = false;
  // Widgets under the pointer that hid since the last pass.
  std::vector<QPointer<QWidget>> hidden;
};

}  // namespace

void sendPointerLeave(QWidget* widget) {
  const QPointer<QWidget> leaving(widget);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(widget, &leave);
  if (leaving && leaving->testAttribute(Qt::WA_Hover)) {
    const QPointF global = QCursor::pos();
    QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), global, leaving->mapFromGlobal(global));
    QCoreApplication::sendEvent(leaving, &hoverLeave);
  }
}

void hoverFollowsPointer() {
  static QPointer<PointerHoverWatcher> watcher;
  if (watcher || !qApp) return;
  watcher = new PointerHoverWatcher(qApp);
}
