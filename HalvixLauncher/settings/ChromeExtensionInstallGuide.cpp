#include "settings/ChromeExtensionInstallGuide.h"

#include "kit/KitColor.h"
#include "kit/KitDrag.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/LinkButton.h"
#include "kit/Symbols.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "settings/PermissionGuides.h"
#include "settings/core/BrowserConnectionRules.h"

#include "platform/platform.hpp"
#include "platform/screens.hpp"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kTileWidth = 166, kTileHeight = 64;
// Tile geometry in the tile's bottom-left coordinates, as the drawing is laid out.
const QRectF kIcon(10, 11, 42, 42);
const QRectF kName(60, 35, 100, 18);
const QRectF kPrompt(60, 14, 100, 17);

QRectF flipped(const QRectF& rect) { return {rect.x(), kTileHeight - rect.y() - rect.height(), rect.width(), rect.height()}; }

}  // namespace

InstallGuideSeams InstallGuideSeams::standard() {
  InstallGuideSeams seams;
  seams.chromePid = []() -> std::optional<int> {
    const auto pids = plat::current().workspace().running_applications("com.google.Chrome");
    if (pids.empty()) return std::nullopt;
    return pids.front();
  };
  seams.windows = [] { return onScreenWindowList(); };
  seams.screens = [] { return guideScreens(); };
  seams.reveal = [](const QString& path) { return plat::current().workspace().reveal_file(path.toStdString()); };
  return seams;
}

// ---- Tile -----------------------------------------------------------------------------------------------------

ChromeExtensionDragView::ChromeExtensionDragView(const QString& directory, QWidget* parent)
    : QWidget(parent), seams(InstallGuideSeams::standard()), folder(directory) {
  setFixedSize(kTileWidth, kTileHeight);
  setAccessibleName(QStringLiteral("将 Halvix Browser 扩展拖入 Chrome 扩展程序页面"));
  setToolTip(QStringLiteral("将扩展拖入 Chrome 扩展程序页面"));
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  image.load(directory + QStringLiteral("/icons/128.png"));
  ownIcon = !image.isNull();
  if (!ownIcon) {
    // The folder's own icon; where the desktop has none, the folder symbol.
    image = QFileIconProvider().icon(QFileInfo(directory)).pixmap(QSize(42, 42), ratio);
    if (image.isNull()) image = symbolPixmap(QStringLiteral("folder"), 42, KitWeight::regular, QColor(0x5a, 0x9c, 0xf8), ratio);
  }
}

void ChromeExtensionDragView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGuideSurface(painter, this, rect(), 10, Palette::signalWash);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(flipped(kIcon), image, image.rect());
  painter.setPen(resolved(this, SystemColors::label));
  painter.setFont(kitFont(12, KitWeight::semibold));
  painter.drawText(flipped(kName), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Halvix"));
  painter.setPen(resolved(this, Palette::signalBright));
  painter.setFont(kitFont(12, KitWeight::medium));
  painter.drawText(flipped(kPrompt), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("按住拖入 ↗"));
}

// A press only prepares the drag: the inactive panel acts on the first click without taking focus.
void ChromeExtensionDragView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ChromeExtensionDragView::mouseMoveEvent(QMouseEvent* event) {
  if (inDrag || !(event->buttons() & Qt::LeftButton)) return;
  inDrag = true;
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(folder)});
  runKitDrag(this, data, image.scaled(42, 42, Qt::KeepAspectRatio, Qt::SmoothTransformation), QPoint(21, 21),
             [this](bool accepted) {
               const QPoint end = QCursor::pos();
               dragEnded(accepted, end.x(), primaryScreenTop() - end.y());
             });
}

void ChromeExtensionDragView::dragEnded(bool accepted, double x, double y) {
  inDrag = false;
  if (!accepted || !seams.chromePid) return;
  const std::optional<int> chrome = seams.chromePid();
  if (!chrome) return;
  if (dropLandsOnChrome(accepted, x, y, chrome, seams.windows(), seams.screens()) && onDrop) onDrop();
}

// ---- Panel ----------------------------------------------------------------------------------------------------

ChromeExtensionInstallGuide::ChromeExtensionInstallGuide(const QString& directory, InstallGuideSeams guideSeams)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      folder(directory),
      seams(std::move(guideSeams)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  // Ordering the panel out keeps it: its creator decides when it goes.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QStringLiteral("安装 Halvix Browser"));
  // The panel's surface is the fixed dark base, so its texts always take their dark-appearance colours.
  setViewAppearance(this, Appearance::darkAqua);
  setFixedSize(kWidth, kHeight);
  shapeGuidePanel(this, 16);

  tile = new ChromeExtensionDragView(directory, this);
  tile->seams = seams;
  tile->onDrop = [guide = QPointer<ChromeExtensionInstallGuide>(this)] {
    if (!guide) return;
    guide->hide();
    if (guide->onDrop) guide->onDrop();
  };

  auto* title = new KitLabel(QStringLiteral("将扩展拖入 Chrome"));
  title->setFont(kitFont(13, KitWeight::semibold));
  title->setTextColor(SystemColors::label);
  detailLabel = new WrappingLabel(QStringLiteral("开启开发者模式并拖入左侧扩展；已安装时可查看连接详情。"));
  detailLabel->setFont(kitFont(12, KitWeight::regular));
  detailLabel->setTextColor(SystemColors::secondaryLabel);

  auto* reveal = new LinkButton(QStringLiteral("在 Finder 中显示"));
  connect(reveal, &QAbstractButton::clicked, this, &ChromeExtensionInstallGuide::revealDirectory);
  auto* details = new LinkButton(QStringLiteral("连接详情"));
  connect(details, &QAbstractButton::clicked, this, &ChromeExtensionInstallGuide::openDetails);
  auto* close = new LinkButton(QStringLiteral("关闭"));
  connect(close, &QAbstractButton::clicked, this, &ChromeExtensionInstallGuide::closeGuide);
  auto* links = new QHBoxLayout;
  links->setSpacing(8);
  links->addWidget(reveal);
  links->addWidget(details);
  links->addStretch(1);
  links->addWidget(close);

  // The column keeps its own height, centred in the panel.
  auto* column = new QVBoxLayout;
  column->setSpacing(6);
  column->addStretch(1);
  column->addWidget(title);
  column->addWidget(detailLabel);
  column->addLayout(links);
  column->addStretch(1);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(14);
  row->addWidget(tile, 0, Qt::AlignVCenter);
  row->addLayout(column, 1);
}

void ChromeExtensionInstallGuide::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGuideSurface(painter, this, rect(), 16, Palette::base);
}

void ChromeExtensionInstallGuide::show() {
  // Centred 18 points above the bottom of the main screen's visible frame (above the Dock).
  const std::vector<plat::Screen> screens = plat::screens();
  if (!screens.empty()) {
    const plat::Rect& visible = screens.front().visible_frame;
    move(qRound(visible.x + (visible.width - kWidth) / 2), qRound(visible.y + visible.height - 18 - kHeight));
  }
  QWidget::show();
  raise();
}

void ChromeExtensionInstallGuide::revealDirectory() {
  if (seams.reveal) seams.reveal(folder);
}

void ChromeExtensionInstallGuide::openDetails() {
  hide();
  if (onDetails) onDetails();
}

void ChromeExtensionInstallGuide::closeGuide() { hide(); }
