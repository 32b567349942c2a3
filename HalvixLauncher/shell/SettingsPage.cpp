#include "shell/SettingsPage.h"

#include "kit/ActionButton.h"
#include "kit/BrowserConnectionRow.h"
#include "kit/CompactSwitch.h"
#include "kit/ConnectionStatusRow.h"
#include "kit/FlightTextButton.h"
#include "kit/FlippedView.h"
#include "kit/Headings.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/LinkButton.h"
#include "kit/PermissionRow.h"
#include "kit/PermissionToggleRow.h"
#include "kit/RevealInScroll.h"
#include "kit/SettingsGroup.h"
#include "kit/OverlayScroller.h"
#include "kit/StatusLine.h"
#include "kit/WarningBanner.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/SystemColors.h"
#include "shell/LauncherAreas.h"
#include "shell/LauncherHost.h"
#include "shell/core/LaunchFlavour.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QPointer>
#include <QVBoxLayout>

namespace {

WrappingLabel* secondaryText(const QString& text) {
  auto* label = new WrappingLabel(text);
  label->setFont(kitFont(12, KitWeight::regular));
  label->setTextColor(SystemColors::secondaryLabel);
  return label;
}

// A status line in the page's secondary text: it holds its room whatever it says (kit/StatusLine).
StatusLine* secondaryStatusLine(const QString& text, int reservedLines) {
  auto* line = new StatusLine(text, reservedLines);
  line->setFont(kitFont(12, KitWeight::regular));
  line->setTextColor(SystemColors::secondaryLabel);
  return line;
}

KitLabel* sectionLabel(const QString& text) {
  auto* label = new KitLabel(text);
  label->setFont(kitFont(12, KitWeight::medium));
  label->setTextColor(SystemColors::secondaryLabel);
  return label;
}

// Links in a row, then flexible space.
QWidget* linkRow(const QList<QWidget*>& links, int spacing) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* link : links) layout->addWidget(link, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  return row;
}

template <typename Action>
LinkButton* link(const QString& title, QObject* context, Action action) {
  auto* button = new LinkButton(title);
  QObject::connect(button, &QAbstractButton::clicked, context, action);
  return button;
}

// The vertical stack of the page: each view as wide as the column, 10 points below the one before it unless
// that one asks for its own spacing. Hidden views take no room and no spacing.
class DetailStack : public QWidget {
 public:
  DetailStack() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred); }
  void add(QWidget* view, int spacingAfter = 10) {
    view->setParent(this);
    view->installEventFilter(this);
    entries.append({view, spacingAfter});
  }
  void finish() { layOut(width()); }
  // Where `view` stands in the stack, or would stand were it shown.
  int slotTop(const QWidget* view) const {
    int y = kTop;
    int lastSpacing = 0;
    for (const Entry& entry : entries) {
      if (entry.view == view) return y + lastSpacing;
      if (!entry.view || entry.view->isHidden()) continue;
      y += lastSpacing + entry.view->height();
      lastSpacing = entry.spacingAfter;
    }
    return y;
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return const_cast<DetailStack*>(this)->arrange(width, false); }
  QSize sizeHint() const override { return {600, heightForWidth(600)}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override { layOut(width()); }
  // A view's size hint changed (its text, its rows).
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) {
      updateGeometry();
      layOut(width());
    }
    return QWidget::event(event);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
      case QEvent::LayoutRequest:
        updateGeometry();
        layOut(width());
        break;
      default: break;
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  struct Entry {
    QPointer<QWidget> view;
    int spacingAfter;
  };
  static constexpr int kTop = 20, kSide = 20, kBottom = 24;

  void layOut(int width) { arrange(width, true); }
  // Places the visible views (when asked) and answers the height they need at this width.
  int arrange(int width, bool place) {
    const int column = std::max(0, width - 2 * kSide);
    int y = kTop;
    int lastSpacing = 0;
    for (const Entry& entry : entries) {
      if (!entry.view || entry.view->isHidden()) continue;
      y += lastSpacing;
      const int height = entry.view->hasHeightForWidth() ? entry.view->heightForWidth(column)
                                                         : entry.view->sizeHint().height();
      if (place) entry.view->setGeometry(kSide, y, column, height);
      y += height;
      lastSpacing = entry.spacingAfter;
    }
    return y + kBottom;
  }

  QList<Entry> entries;
};

