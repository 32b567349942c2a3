#include "settings/PermissionGuides.h"

#include "kit/KitColor.h"
#include "kit/KitDrag.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/LinkButton.h"
#include "kit/WindowSystem.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Motion.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "shell/core/AppBundle.h"

#include "platform/platform.hpp"
#include "platform/screens.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kPanelWidth = 462;
constexpr int kPanelHeight = 112;
const char kSystemSettings[] = "com.apple.systempreferences";

// Global coordinates are the desktop's: y runs down from the main display's top in the window system and up from
// its bottom in the guide's geometry.
double primaryTop() {
  auto& displays = plat::current().displays();
  const plat::Rect main = displays.bounds(displays.main_display_id());
  return main.y + main.height;
}

// A window-system rectangle (top left, y down) in the guide's bottom-left coordinates.
GuideRect fromWindowSystem(const plat::Rect& rect) {
  return {rect.x, primaryTop() - (rect.y + rect.height), rect.width, rect.height};
}

GuideRect fromWindowSystem(const QRect& rect) {
  return fromWindowSystem(plat::Rect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())});
}

QString applicationName() {
  return AppBundle::main().infoString(QStringLiteral("CFBundleDisplayName")).value_or(QStringLiteral("Halvix"));
}

// System Settings' windows from the platform's window list, front to back.
std::optional<GuideRect> platformSettingsFrame() {
  const auto windows = onScreenWindowList();
  if (!windows) return std::nullopt;
  std::optional<int> settingsPid;
  for (const ListedWindow& window : *windows) {
    if (plat::current().workspace().bundle_identifier(window.ownerPid) == std::string(kSystemSettings)) {
      settingsPid = window.ownerPid;
      break;
    }
  }
  if (!settingsPid) return std::nullopt;
  return settingsWindowFrame(*windows, *settingsPid, guideScreens());
}

}  // namespace

double primaryScreenTop() { return primaryTop(); }

std::optional<std::vector<ListedWindow>> onScreenWindowList() {
  const auto list = plat::current().window_server().copy_window_list(plat::WindowListOption::on_screen_only);
  if (!list) return std::nullopt;
  std::vector<ListedWindow> windows;
  for (const plat::CfValue& entry : *list) {
    const auto* pid = entry.find(plat::window_key::kOwnerPid);
    const auto* layer = entry.find(plat::window_key::kLayer);
    const auto* bounds = entry.find(plat::window_key::kBounds);
    if (!pid || !pid->number() || !layer || !layer->number() || !bounds || !bounds->is_dictionary()) continue;
    const auto number = [&](const char* key) {
      const auto* value = bounds->find(key);
      return value && value->number() ? *value->number() : 0.0;
    };
    windows.push_back({static_cast<int>(*pid->number()), static_cast<int>(*layer->number()),
                       {number("X"), number("Y"), number("Width"), number("Height")}});
  }
  return windows;
}

void paintGuideSurface(QPainter& painter, const QWidget* view, const QRectF& bounds, double radius,
                       const DynColor& fill) {
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath surface;
  surface.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  painter.fillPath(surface, resolved(view, fill));
  painter.setPen(QPen(resolved(view, Palette::signalLine), 1));
  painter.drawPath(surface);
}

void shapeGuidePanel(QWidget* panel, double radius) {
  if (displayShowsTranslucentWindows()) return;
  QPainterPath surface;
  surface.addRoundedRect(QRectF(panel->rect()), radius, radius);
  panel->setMask(QRegion(surface.toFillPolygon().toPolygon()));
}

std::vector<GuideScreen> guideScreens() {
  // The main display comes first, as the window list's coordinates are relative to it.
  std::vector<GuideScreen> screens;
  for (const plat::Screen& screen : plat::screens()) {
    screens.push_back({fromWindowSystem(screen.frame), fromWindowSystem(screen.visible_frame)});
  }
  return screens;
}

// ---- Tile -----------------------------------------------------------------------------------------------------

