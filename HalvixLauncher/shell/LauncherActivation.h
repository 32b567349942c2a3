#pragma once
// Whether the user is in the launcher or went to another application. The window system reports when the
// launcher's windows lose and regain the focus, but the simulated desktop's applications take no focus: there,
// another application coming to the front (a workspace notice) makes the launcher inactive, and the next click
// or key press in one of its windows is its return, just as a click into an inactive application's window
// activates it before the click acts. The floating guides never activate the launcher: the user presses on them
// on the way to System Settings or Chrome.
#include <QObject>
#include <QString>

#include <functional>

class LauncherActivation : public QObject {
  Q_OBJECT

 public:
  // `becameActive` runs on each return, before the click or key that made it reaches its view.
  LauncherActivation(QString ownBundleIdentifier, std::function<void()> becameActive);

  // The workspace reports the application with this bundle identifier in front.
  void applicationCameToFront(const QString& bundleIdentifier);
  // The window system activated the launcher (and its return has run already).
  void activatedByWindowSystem();
  bool active() const { return isActive; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setActive(bool active);

  QString ownBundleIdentifier;
  std::function<void()> becameActive;
  bool isActive = true;
};
