#pragma once
// The permission drag guide: a small floating panel that sits just below the System Settings window and follows
// it, shows the launcher as a tile that can be dragged into a permission list, and closes once a drop lands on
// System Settings. In its hint form it only says what to switch on.
#include "settings/core/GuideGeometry.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class KitLabel;
class QPainter;
struct DynColor;
class WrappingLabel;

enum class PermissionGuideMode { drag, hint };

// The draggable tile: the application's icon and name, with a pulsing outline asking for attention.
class PermissionAppDragView : public QWidget {
  Q_OBJECT

 public:
  PermissionAppDragView(const QString& appPath, bool draggable, QWidget* parent = nullptr);

  bool draggable() const { return canDrag; }
  bool dragging() const { return inDrag; }
  // The outline on (pulsing, or steady at 0.85 with reduced motion) or off.
  void setAttention(bool on);
  double attentionOpacity() const { return outlineOpacity; }
  bool attentionAnimating() const { return pulse.isActive(); }
  // The second line of the tile.
  QString actionText() const;
  // Reports the end of a drag: whether it was accepted (operation not none) and the end point in screen
  // coordinates (origin bottom left).
  std::function<void(bool accepted, double x, double y)> onDragEnd;

  QSize sizeHint() const override { return {188, 60}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  QString appPath;
  bool canDrag;
  bool inDrag = false;
  double outlineOpacity = 0;
  QTimer pulse;
  double pulsePhase = 0;
};

class PermissionDragGuide : public QWidget {
  Q_OBJECT

 public:
  // `text` is the System Settings list's name in the drag mode and the message in the hint mode.
  PermissionDragGuide(const QString& appPath, PermissionGuideMode mode, const QString& text,
                      std::function<std::optional<GuideRect>()> settingsFrame = {});

  void show();
  void closeGuide();
  void revealApp();
  PermissionAppDragView* dragView() const { return tile; }
  QString heading() const;
  QString message() const;
  std::function<void()> onAcceptedDrop;

  // Where System Settings' window is (bottom-left screen coordinates), or none.
  std::optional<GuideRect> settingsWindowFrame() const;
  // Moves the panel below System Settings (or near the bottom of the main screen).
  void placeBelowSettings();
  // The panel's origin in bottom-left screen coordinates.
  GuideOrigin origin() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void dragEnded(bool accepted, double x, double y);

  QString appPath;
  PermissionAppDragView* tile;
  KitLabel* headingLabel;
  WrappingLabel* messageLabel;
  std::function<std::optional<GuideRect>()> settingsFrameOverride;
  QTimer positionTimer;
};

// The desktop's screens as the guide sees them (bottom-left coordinates; visible frames without the menu bar and
// the Dock), the main display first.
std::vector<GuideScreen> guideScreens();
// The primary screen's top edge in window-system coordinates (the flip between the two origins).
double primaryScreenTop();
// The window server's on-screen windows, front to back (top-left coordinates); none without a list.
std::optional<std::vector<ListedWindow>> onScreenWindowList();
// The floating guides' rounded surface: filled, with a one-point signal line.
void paintGuideSurface(QPainter& painter, const QWidget* view, const QRectF& bounds, double radius,
                       const DynColor& fill);
// Cuts a guide panel of fixed size to its rounded surface where the display shows no translucent windows (no
// compositing manager): there the corners outside the surface would be drawn black.
void shapeGuidePanel(QWidget* panel, double radius);
