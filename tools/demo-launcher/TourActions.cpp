#include "TourActions.h"

#include "DemoLogs.h"
#include "PagePicture.h"
#include "Polling.h"

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How long what a click causes may take: long enough for a loaded machine, only reached when it never comes.
constexpr auto kLimit = 60s;

QImage cropped(const QImage& picture, const QRect& area) { return picture.copy(area); }

}  // namespace

const QRect TourActions::pageArea(222, 39, 920 - 222, 760 - 39);
const QRect TourActions::sidebarArea(0, 39, 220, 760 - 39);

TourActions::TourActions(XScreen& screen, QRect window, pid_t launcher, QString backendLog, QString desktopLog)
    : screen(screen),
      window(window),
      launcher(launcher),
      backendLog(std::move(backendLog)),
      desktopLog(std::move(desktopLog)),
      away(screen.bounds().bottomRight() - QPoint(4, 4)) {}

QImage TourActions::picture() const { return screen.grab(window); }

QImage TourActions::stillPicture(const QRect& area) const {
  // Still: the same in three grabs a tenth of a second apart.
  const auto limit = std::chrono::steady_clock::now() + 10s;
  QImage last = picture();
  for (int same = 0; same < 2 && std::chrono::steady_clock::now() < limit;) {
    std::this_thread::sleep_for(100ms);
    QImage next = picture();
    same = !next.isNull() && cropped(next, area) == cropped(last, area) ? same + 1 : 0;
    last = std::move(next);
  }
  return last;
}

void TourActions::click(QPoint at) {
  screen.click(window.topLeft() + at);
  screen.movePointer(away);
}

bool TourActions::waitForChange(const QImage& before, const QRect& area) const {
  const bool changed = pollUntil(
      [&] {
        const QImage now = picture();
        return !now.isNull() && cropped(now, area) != cropped(before, area);
      },
      kLimit);
  if (changed) stillPicture(area);
  return changed;
}

bool TourActions::waitForAnswers(const QList<QStringList>& prefixes, qsizetype from, const QRect& still) const {
  for (const QStringList& prefix : prefixes) {
    std::optional<qsizetype> at;
    if (!pollUntil([&] { return (at = answeredCallFrom(backendLog, prefix, from)).has_value(); }, kLimit))
      return false;
    from = *at + 1;
  }
  stillPicture(still);
  return true;
}

bool TourActions::clickToChange(QPoint at, const QRect& area) {
  const QImage before = picture();
  click(at);
  return waitForChange(before, area);
}

bool TourActions::clickForAnswers(QPoint at, const QList<QStringList>& prefixes, const QRect& still) {
  const qsizetype from = loggedCallCount(backendLog);
  click(at);
  return waitForAnswers(prefixes, from, still);
}

bool TourActions::clickForReveal(QPoint at) {
  const qsizetype before = revealedFolders(desktopLog).size();
  click(at);
  return pollUntil([&] { return revealedFolders(desktopLog).size() > before; }, kLimit);
}

std::optional<XWindow> TourActions::waitForDialog() const {
  const std::optional<XWindow> dialog = screen.waitForWindow(
      [&](const XWindow& shown) {
        return shown.mapped && shown.pid == launcher && !shown.popup && shown.frame != window;
      },
      kLimit);
  if (dialog) stillPicture(dialog->frame.translated(-window.topLeft()));
  return dialog;
}

bool TourActions::clickToCloseDialog(const XWindow& dialog, QPoint at) {
  screen.click(dialog.frame.topLeft() + at);
  screen.movePointer(away);
  return pollUntil(
      [&] {
        for (const XWindow& shown : screen.shownWindowsOf(launcher))
          if (shown.id == dialog.id) return false;
        return true;
      },
      kLimit);
}

void TourActions::turnWheel(int notches) {
  // In the page's margin, left of its content: the wheel moves the page, not a list or text box inside it.
  screen.scrollDown(window.topLeft() + QPoint(pageArea.left() + 8, pageArea.center().y()), notches);
  screen.movePointer(away);
}

bool TourActions::scrollPage(int notches, const QRect& still) {
  const QImage before = picture();
  turnWheel(notches);
  return waitForChange(before, still);
}

void TourActions::scrollTowardsEnd(int notches, const QRect& still) {
  turnWheel(notches);
  stillPicture(still);
}