PermissionAppDragView::PermissionAppDragView(const QString& appPath, bool draggable, QWidget* parent)
    : QWidget(parent), appPath(appPath), canDrag(draggable) {
  setFixedSize(188, 60);
  const QString label = draggable ? QStringLiteral("按住并拖动 Halvix 应用到系统权限列表")
                                  : QStringLiteral("在系统权限列表中展开 Halvix");
  setAccessibleName(label);
  setToolTip(draggable ? QStringLiteral("按住并拖动当前 Halvix 应用到系统权限列表") : label);
  pulse.setInterval(40);
  connect(&pulse, &QTimer::timeout, this, [this] {
    // 0.25 to 0.95 and back every 2.4 s.
    pulsePhase += 0.04 / 1.2 * M_PI;
    outlineOpacity = 0.6 - 0.35 * std::cos(pulsePhase);
    update();
  });
}

QString PermissionAppDragView::actionText() const {
  return canDrag ? QStringLiteral("按住拖入 ↗") : QStringLiteral("在列表中展开");
}

void PermissionAppDragView::setAttention(bool on) {
  pulse.stop();
  outlineOpacity = on ? 0.85 : 0;
  if (on && !systemReduceMotion()) {
    pulsePhase = 0;
    pulse.start();
  }
  update();
}

void PermissionAppDragView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF bounds = rect();
  paintGuideSurface(painter, this, bounds, 10, Palette::signalWash);

  // The application's icon (the bundle's Finder icon stands here as the signal tile with its initial).
  const QRectF icon(10, bounds.height() - 8 - 44, 44, 44);
  QPainterPath iconPath;
  iconPath.addRoundedRect(icon, 10, 10);
  painter.fillPath(iconPath, resolved(this, Palette::signal));
  painter.setPen(resolved(this, Palette::base));
  painter.setFont(kitFont(20, KitWeight::bold));
  painter.drawText(icon, Qt::AlignCenter, QStringLiteral("H"));

  const double textWidth = bounds.width() - 72;
  painter.setPen(resolved(this, SystemColors::label));
  painter.setFont(kitFont(12, KitWeight::semibold));
  const QRectF nameRect(64, bounds.height() - 32 - 18, textWidth, 18);
  painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(applicationName(), Qt::ElideRight, int(textWidth)));
  painter.setPen(resolved(this, Palette::signalBright));
  painter.setFont(kitFont(12, KitWeight::medium));
  painter.drawText(QRectF(64, bounds.height() - 12 - 16, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   actionText());

  if (outlineOpacity > 0) {
    QPainterPath outline;
    outline.addRoundedRect(bounds.adjusted(1, 1, -1, -1), 10, 10);
    QColor stroke = resolved(this, Palette::signalBright);
    stroke.setAlphaF(stroke.alphaF() * outlineOpacity);
    painter.setPen(QPen(stroke, 2));
    painter.drawPath(outline);
  }
}

// A press only prepares the drag (the panel never takes focus).
void PermissionAppDragView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PermissionAppDragView::mouseMoveEvent(QMouseEvent* event) {
  if (!canDrag || inDrag || !(event->buttons() & Qt::LeftButton)) return;
  inDrag = true;
  setAttention(false);
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(appPath)});
  runKitDrag(this, data, grab(QRect(10, 8, 44, 44)), QPoint(22, 22), [this](bool accepted) {
    inDrag = false;
    const QPoint end = QCursor::pos();
    if (onDragEnd) onDragEnd(accepted, end.x(), primaryTop() - end.y());
  });
}

// ---- Panel ----------------------------------------------------------------------------------------------------

