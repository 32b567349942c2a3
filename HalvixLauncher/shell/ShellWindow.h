#pragma once
// The main window: frameless, its content the canvas with the title strip on top, the sidebar on the left,
// a one-point separator and the page host. Edges and corners resize it, zoom fills the screen's available area
// and gives the frame before back; closing asks first and then only hides it. Minimising without a window manager
// hides it too.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class FlightSidebarView;
class KeyboardKeeper;
class PageHost;
class ShellBox;
class ShellCanvasBackground;
class ShellTitlebar;

class ShellWindow : public QWidget {
  Q_OBJECT

 public:
  ShellWindow();

  ShellCanvasBackground* canvas() const { return canvasView; }
  // Places the shell's parts on the canvas (in this order from bottom to top: sidebar, separator, page host,
  // title strip).
  void setParts(ShellTitlebar* titlebar, FlightSidebarView* sidebar, ShellBox* separator, PageHost* pageHost);
  void layOutCanvas();

  ShellTitlebar* titlebar() const { return strip; }
  // What Tab visits, in reading order: a sheet while one is shown, else the title strip, the sidebar and the page
  // in sight.
  QList<QWidget*> tabRegions() const;
  // Gives the keyboard focus to the page in sight (a container: Tab goes on to its first control).
  void focusShownPage();

  // The green button and a double click on the title strip.
  void zoom();
  // The yellow button: iconified by the window manager, or, where none runs, off the screen until shown again.
  void miniaturize();

  // After every size change.
  std::function<void()> resized;
  // Asked before the window closes; true lets it hide.
  std::function<bool()> shouldClose;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  ShellCanvasBackground* canvasView;
  // Where the keyboard goes when its control is disabled, hides or goes, or a flow ends.
  KeyboardKeeper* keeper;
  QPointer<ShellTitlebar> strip;
  QPointer<FlightSidebarView> sidebar;
  QPointer<ShellBox> separator;
  QPointer<PageHost> pages;
  QList<QWidget*> grips;
  // The frame before the last zoom, while the window is still at the zoomed frame.
  std::optional<QRect> unzoomedFrame;
};
