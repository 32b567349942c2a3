#include "shell/TopologyPreviewWindow.h"

#include <QCloseEvent>

void TopologyPreviewWindow::closeEvent(QCloseEvent* event) {
  if (shouldClose && !shouldClose()) {
    event->ignore();
    return;
  }
  event->accept();
}
