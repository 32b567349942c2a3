#include "shell/ShellWindow.h"

#include "kit/KeyboardKeeper.h"
#include "kit/SheetHost.h"
#include "kit/WindowFrameDrag.h"
#include "kit/WindowSystem.h"
#include "kit/core/WindowFrameRules.h"
#include "shell/FlightSidebarView.h"
#include "shell/ShellViews.h"
#include "shell/core/ShellGeometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

namespace {

constexpr int kGrip = 4;

// An invisible strip along an edge or a corner of the frameless window that resizes it: through the window
// system where it does, else by itself.
class ResizeGrip : public QWidget {
 public:
  ResizeGrip(Qt::Edges edges, QWidget* window) : QWidget(window), edges(edges) {
    // A window that shows a sheet can still be resized.
    SheetHost::markWindowControl(this);
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
      const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
      setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else {
      setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }
  }
  void place(const QRect& bounds) {
    const int w = bounds.width(), h = bounds.height();
    const int x = (edges & Qt::RightEdge) ? w - kGrip : 0;
    const int y = (edges & Qt::BottomEdge) ? h - kGrip : 0;
    const int gw = (edges & (Qt::LeftEdge | Qt::RightEdge)) ? kGrip : w;
    const int gh = (edges & (Qt::TopEdge | Qt::BottomEdge)) ? kGrip : h;
    setGeometry(x, y, gw, gh);
    raise();
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { drag.press(this, event); }
  void mouseMoveEvent(QMouseEvent* event) override { drag.move(this, event); }
  void mouseReleaseEvent(QMouseEvent*) override { drag.release(this); }

 private:
  Qt::Edges edges;
  WindowFrameDrag drag{edges};
};

}  // namespace

ShellWindow::ShellWindow()
    : canvasView(new ShellCanvasBackground(this)),
      keeper(new KeyboardKeeper(
          this, [this] { return tabRegions(); },
          [this]() -> QWidget* {
            if (QWidget* sheet = SheetHost::attachedSheet(this)) return sheet;
            return pages ? pages->shownPage() : nullptr;
          })) {
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("Halvix"));
  setMinimumSize(ShellGeometry::kMinimumContentSize.toSize());
  for (Qt::Edges edges : {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
                          Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                          Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
    grips << new ResizeGrip(edges, this);
}

void ShellWindow::setParts(ShellTitlebar* titlebar, FlightSidebarView* sidebarView, ShellBox* separatorBox,
                           PageHost* pageHost) {
  strip = titlebar;
  sidebar = sidebarView;
  separator = separatorBox;
  pages = pageHost;
  for (QWidget* part : {static_cast<QWidget*>(sidebarView), static_cast<QWidget*>(separatorBox),
                        static_cast<QWidget*>(pageHost), static_cast<QWidget*>(titlebar)}) {
    part->setParent(canvasView);
    part->raise();
    part->show();
  }
  connect(sidebarView, &FlightSidebarView::widthConstantChanged, this, &ShellWindow::layOutCanvas);
  connect(titlebar, &ShellTitlebar::zoomRequested, this, &ShellWindow::zoom);
  layOutCanvas();
}

void ShellWindow::layOutCanvas() {
  canvasView->setGeometry(rect());
  if (!strip || !sidebar || !separator || !pages) return;
  const int w = width(), h = height();
  const int top = int(ShellGeometry::kTitleStripHeight);
  strip->setGeometry(0, 0, w, top);
  const int sidebarWidth = int(sidebar->widthConstant());
  sidebar->setGeometry(0, top, sidebarWidth, h - top);
  separator->setGeometry(sidebarWidth, top, 1, h - top);
  pages->setGeometry(sidebarWidth + 1, top, std::max(0, w - sidebarWidth - 1), h - top);
}

void ShellWindow::zoom() {
  const QScreen* shown = screen();
  if (!shown) return;
  const ZoomStep step = zoomStep(geometry(), shown->availableGeometry(), minimumSize(), unzoomedFrame);
  unzoomedFrame = step.unzoomed;
  setGeometry(step.frame);
}

void ShellWindow::miniaturize() {
  if (windowManagerRuns()) {
    showMinimized();
    return;
  }
  // Nothing here iconifies a window: it leaves the screen as a minimised one does, its sheet, frame and zoom kept,
  // and showing the main window (a later start, the status item) brings it back.
  hide();
}

void ShellWindow::resizeEvent(QResizeEvent*) {
  layOutCanvas();
  for (QWidget* grip : grips) static_cast<ResizeGrip*>(grip)->place(rect());
  if (resized) resized();
}

QList<QWidget*> ShellWindow::tabRegions() const {
  if (QWidget* sheet = SheetHost::attachedSheet(const_cast<ShellWindow*>(this))) return {sheet};
  return {strip, sidebar, pages ? pages->shownPage() : nullptr};
}

void ShellWindow::focusShownPage() { keeper->giveToHome(); }

bool ShellWindow::focusNextPrevChild(bool next) { return keeper->focusNextPrevChild(next); }

void ShellWindow::showEvent(QShowEvent* event) {
  // The show event comes before the window is mapped: whatever the window manager did to it before (minimised it,
  // brought it back), it is mapped shown.
  if (!isMinimized()) mapShownNextTime(this);
  QWidget::showEvent(event);
  // Brought back, the window gives the keyboard to its page, never to a control of the title strip (a window
  // button pressed with Space would hide it again).
  QWidget* focus = focusWidget();
  if (!focus || (strip && strip->isAncestorOf(focus))) focusShownPage();
}

bool ShellWindow::event(QEvent* event) {
  // Activated without a focus of its own (the launch clears it), the window would hand the keyboard to the first
  // control in creation order; the page takes it instead. A control that hid while another window was active
  // hands it on as it would have then.
  if (event->type() == QEvent::WindowActivate) {
    QWidget* focus = focusWidget();
    if (!focus)
      focusShownPage();
    else if (!focus->isVisible())
      keeper->giveTo(focus);
  }
  return QWidget::event(event);
}

void ShellWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (!shouldClose || shouldClose()) hide();
}
