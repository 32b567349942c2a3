#pragma once
// The extension install guide: a small floating panel near the bottom of the main screen that shows the prepared
// extension folder as a tile to drag onto Chrome's extensions page, with links to reveal the folder, open the
// connection details and close the panel. It reports a drop only when the drag ended over a window of the
// running Google Chrome; it knows nothing of the backend.
#include "settings/core/GuideGeometry.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class WrappingLabel;

// Where the guide looks for Chrome and the screens; the platform's by default, tests replace them.
struct InstallGuideSeams {
  // The first running "com.google.Chrome", or none.
  std::function<std::optional<int>()> chromePid;
  std::function<std::optional<std::vector<ListedWindow>>()> windows;
  std::function<std::vector<GuideScreen>()> screens;
  std::function<bool(const QString& path)> reveal;
  static InstallGuideSeams standard();
};

// The folder's tile: its icon, "Halvix" and the drag prompt.
class ChromeExtensionDragView : public QWidget {
  Q_OBJECT

 public:
  explicit ChromeExtensionDragView(const QString& directory, QWidget* parent = nullptr);

  QString directory() const { return folder; }
  const QPixmap& icon() const { return image; }
  // The icon came from the folder's "icons/128.png" (false: the folder's own icon).
  bool usesExtensionIcon() const { return ownIcon; }
  bool dragging() const { return inDrag; }
  // A drag session ended at (x, y) in bottom-left screen coordinates; `accepted` is false for a cancelled one.
  void dragEnded(bool accepted, double x, double y);
  std::function<void()> onDrop;
  InstallGuideSeams seams;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  QString folder;
  QPixmap image;
  bool ownIcon = false;
  bool inDrag = false;
};

class ChromeExtensionInstallGuide : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 540, kHeight = 130;
  explicit ChromeExtensionInstallGuide(const QString& directory, InstallGuideSeams seams = InstallGuideSeams::standard());

  // Centred on the main screen's visible frame, 18 points above its bottom, in front without activating.
  void show();
  void revealDirectory();
  void openDetails();
  void closeGuide();

  QString directory() const { return folder; }
  ChromeExtensionDragView* dragView() const { return tile; }
  WrappingLabel* detail() const { return detailLabel; }
  std::function<void()> onDrop, onDetails;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString folder;
  InstallGuideSeams seams;
  ChromeExtensionDragView* tile;
  WrappingLabel* detailLabel;
};