// Room kept below the status line when the page scrolls to show it: the page's own bottom margin.
constexpr int kStatusLineMargin = 24;

// Lays the page out now, as the queued layout requests would do later: the stack places its views at their new
// heights and the scroll view sizes the document to the stack's.
void layOutNow(const SettingsPageControls* page) {
  auto* stack = static_cast<DetailStack*>(page->detailStack.data());
  stack->updateGeometry();
  stack->finish();
  QEvent relayout(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(page->shellSettingsScroll, &relayout);
}

}  // namespace

void setSettingsStatusLine(const SettingsPageControls* page, const QString& text, bool reveal) {
  if (!page || !page->updateStatus) return;
  page->updateStatus->setText(text);
  if (!reveal || !page->shellSettingsScroll || !page->detailStack) return;
  layOutNow(page);
  revealKeepingKeyboard(page->shellSettingsScroll, page->updateStatus, kStatusLineMargin);
}

void setSettingsWarning(const SettingsPageControls* page, const QString& line) {
  if (!page || !page->status || !page->statusBanner) return;
  const auto change = [&] {
    page->status->setText(line);
    page->status->setVisible(!line.isEmpty());
    page->statusBanner->setVisible(!line.isEmpty());
  };
  auto* stack = static_cast<DetailStack*>(page->detailStack.data());
  QScrollArea* scroll = page->shellSettingsScroll;
  QWidget* below = page->updateButton;
  if (!stack || !scroll || !below || !scroll->isVisible() ||
      stack->slotTop(page->statusBanner) >= scroll->verticalScrollBar()->value()) {
    // The banner's place is in sight: the content below makes room for it (or closes up) as the banner comes
    // and goes before the reader's eyes.
    change();
    return;
  }
  // Out of sight above the view: the view follows what lies below the banner by as much as the banner took or gave
  // back, laid out now so that the scroll range has already grown or shrunk.
  QScrollBar* bar = scroll->verticalScrollBar();
  const int value = bar->value();
  const int before = below->mapTo(stack, QPoint()).y();
  change();
  layOutNow(page);
  // From the value before: a range that shrank has already pulled the view up by itself.
  bar->setValue(value + below->mapTo(stack, QPoint()).y() - before);
}

