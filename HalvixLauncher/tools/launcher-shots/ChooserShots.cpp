// The file chooser as users meet it: the Xcode project chooser the settings page opens (a folder holding Xcode
// projects, one selected, and a refusal), the library's folder chooser, and the stock widgets in the kit's look
// (a text field's context menu, a combo pop-up's list, a scroll bar).
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <sys/time.h>

#include "ShotView.h"
#include "kit/KitFileChooser.h"
#include "kit/SheetHost.h"
#include "settings/MachineSettingsController.h"
#include "shell/HalvixLauncher.h"

namespace {

// A home folder of fixed contents and dates: the places, and a folder with an app's Xcode project and workspace.
QString scratchHome()
{
    static QTemporaryDir root;
    static const QString home = [] {
        const QString path = root.path() + QStringLiteral("/lin");
        for (const char* folder : {"Desktop", "Documents", "Downloads", "Projects/Demo.xcodeproj", "Projects/Demo.xcworkspace",
                                   "Projects/Sources", "Projects/Tests", "Projects/Assets.xcassets"})
            QDir().mkpath(path + QLatin1Char('/') + QLatin1String(folder));
        for (const char* file : {"Projects/README.md", "Projects/Package.swift", "Projects/notes.txt", "Projects/Legacy.xcodeproj"}) {
            QFile made(path + QLatin1Char('/') + QLatin1String(file));
            made.open(QIODevice::WriteOnly);
        }
        // The same date in every time zone: local 2026-03-10 15:00.
        const qint64 stamp = QDateTime(QDate(2026, 3, 10), QTime(15, 0)).toSecsSinceEpoch();
        const timeval times[2] = {{stamp, 0}, {stamp, 0}};
        for (const QString& folder : {path, path + QStringLiteral("/Projects")}) {
            for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
                utimes(QFile::encodeName(entry.filePath()).constData(), times);
        }
        return path;
    }();
    return home;
}

HalvixLauncher* settingsLauncher()
{
    HalvixLauncher* launcher = heldSettingsLauncher(QStringLiteral("chooser.ini"));
    auto& settings = static_cast<MachineSettingsController&>(launcher->machineSettings());
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && (settings.mobileDevices().status().checking || launcher->isOperating()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    launcher->openShellSettings();
    return launcher;
}

KitFileChooser* shownChooser(HalvixLauncher* launcher)
{
    return qobject_cast<KitFileChooser*>(SheetHost::attachedSheet(launcher->window()));
}

// The chooser the Xcode dialog's "选择项目并请求授权" opens, in the projects folder; `typed` goes into its field
// and Return is pressed, else the project is selected.
Shot xcodeChooserShot(const QString& typed)
{
    qputenv("HOME", scratchHome().toUtf8());
    HalvixLauncher* launcher = settingsLauncher();
    return {launcher->window(),
            [launcher, typed] {
                static_cast<MachineSettingsController&>(launcher->machineSettings()).mobileDevices().requestXcodePermission();
                KitFileChooser* chooser = shownChooser(launcher);
                if (!chooser)
                    return;
                chooser->showFolder(scratchHome() + QStringLiteral("/Projects"));
                if (typed.isEmpty()) {
                    chooser->selectEntry(QStringLiteral("Demo.xcodeproj"));
                } else {
                    chooser->field()->setText(typed);
                    chooser->confirm();
                }
            },
            true};
}

// The library's folder chooser ("扫描文件夹"), at home.
Shot folderChooserShot()
{
    qputenv("HOME", scratchHome().toUtf8());
    HalvixLauncher* launcher = settingsLauncher();
    return {launcher->window(),
            [launcher] {
                FileChooserOptions options;
                options.message = QStringLiteral("选择要扫描 Skill 和 MCP 配置的文件夹。");
                options.rules.folders = true;
                beginFileChooser(launcher->window(), options, nullptr);
                if (KitFileChooser* chooser = shownChooser(launcher))
                    chooser->selectEntry(QStringLiteral("Projects"));
            },
            true};
}

// Stock widgets laid out as they appear: a field with its context menu, a combo pop-up's list, a text view with
// its scroll bar. The menu and the list are drawn in place rather than as pop-up windows (the menu at its own size,
// as it pops up).
Shot stockWidgetsShot()
{
    auto* root = new ShotCanvas;
    root->setFixedSize(760, 330);
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);

    auto* fieldColumn = new QVBoxLayout;
    auto* field = new QLineEdit(QStringLiteral("~/Projects/Demo.xcodeproj"));
    field->selectAll();
    fieldColumn->addWidget(labelled(QStringLiteral("text field and its context menu"), field));
    QMenu* menu = field->createStandardContextMenu();
    menu->setParent(root, Qt::Popup);
    menu->setActiveAction(menu->actions().value(3));
    menu->adjustSize();
    auto* menuPicture = new QLabel;
    menuPicture->setPixmap(menu->grab());
    fieldColumn->addWidget(menuPicture);
    fieldColumn->addStretch(1);
    row->addLayout(fieldColumn);

    auto* comboColumn = new QVBoxLayout;
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("请选择设备"), QStringLiteral("iPhone 16 Pro · iOS 18.2 · Booted · C964FF"),
                     QStringLiteral("iPad Air · iOS 17.5 · Shutdown · 9A7F31")});
    combo->setFixedWidth(240);
    comboColumn->addWidget(labelled(QStringLiteral("combo box and its list"), combo));
    auto* list = new QListView;
    list->setModel(combo->model());
    list->setCurrentIndex(combo->model()->index(1, 0));
    list->setFixedSize(240, 70);
    comboColumn->addWidget(list);
    comboColumn->addStretch(1);
    row->addLayout(comboColumn);

    auto* text = new QPlainTextEdit;
    QStringList lines;
    for (int line = 1; line <= 40; ++line)
        lines << QStringLiteral("第 %1 行：工具调用的结果").arg(line);
    text->setPlainText(lines.join(QLatin1Char('\n')));
    text->setFixedWidth(180);
    row->addWidget(labelled(QStringLiteral("scroll bar"), text));
    return {root, {}, true};
}

} // namespace

QList<ShotView> chooserViews()
{
    return {
        {QStringLiteral("chooser-xcode"), QStringLiteral("the Xcode project chooser in a folder of projects, one selected"),
         [] { return xcodeChooserShot({}); }},
        {QStringLiteral("chooser-xcode-refused"), QStringLiteral("the Xcode project chooser refusing a typed file"),
         [] { return xcodeChooserShot(QStringLiteral("README.md")); }},
        {QStringLiteral("chooser-folder"), QStringLiteral("the library's folder chooser at home"), folderChooserShot},
        {QStringLiteral("kit-stock-widgets"), QStringLiteral("stock Qt widgets in the kit's look: menu, list, scroll bar"),
         stockWidgetsShot},
    };
}
