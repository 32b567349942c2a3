#pragma once
// The tour's hands and eyes on the launcher's main window: clicks that wait for what they cause (the page
// redrawn, a backend call answered, a folder revealed, a dialog shown) and pictures of the window once its page
// stands still. Points are in the window's own coordinates.
#include "XScreen.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <optional>

class TourActions {
 public:
  // The part of the window right of the sidebar and below the title strip, and the sidebar.
  static const QRect pageArea;
  static const QRect sidebarArea;

  // `backendLog` and `desktopLog`: where the fake backend logs its calls and the simulated desktop what it was
  // asked (FAKE_HALVIX_LOG, HALVIX_SIM_LOG).
  TourActions(XScreen& screen, QRect window, pid_t launcher, QString backendLog, QString desktopLog);

  // The window as the screen shows it now.
  QImage picture() const;
  // The window once `area` has stood still for a moment (or after ten seconds).
  QImage stillPicture(const QRect& area = pageArea) const;

  // Clicks, then moves the pointer out of the window so no hover shows; true once `area` (the page area unless
  // given) changed from how it was before the click (the result then stands still).
  bool clickToChange(QPoint at, const QRect& area = pageArea);
  // Clicks; true once backend calls beginning with each of `prefixes` have been made since, one after the other,
  // and answered (and `still`, a part of the page without animations, stands still).
  bool clickForAnswers(QPoint at, const QList<QStringList>& prefixes, const QRect& still = pageArea);
  // Clicks; true once the launcher has revealed a folder since.
  bool clickForReveal(QPoint at);
  // The dialog window the launcher opens over its main window, once it stands still.
  std::optional<XWindow> waitForDialog() const;
  // Clicks inside the dialog at a point of its own; true once it has closed.
  bool clickToCloseDialog(const XWindow& dialog, QPoint at);
  // Turns the wheel over the page; true once `still` (a part of the page without animations) changed and
  // stands still again.
  bool scrollPage(int notches, const QRect& still = pageArea);
  // Turns the wheel over the page towards its end and waits until `still` stands still: a page already at its end
  // does not move.
  void scrollTowardsEnd(int notches, const QRect& still = pageArea);

 private:
  void click(QPoint at);
  void turnWheel(int notches);
  bool waitForChange(const QImage& before, const QRect& area) const;
  bool waitForAnswers(const QList<QStringList>& prefixes, qsizetype from, const QRect& still) const;

  XScreen& screen;
  QRect window;
  pid_t launcher;
  QString backendLog;
  QString desktopLog;
  QPoint away;
};