QScrollArea* makeSettingsPage(LauncherHost& host, SettingsPageControls& c, WrappingLabel* status) {
  MachineSettingsArea& settings = host.machineSettings();
  PairingArea& pairing = host.pairing();
  LifecycleArea& lifecycle = host.lifecycle();
  const bool sandbox = host.flavour().sandboxClient;
  auto* scroll = new QScrollArea;
  QObject* context = scroll;

  // 1. Header row.
  auto* title = new KitLabel(QStringLiteral("设置"));
  title->setFont(kitFont(16, KitWeight::semibold));
  title->setTextColor(FlightTheme::text1);
  c.pairingButton = new ActionButton(QStringLiteral("生成配对码"), ActionButton::Kind::secondary);
  QObject::connect(c.pairingButton, &QAbstractButton::clicked, context, [&pairing] { pairing.createPairingCode(); });
  c.pairingButton->setEnabled(false);
  c.pairingDetail = secondaryText(QStringLiteral("正在检查配对状态…"));
  c.pairingAccountLink = link(QString(), context, [&pairing] { pairing.createPairingCode(); });
  c.pairingAccountLink->setToolTip(QStringLiteral("管理账户"));
  // The account's name and address come from outside and may be longer than the header: the link elides, the
  // detail before it stays whole (see the paired state in PairingController).
  c.pairingAccountLink->setElideMode(Qt::ElideMiddle);
  c.pairingAccountLink->hide();
  c.recheckPermissionsButton =
      new ActionButton(QStringLiteral("刷新权限"), ActionButton::Kind::ghost, QStringLiteral("arrow.clockwise"));
  c.recheckPermissionsButton->setToolTip(QStringLiteral("重新读取系统权限、机器能力和工具结果脱敏状态"));
  QObject::connect(c.recheckPermissionsButton, &QAbstractButton::clicked, context,
                   [&settings] { settings.recheckPermissions(); });
  c.consoleLink = new FlightTextButton(QStringLiteral("打开控制台 ↗"));
  QObject::connect(c.consoleLink, &QAbstractButton::clicked, context, [&host] { host.openConsole(); });
  // Only ever hidden here: shown before it has a parent, it would become a window of its own for a moment.
  if (sandbox) c.consoleLink->hide();

  auto* header = new QWidget;
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->setSpacing(12);
  auto* titleColumn = new QVBoxLayout;
  titleColumn->setSpacing(3);
  titleColumn->addWidget(title);
  // The account link follows the detail ("已配对 ·") directly; the free room stays after both.
  auto* detailRow = new QHBoxLayout;
  detailRow->setSpacing(3);
  detailRow->addWidget(c.pairingDetail);
  detailRow->addWidget(c.pairingAccountLink);
  detailRow->addStretch(1);
  titleColumn->addLayout(detailRow);
  headerRow->addLayout(titleColumn, 1);
  auto* headerActions = new QHBoxLayout;
  headerActions->setSpacing(8);
  for (QWidget* action : {static_cast<QWidget*>(c.pairingButton.data()), static_cast<QWidget*>(c.recheckPermissionsButton.data()),
                          static_cast<QWidget*>(c.consoleLink.data())})
    headerActions->addWidget(action, 0, Qt::AlignVCenter);
  headerRow->addLayout(headerActions);

  // 2. Permission and capability rows.
  struct RowSpec {
    QPointer<PermissionRow>* field;
    const char* symbol;
    const char* name;
    const char* purpose;
    std::function<void()> action;
  };
  const RowSpec rows[] = {
      {&c.accessibilityButton, "accessibility", "辅助功能", "读取界面元素，在受支持的 App 中点击和输入",
       [&settings] { settings.openAccessibilitySettings(); }},
      {&c.screenCaptureButton, "rectangle.dashed.badge.record", "屏幕录制（共享屏幕）", "截取所选 App 的窗口，作为操作依据",
       [&settings] { settings.openScreenCaptureSettings(); }},
      {&c.documentsButton, "folder", "文稿目录", "读取你允许的文稿中的项目", [&settings] { settings.requestDocuments(); }},
      {&c.xcodePermissionButton, "hammer", "Xcode", "查看 Xcode 版本和代理授权", [&settings] { settings.showXcodeDetails(); }},
      {&c.desktopButton, "macwindow", "桌面控制", "允许远程打开并操作 App；开启前会确认空闲并短暂重启后台",
       [&settings] { settings.enableDesktopCapability(); }},
      {&c.commandsButton, "terminal", "命令执行", "允许以当前 macOS 用户权限运行命令、构建和测试",
       [&settings] { settings.enableCommandsCapability(); }},
      {&c.iosSimulatorButton, "iphone", "iOS 模拟器", "检查当前 Xcode 的模拟器运行环境", [&settings] { settings.showIOSDetails(); }},
      {&c.androidSimulatorButton, "smartphone", "Android 模拟器", "检查 Android CLI 与 ADB",
       [&settings] { settings.showAndroidDetails(); }},
      {&c.chromeConnectionButton, "globe", "Google Chrome", "安装或连接 Halvix Browser 扩展",
       [&settings] { settings.showChromeExtensionHelp(); }},
  };
  for (const RowSpec& spec : rows) {
    *spec.field = new PermissionRow(QString::fromLatin1(spec.symbol), QString::fromUtf8(spec.name),
                                    QString::fromUtf8(spec.purpose));
    QObject::connect(spec.field->data(), &QAbstractButton::clicked, context, spec.action);
  }
  auto* edgeDetails = new PermissionRow(QStringLiteral("globe"), QStringLiteral("Microsoft Edge"),
                                        QStringLiteral("选择已有浏览器或独立窗口"));
  QObject::connect(edgeDetails, &QAbstractButton::clicked, context, [&settings] { settings.configureEdgeConnection(); });

  c.toolPrivacyButton = new ToolPrivacyRow;
  QObject::connect(c.toolPrivacyButton->details(), &QAbstractButton::clicked, context,
                   [&settings] { settings.openToolPrivacyDetails(); });
  QObject::connect(c.toolPrivacyButton->toggle(), &QAbstractButton::clicked, context,
                   [&settings] { settings.toggleToolPrivacy(); });

  struct ToggleSpec {
    const char* key;
    PermissionRow* details;
    const char* name;
    bool systemSettings;
  };
  const ToggleSpec toggles[] = {
      {"accessibility", c.accessibilityButton, "辅助功能", true},
      {"screenCapture", c.screenCaptureButton, "屏幕录制", true},
      {"documents", c.documentsButton, "文稿目录", true},
      {"desktop", c.desktopButton, "桌面控制", false},
      {"commands", c.commandsButton, "命令执行", false},
  };
  QList<QWidget*> permissionRows;
  for (int index = 0; index < 5; ++index) {
    const ToggleSpec& spec = toggles[index];
    const QString name = QString::fromUtf8(spec.name);
    auto* row = new PermissionToggleRow(spec.details, name, spec.systemSettings);
    row->toggle()->setToolTip(spec.systemSettings ? QStringLiteral("前往 macOS 系统设置更改权限")
                                                  : QStringLiteral("切换") + name + QStringLiteral("能力"));
    QObject::connect(row->toggle(), &QAbstractButton::clicked, context, [&settings, index] { settings.togglePermission(index); });
    c.permissionToggles.insert(QString::fromLatin1(spec.key), row->toggle());
    permissionRows << row;
  }
  permissionRows << c.toolPrivacyButton;
  auto* permissionGroup = new SettingsGroup(permissionRows, 60);

  // 3. Redaction feedback and the activation note.
  // The redaction's answers take one line at the page's widths; the lifecycle's may take two.
  c.toolPrivacyFeedback = secondaryStatusLine(QString(), 1);
  QWidget* activationRow =
      linkRow({link(QStringLiteral("生效说明"), context, [&settings] { settings.showPermissionActivationHelp(); })}, 14);

  // 5. Browser rows.
  c.chromeConnectionRow = new BrowserConnectionRow(c.chromeConnectionButton);
  c.edgeConnectionButton = new BrowserConnectionRow(edgeDetails);

  // 6. Device group, with the viewer switches the user left on or off.
  struct DeviceSpec {
    const char* key;
    PermissionRow* details;
    const char* name;
  };
  const DeviceSpec devices[] = {{"xcode", c.xcodePermissionButton, "Xcode"},
                                {"ios", c.iosSimulatorButton, "iOS 模拟器"},
                                {"android", c.androidSimulatorButton, "Android 模拟器"}};
  QList<QWidget*> deviceRows;
  for (int index = 0; index < 3; ++index) {
    const DeviceSpec& spec = devices[index];
    const QString key = QString::fromLatin1(spec.key);
    const QString defaultsKey = QStringLiteral("mobileViewer.") + key;
    if (host.defaults().contains(defaultsKey)) c.mobileViewerEnabled[key] = host.defaults().value(defaultsKey).toBool();
    auto* row = new ConnectionStatusRow(spec.details, QString::fromUtf8(spec.name));
    row->toggle()->setToolTip(QStringLiteral("开启或暂停此项的状态查看和唤醒入口，不关闭应用或设备"));
    QObject::connect(row->toggle(), &QAbstractButton::clicked, context, [&settings, index] { settings.toggleMobileViewer(index); });
    row->setViewing(c.mobileViewerEnabled.value(key));
    c.mobileToggles.insert(key, row);
    deviceRows << row;
  }
  auto* deviceGroup = new SettingsGroup(deviceRows, 60);
  auto* browserGroup = new SettingsGroup({c.chromeConnectionRow, c.edgeConnectionButton}, 60);

  // 7. Section labels, hints and links.
  KitLabel* devicesLabel = sectionLabel(QStringLiteral("开发工具与模拟器"));
  KitLabel* browsersLabel = sectionLabel(QStringLiteral("浏览器"));
  c.mobileStatusHint = secondaryText(QStringLiteral("工具检查不代表后台已获得授权或设备可操作。"));
  c.browserStatusHint = secondaryText(QStringLiteral("浏览器配置完成后，仍需在实际任务中验证连接。"));
  QWidget* browserLinks =
      linkRow({link(QStringLiteral("Chrome 高级诊断授权…"), context, [&settings] { settings.showChromeAuthorization(); }),
               link(QStringLiteral("Edge 授权指引…"), context, [&settings] { settings.showEdgeAuthorization(); })},
              14);
  QWidget* recheckDevices =
      linkRow({link(QStringLiteral("重新检查设备"), context, [&settings] { settings.recheckMobileStatus(); })}, 8);

  // 8. First render of the rows.
  settings.showXcodePermission();
  settings.showMobileStatus();
  settings.showBrowserStatus();
  settings.showChromeExtensionStatus();

  // 9. Footer.
  c.restartButton = new ActionButton(QStringLiteral("重启"), ActionButton::Kind::secondary);
  QObject::connect(c.restartButton, &QAbstractButton::clicked, context, [&lifecycle] { lifecycle.restartConnection(); });
  c.updateButton = new ActionButton(QStringLiteral("检查更新"), ActionButton::Kind::secondary);
  QObject::connect(c.updateButton, &QAbstractButton::clicked, context, [&lifecycle] { lifecycle.checkForUpdates(); });
  c.quitButton = new ActionButton(QStringLiteral("退出本账号"), ActionButton::Kind::danger);
  QObject::connect(c.quitButton, &QAbstractButton::clicked, context, [&pairing] { pairing.logoutAccount(); });
  auto* footerRow = new QWidget;
  auto* footerLayout = new QHBoxLayout(footerRow);
  footerLayout->setContentsMargins(16, 14, 16, 14);
  footerLayout->setSpacing(8);
  footerLayout->addWidget(c.restartButton, 0, Qt::AlignVCenter);
  footerLayout->addWidget(c.updateButton, 0, Qt::AlignVCenter);
  footerLayout->addStretch(1);
  footerLayout->addWidget(c.quitButton, 0, Qt::AlignVCenter);
  auto* footerGroup = new SettingsGroup({footerRow}, 12);
  c.updateStatus = secondaryStatusLine(QStringLiteral("仅在你点击后检查；发现新版会自动下载、校验并安装。"), 2);

  // 10. Section headers and the status banner.
  c.status = status;
  c.statusBanner = new WarningBanner(status);
  c.statusBanner->hide();

  // 11. The stack.
  auto* stack = new DetailStack;
  c.detailStack = stack;
  stack->add(header, 8);
  stack->add(c.statusBanner, 18);
  stack->add(groupHeader(QStringLiteral("01"), QStringLiteral("权限与能力")));
  stack->add(permissionGroup);
  // Its room, empty, stands between the group and the link below it; the link's own line keeps it off the text.
  stack->add(c.toolPrivacyFeedback, 0);
  stack->add(activationRow, 12);
  stack->add(groupHeader(QStringLiteral("02"), QStringLiteral("专项连接")), 4);
  stack->add(browsersLabel, 6);
  stack->add(browserGroup);
  stack->add(c.browserStatusHint, 6);
  stack->add(browserLinks, 12);
  stack->add(devicesLabel, 6);
  stack->add(deviceGroup);
  stack->add(c.mobileStatusHint, 6);
  stack->add(recheckDevices, 12);
  stack->add(groupHeader(QStringLiteral("03"), QStringLiteral("当前连接")));
  stack->add(footerGroup);
  stack->add(c.updateStatus);
  stack->finish();

  // 12. Scrolling: vertical only, the column as wide as the view.
  auto* document = new FlippedView;
  auto* documentLayout = new QVBoxLayout(document);
  documentLayout->setContentsMargins(0, 0, 0, 0);
  documentLayout->addWidget(stack);
  scroll->setWidget(document);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  useOverlayScroller(scroll);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  document->setAutoFillBackground(false);
  scroll->hide();
  c.shellSettingsScroll = scroll;
  return scroll;
}
