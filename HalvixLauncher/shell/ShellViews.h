#pragma once
// The window shell's views: the canvas, the background of the title strip and the sidebar, plain colour boxes
// (separators, dots, hairlines), the title strip with its window buttons, and the page host whose children
// all fill it.
#include "kit/HoverButton.h"
#include "kit/KitFocusRing.h"
#include "kit/WindowFrameDrag.h"
#include "kit/core/DynamicColor.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>
#include <functional>

class KitLabel;

// A box filled with one appearance colour, optionally rounded.
class ShellBox : public QWidget {
  Q_OBJECT

 public:
  ShellBox(const DynColor& fill, double cornerRadius = 0, QWidget* parent = nullptr);
  void setFill(const DynColor& fill);
  DynColor fill() const { return colour; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  DynColor colour;
  double radius;
};

// The window's content view: opaque, painted in the deepest background.
class ShellCanvasBackground : public QWidget {
  Q_OBJECT

 public:
  explicit ShellCanvasBackground(QWidget* parent = nullptr);
  // Runs once, after the canvas was painted for the first time.
  std::function<void()> firstPainted;

 protected:
  void paintEvent(QPaintEvent*) override;
};

// The background of the title strip and the sidebar.
class ShellBackgroundView : public QWidget {
  Q_OBJECT

 public:
  explicit ShellBackgroundView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// One of the three window buttons drawn into the title strip.
class WindowButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Role { close, miniaturize, zoom };
  WindowButton(Role role, QWidget* parent = nullptr);
  Role role() const { return buttonRole; }
  QSize sizeHint() const override { return {12, 12}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  Role buttonRole;
  bool hover = false;
};

// The title strip's account button: a plain title without bezel, which its focus ring goes round.
class TitleAccountButton : public QAbstractButton, public KitFocusShape {
  Q_OBJECT

 public:
  explicit TitleAccountButton(const QString& title, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QPainterPath focusRingMask() const override { return KitFocusRing::aroundTitle(this); }

 protected:
  void paintEvent(QPaintEvent*) override;
};

// The title strip's title: the application's name, which opens the main menu (this desktop has no menu bar).
class TitleMenuButton : public HoverButton {
  Q_OBJECT

 public:
  explicit TitleMenuButton(const QString& title, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void hoverChanged() override { update(); }
  void highlightChanged() override { update(); }
};

// The 38-point title strip: title (the main menu), relay indicator, account button (not in the sandbox
// client), hairline and the window buttons. A press outside its controls moves the window, a double click asks
// for zoom.
class ShellTitlebar : public ShellBackgroundView {
  Q_OBJECT

 public:
  ShellTitlebar(const QString& title, bool withAccountButton, QWidget* parent = nullptr);

  TitleMenuButton* titleButton;
  KitLabel* relayLabel;
  ShellBox* relayDot;
  ShellBox* hairline;
  TitleAccountButton* accountButton = nullptr;
  std::array<WindowButton*, 3> windowButtons{};

  // Places the labels, the dot, the hairline and the account button (after a text change too).
  void layOutLabels();

 signals:
  void zoomRequested();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  WindowFrameDrag frameDrag;
};

// A container whose children all fill it: the page host and the device page.
class PageHost : public QWidget {
  Q_OBJECT

 public:
  explicit PageHost(QWidget* parent = nullptr);
  // Adds a page on top of those already there.
  void addPage(QWidget* page);
  // The page in sight: the topmost one shown (inside a page that is itself a host, that host's).
  QWidget* shownPage() const;

 protected:
  void resizeEvent(QResizeEvent*) override;
};
