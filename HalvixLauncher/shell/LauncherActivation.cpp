#include "shell/LauncherActivation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

// A press in this widget's window brings the user back: any launcher window but a floating panel that never
// takes the focus.
bool activatesLauncher(QObject* watched) {
  if (!watched->isWidgetType()) return false;
  const QWidget* window = static_cast<QWidget*>(watched)->window();
  return !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus) && window->windowType() != Qt::ToolTip;
}

}  // namespace

LauncherActivation::LauncherActivation(QString ownBundleIdentifier, std::function<void()> becameActive)
    : ownBundleIdentifier(std::move(ownBundleIdentifier)), becameActive(std::move(becameActive)) {}

void LauncherActivation::applicationCameToFront(const QString& bundleIdentifier) {
  if (bundleIdentifier == ownBundleIdentifier && !bundleIdentifier.isEmpty()) return;
  setActive(false);
}

void LauncherActivation::activatedByWindowSystem() { setActive(true); }

void LauncherActivation::setActive(bool active) {
  if (active == isActive) return;
  isActive = active;
  // Input is watched only while the user is away.
  if (active) {
    QCoreApplication::instance()->removeEventFilter(this);
  } else {
    QCoreApplication::instance()->installEventFilter(this);
  }
}

bool LauncherActivation::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress) && activatesLauncher(watched)) {
    setActive(true);
    if (becameActive) becameActive();
  }
  return false;
}
