#include "kit/HoverFollowsPointer.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Widgets = std::vector<QPointer<QWidget>>;

bool holds(const Widgets& widgets, const QWidget* widget) {
  return std::find(widgets.begin(), widgets.end(), widget) != widgets.end();
}

// Whether where the pointer lies inside `widget` matters to it, not only whether it is inside: it tracks the
// pointer, or takes hover moves.
bool followsPointerInside(const QWidget* widget) {
  return widget->hasMouseTracking() || widget->testAttribute(Qt::WA_Hover);
}

// The innermost widget of `window` that Qt counts under the pointer: the last one it sent an enter.
QWidget* innermostMarkedUnderPointer(QWidget* window) {
  QWidget* inner = window;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (QObject* child : inner->children()) {
      if (!child->isWidgetType()) continue;
      auto* widget = static_cast<QWidget*>(child);
      if (!widget->isWindow() && widget->testAttribute(Qt::WA_UnderMouse)) {
        inner = widget;
        deeper = true;
        break;
      }
    }
  }
  return inner;
}

// Whether the pointer's place inside a widget under it changed because the widget, or one it lies in, moved or
// changed size, where that widget cares where inside it the pointer is.
bool carriedUnderPointer(const QWidget* target, const Widgets& moved) {
  bool follows = false;
  for (const QWidget* widget = target; widget && !widget->isWindow(); widget = widget->parentWidget()) {
    follows = follows || followsPointerInside(widget);
    if (follows && holds(moved, widget)) return true;
  }
  return false;
}

bool movedWithin(const QWidget* widget, const Widgets& moved) {
  for (; widget && !widget->isWindow(); widget = widget->parentWidget())
    if (holds(moved, widget)) return true;
  return false;
}

// Hides Qt's tip window at once; Qt itself hides it a moment after the pointer leaves its view.
void hideToolTipNow() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->inherits("QTipLabel") && top->isVisible()) top->hide();
}

class PointerHoverWatcher : public QObject {
 public:
  explicit PointerHoverWatcher(QObject* application) : QObject(application) { application->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove:
      case QEvent::Enter:
        // An enter sent by hand is a bare event, without a place.
        if (event->isSinglePointEvent()) pointer = static_cast<QSinglePointEvent*>(event)->globalPosition().toPoint();
        break;
      case QEvent::Wheel:
        later(true);
        break;
      case QEvent::Move:
      case QEvent::Resize:
        if (watched->isWidgetType()) geometryChanged(static_cast<QWidget*>(watched));
        break;
      case QEvent::Hide:
        // Only a widget the pointer is over has anything to leave; its hidden children follow it.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->testAttribute(Qt::WA_UnderMouse)) {
          hidden.emplace_back(static_cast<QWidget*>(watched));
          later(true);
        }
        break;
      case QEvent::ToolTip:
        // Asked from the innermost widget outwards: the last one asked is the one that showed a tip.
        if (watched->isWidgetType()) tipOwner = static_cast<QWidget*>(watched);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // A widget moved or changed size. Only one in a window under the pointer counts (those are the only ones Qt marks
  // under it), only while no button is held, and only if the pointer was in it or now is: a page animating away
  // from the pointer costs two flag tests a step.
  void geometryChanged(QWidget* widget) {
    if (widget->isWindow() || QGuiApplication::mouseButtons() != Qt::NoButton) return;
    if (widget->testAttribute(Qt::WA_UnderMouse)) {
      if (!holds(moved, widget)) moved.emplace_back(widget);
      later(false);
      return;
    }
    const QWidget* parent = widget->parentWidget();
    if (parent && parent->testAttribute(Qt::WA_UnderMouse) && widget->isVisible() &&
        widget->geometry().contains(parent->mapFromGlobal(pointer)))
      later(false);
  }

  // Once the event that moved or hid things is handled, and once for any number of them before that. A window
  // hidden by its destructor is gone by then, and nothing of it is called. `always`: the content under the pointer
  // moved in ways not told by geometry (a wheel turn scrolls views that paint their own rows).
  void later(bool always) {
    tellAlways = tellAlways || always;
    if (pending) return;
    pending = true;
    QTimer::singleShot(0, this, [this] { pass(); });
  }

  void pass() {
    pending = false;
    const bool always = std::exchange(tellAlways, false);
    const Widgets movedNow = std::exchange(moved, {});
    leaveHiddenWidgets();
    // A held button keeps the pointer with the widget it pressed; Qt sends what the release implies.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
    const QPoint global = QCursor::pos();
    QWidget* window = QApplication::topLevelAt(global);
    // While a pop-up is open only the pop-up itself is told (its rows scroll under the pointer too); the windows
    // behind it are not the pointer's until it closes.
    const QWidget* popup = QApplication::activePopupWidget();
    if (!window || !window->windowHandle() || (popup && window != popup)) return;
    // A move that changed neither the widget under the pointer nor where the pointer lies in one that cares is not
    // told: the views that track the pointer would hit-test (and some repaint) as often as a label under it changes.
    QWidget* target = window->childAt(window->mapFromGlobal(global));
    if (!target) target = window;
    if (always || target != innermostMarkedUnderPointer(window) || carriedUnderPointer(target, movedNow))
      tellWhereThePointerIs(window->windowHandle(), global);
    hideLeftTip(movedNow);
  }

  // The widgets Qt counts under the pointer inside each widget still hidden, the innermost first, are sent the leave
  // (and, where they track hover, the hover leave) the pointer would have sent them. Qt clears their under-mouse
  // mark as they take it.
  void leaveHiddenWidgets() {
    const Widgets widgets = std::exchange(hidden, {});
    for (const QPointer<QWidget>& widget : widgets) {
      if (!widget || widget->isVisible()) continue;
      Widgets under;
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
  static void collectUnderPointer(QWidget* widget, Widgets& under) {
    under.emplace_back(widget);
    for (QObject* child : widget->children()) {
      auto* inner = qobject_cast<QWidget*>(child);
      if (inner && !inner->isWindow() && inner->testAttribute(Qt::WA_UnderMouse)) collectUnderPointer(inner, under);
    }
  }

  // Qt then sends the leave and enter events the move implies, to every widget, and views that track the pointer
  // hit-test again.
  static void tellWhereThePointerIs(QWindow* window, QPoint global) {
    QMouseEvent move(QEvent::MouseMove, window->mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton,
                     Qt::NoButton, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(window, &move);
  }

  // A tip belongs to the view it was shown for, at the place it was shown: once the view no longer lies under the
  // pointer, or was carried along under it, the tip describes something the pointer is not on.
  void hideLeftTip(const Widgets& movedNow) {
    if (!tipOwner || !QToolTip::isVisible()) return;
    if (tipOwner->underMouse() && !movedWithin(tipOwner, movedNow)) return;
    hideToolTipNow();
  }

  bool pending = false;
  bool tellAlways = false;
  // Where the pointer was last seen by an event; enough to tell whether a moved widget now lies under it.
  QPoint pointer;
  // Widgets under the pointer that hid since the last pass.
  Widgets hidden;
  // Widgets under the pointer that moved or changed size since the last pass.
  Widgets moved;
  QPointer<QWidget> tipOwner;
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