PermissionDragGuide::PermissionDragGuide(const QString& appPath, PermissionGuideMode mode, const QString& text,
                                         std::function<std::optional<GuideRect>()> settingsFrame)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      appPath(appPath),
      settingsFrameOverride(std::move(settingsFrame)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(QStringLiteral("添加 Halvix"));
  // The panel's surface is the fixed dark base, so its texts always take their dark-appearance colours.
  setViewAppearance(this, Appearance::darkAqua);
  setFixedSize(kPanelWidth, kPanelHeight);
  shapeGuidePanel(this, 16);
  const bool drag = mode == PermissionGuideMode::drag;
  tile = new PermissionAppDragView(appPath, drag, this);
  tile->onDragEnd = [guide = QPointer<PermissionDragGuide>(this)](bool accepted, double x, double y) {
    if (guide) guide->dragEnded(accepted, x, y);
  };
  headingLabel = new KitLabel(drag ? QStringLiteral("拖入上方的权限列表") : QStringLiteral("在系统设置中开启"));
  headingLabel->setFont(kitFont(13, KitWeight::semibold));
  headingLabel->setTextColor(SystemColors::label);
  messageLabel =
      new WrappingLabel(drag ? QStringLiteral("将应用拖到“") + text + QStringLiteral("”列表，再按系统提示确认。") : text);
  messageLabel->setFont(kitFont(12, KitWeight::regular));
  messageLabel->setTextColor(SystemColors::secondaryLabel);
  auto* reveal = new LinkButton(QStringLiteral("在 Finder 中显示"));
  connect(reveal, &QAbstractButton::clicked, this, &PermissionDragGuide::revealApp);
  auto* close = new LinkButton(QStringLiteral("关闭"));
  connect(close, &QAbstractButton::clicked, this, &PermissionDragGuide::closeGuide);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(reveal);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* column = new QVBoxLayout;
  column->setSpacing(5);
  column->addWidget(headingLabel);
  column->addWidget(messageLabel);
  column->addLayout(buttons);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(14);
  row->addWidget(tile, 0, Qt::AlignVCenter);
  row->addLayout(column, 1);

  positionTimer.setInterval(500);
  connect(&positionTimer, &QTimer::timeout, this, [this] {
    if (isVisible()) {
      placeBelowSettings();
    } else {
      positionTimer.stop();
    }
  });
}

QString PermissionDragGuide::heading() const { return headingLabel->text(); }
QString PermissionDragGuide::message() const { return messageLabel->text(); }

void PermissionDragGuide::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGuideSurface(painter, this, rect(), 16, Palette::base);
}

void PermissionDragGuide::show() {
  placeBelowSettings();
  QWidget::show();
  raise();
  tile->setAttention(true);
  positionTimer.start();
}

void PermissionDragGuide::closeGuide() {
  positionTimer.stop();
  tile->setAttention(false);
  hide();
}

void PermissionDragGuide::revealApp() { plat::current().workspace().reveal_file(appPath.toStdString()); }

std::optional<GuideRect> PermissionDragGuide::settingsWindowFrame() const {
  if (settingsFrameOverride) return settingsFrameOverride();
  return platformSettingsFrame();
}

GuideOrigin PermissionDragGuide::origin() const {
  const GuideRect frame = fromWindowSystem(QRect(pos(), size()));
  return {frame.x, frame.y};
}

void PermissionDragGuide::placeBelowSettings() {
  // The main screen is the one holding the middle of the launcher's active window, else the first one.
  const std::vector<GuideScreen> screens = guideScreens();
  std::optional<int> mainScreen;
  if (!screens.empty()) mainScreen = 0;
  if (const QWidget* active = QApplication::activeWindow()) {
    const GuideRect activeFrame = fromWindowSystem(active->frameGeometry());
    for (std::size_t index = 0; index < screens.size(); ++index) {
      if (screens[index].frame.contains(activeFrame.midX(), activeFrame.y + activeFrame.height / 2)) {
        mainScreen = static_cast<int>(index);
        break;
      }
    }
  }
  const auto wanted = ::placeBelowSettings(settingsWindowFrame(), screens, mainScreen, width(), height());
  if (!wanted) return;
  const QPoint topLeft(qRound(wanted->x), qRound(primaryTop() - wanted->y - height()));
  if (topLeft != pos()) move(topLeft);
}

void PermissionDragGuide::dragEnded(bool accepted, double x, double y) {
  const std::optional<GuideRect> settings = accepted ? settingsWindowFrame() : std::nullopt;
  if (settings && settings->contains(x, y)) {
    closeGuide();
    if (onAcceptedDrop) onAcceptedDrop();
    return;
  }
  if (isVisible()) tile->setAttention(true);
}
