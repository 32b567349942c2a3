#include "support/DemoOnDisplay.h"

#include <QDir>
#include <QFile>

#include "CallerEnvironment.h"
#include "DemoLogs.h"
#include "LauncherPlaces.h"
#include "Polling.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/ControlColors.h"
#include "support/ScreenText.h"

namespace {

constexpr std::chrono::seconds kLimit(60);

std::vector<testing_support::EnvChange> callerEnvironment(const std::string& display,
                                                         const std::vector<testing_support::EnvChange>& desktop) {
  std::vector<testing_support::EnvChange> changes{{"DISPLAY", display}};
  for (const QString& name : callersDesktopVariables()) changes.push_back({name.toStdString(), std::nullopt});
  changes.insert(changes.end(), desktop.begin(), desktop.end());
  return changes;
}

std::vector<std::string> demoCommand(const QString& out, const QStringList& options) {
  std::vector<std::string> command{HALVIX_BINARY_DIR "/tools/demo-launcher/demo-launcher", "--build",
                                   HALVIX_BINARY_DIR, "--out", out.toStdString()};
  for (const QString& option : options) command.push_back(option.toStdString());
  return command;
}

}  // namespace

std::optional<std::vector<testing_support::EnvChange>> kdeCallerDesktop(const QString& callerHome, Appearance look) {
  static constexpr char light[] =
      "[Colors:Window]\nBackgroundNormal=239,240,241\nForegroundNormal=35,38,39\n"
      "[Colors:View]\nBackgroundNormal=252,252,252\nForegroundNormal=35,38,39\n"
      "[Colors:Button]\nBackgroundNormal=252,252,252\nForegroundNormal=35,38,39\n";
  static constexpr char dark[] =
      "[Colors:Window]\nBackgroundNormal=32,35,38\nForegroundNormal=252,252,252\n"
      "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=252,252,252\n"
      "[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n";
  const QByteArray scheme = look == Appearance::darkAqua ? dark : light;
  QFile globals(callerHome + QStringLiteral("/.config/kdeglobals"));
  if (!QDir().mkpath(callerHome + QStringLiteral("/.config")) || !globals.open(QIODevice::WriteOnly) ||
      globals.write(scheme) != scheme.size())
    return std::nullopt;
  return std::vector<testing_support::EnvChange>{{"HOME", callerHome.toStdString()},
                                                 {"XDG_CONFIG_HOME", std::nullopt},
                                                 {"XDG_CURRENT_DESKTOP", "KDE"},
                                                 {"KDE_SESSION_VERSION", "5"}};
}

const QString DemoOnDisplay::deviceToken = QStringLiteral("demo-device-token");

DemoOnDisplay::DemoOnDisplay(const std::string& display, const QString& out,
                             const std::vector<testing_support::EnvChange>& desktop, QSize windowSize,
                             const QStringList& options)
    : windowSize(windowSize), out(out), demo(demoCommand(out, options), callerEnvironment(display, desktop)) {}

bool DemoOnDisplay::waitUntilShown(const XScreen& screen) {
  const std::optional<std::string> line = demo.readLine(kLimit);
  if (!line || line->rfind("launcher: starting on ", 0) != 0) {
    problem = "the demo did not say it starts the launcher: " + line.value_or("(nothing)");
    return false;
  }
  const std::optional<XWindow> shown = screen.waitForWindow(
      [this](const XWindow& each) {
        return each.mapped && !each.popup && each.pid && each.frame.size() == windowSize;
      },
      kLimit);
  if (!shown) {
    problem = "the launcher's main window did not appear";
    return false;
  }
  window = shown->frame;
  launcher = *shown->pid;
  if (!pollUntil([&] { return !credentialedRequestTimes(relayLog(), deviceToken).isEmpty(); }, kLimit)) {
    problem = "the demo's relay heard nothing from the launcher";
    return false;
  }
  return true;
}

std::optional<QPoint> waitForText(const XScreen& screen, const QString& text, const QFont& font, const QColor& ink,
                                  const QRect& area) {
  std::optional<QPoint> last, found;
  pollUntil(
      [&] {
        const std::optional<QPoint> now = testing_support::findText(screen.grab(), text, font, area, ink);
        if (now && now == last) found = now;
        last = now;
        return found.has_value();
      },
      kLimit);
  return found;
}

std::optional<QRect> waitForSheet(const XScreen& screen, const QRect& window) {
  // Down the sheet's left margin (460 wide, centred; no text there) from below the title strip: the sheet's rows
  // are dark, the page's light.
  const QRect column(window.center().x() - 218, window.top() + 40, 1, window.height() - 40);
  const auto dark = [](QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 300; };
  std::optional<QRect> sheet;
  pollUntil(
      [&] {
        const QImage pixels = screen.grab(column);
        if (pixels.isNull() || !dark(pixels.pixel(0, 0))) return false;
        int bottom = 0;
        while (bottom + 1 < pixels.height() && dark(pixels.pixel(0, bottom + 1))) ++bottom;
        // The sheets are 460 wide; their edge and shadow stay out.
        sheet = QRect(window.center().x() - 220, column.top(), 440, bottom - 4);
        return bottom > 60;
      },
      kLimit);
  return sheet;
}

std::optional<QPoint> waitForButton(const XScreen& screen, const QString& title, ActionButtonKind kind,
                                    Appearance appearance, const QRect& area) {
  return waitForText(screen, title, kitFont(13, actionButtonTitleWeight(kind)),
                     toQColor(actionButtonTitleColour(kind).resolve(appearance)), area);
}

std::optional<QPoint> waitForSheetButton(const XScreen& screen, const QRect& window, const QString& title,
                                         ActionButtonKind kind) {
  const std::optional<QRect> sheet = waitForSheet(screen, window);
  if (!sheet) return std::nullopt;
  return waitForButton(screen, title, kind, Appearance::darkAqua, *sheet);
}
