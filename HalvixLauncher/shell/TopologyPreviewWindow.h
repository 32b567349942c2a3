#pragma once
// The topology preview's one window, the flight home on simulated data. Closing it is asked first, so that
// closing ends the preview instead of leaving an invisible process behind.
#include <QWidget>

#include <functional>

class TopologyPreviewWindow : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  // Asked before the window closes; false keeps it open.
  std::function<bool()> shouldClose;

 protected:
  void closeEvent(QCloseEvent* event) override;
};
