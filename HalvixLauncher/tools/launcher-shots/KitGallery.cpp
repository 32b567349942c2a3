// Galleries of the UI kit: every control in its states, the rows, decorations and a dialog sheet.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ShotView.h"
#include "kit/ActionButton.h"
#include "kit/Badge.h"
#include "kit/BrowserConnectionRow.h"
#include "kit/CompactSwitch.h"
#include "kit/ConnectionStatusRow.h"
#include "kit/Dialog.h"
#include "kit/FlightTextButton.h"
#include "kit/Hairlines.h"
#include "kit/Headings.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/LinkButton.h"
#include "kit/PermissionRow.h"
#include "kit/PermissionToggleRow.h"
#include "kit/SegmentBars.h"
#include "kit/SettingsGroup.h"
#include "kit/SidebarNavigationButton.h"
#include "kit/SymbolTile.h"
#include "kit/SymbolView.h"
#include "kit/Symbols.h"
#include "kit/WarningBanner.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"

namespace {

using Kind = ActionButton::Kind;

QVBoxLayout* pageColumn(QWidget* root)
{
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(28, 24, 28, 28);
    column->setSpacing(14);
    return column;
}

// The steps run one after the other once the gallery is on screen.
std::function<void()> inOrder(const QList<std::function<void()>>& steps)
{
    return [steps] {
        for (const auto& step : steps)
            step();
    };
}

// One gallery row per control: its caption, then the control in each state.
Shot buttonGallery()
{
    auto* root = new ShotCanvas;
    auto* column = pageColumn(root);
    column->addWidget(groupHeader(QStringLiteral("01"), QStringLiteral("操作按钮")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(14);
    const QStringList states = {QStringLiteral("normal"), QStringLiteral("hover"), QStringLiteral("pressed"),
                                QStringLiteral("disabled")};
    for (int s = 0; s < states.size(); ++s)
        grid->addWidget(caption(states[s]), 0, s + 1);
    struct Sample {
        QString name, title, symbol;
        Kind kind;
    };
    const QList<Sample> samples = {
        {"primary", "重新检查", {}, Kind::primary},
        {"secondary", "取消", {}, Kind::secondary},
        {"ghost", "稍后再说", {}, Kind::ghost},
        {"danger", "卸载连接", {}, Kind::danger},
        {"primary + symbol", "重启后台", "arrow.clockwise", Kind::primary},
        {"secondary + symbol", "清理记录", "trash", Kind::secondary},
    };
    QList<std::function<void()>> steps;
    for (int r = 0; r < samples.size(); ++r) {
        grid->addWidget(caption(samples[r].name), r + 1, 0);
        for (int s = 0; s < states.size(); ++s) {
            auto* button = new ActionButton(samples[r].title, samples[r].kind, samples[r].symbol);
            grid->addWidget(button, r + 1, s + 1, Qt::AlignLeft);
            if (s == 1)
                steps << [button] { hoverOver(button); };
            if (s == 2)
                steps << [button] { pressDown(button); };
            if (s == 3)
                button->setEnabled(false);
        }
    }
    column->addLayout(grid);
    column->addStretch(1);
    return {root, inOrder(steps)};
}

Shot linkGallery()
{
    auto* root = new ShotCanvas;
    auto* column = pageColumn(root);
    QList<std::function<void()>> steps;
    auto stateRow = [&](const QString& header, const QString& number, const QList<QPair<QString, QWidget*>>& cells) {
        column->addWidget(groupHeader(number, header));
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(22);
        grid->setVerticalSpacing(6);
        for (int i = 0; i < cells.size(); ++i) {
            grid->addWidget(caption(cells[i].first), 0, i);
            grid->addWidget(cells[i].second, 1, i, Qt::AlignLeft | Qt::AlignVCenter);
        }
        grid->setColumnStretch(cells.size(), 1);
        column->addLayout(grid);
    };

    auto* linkHover = new LinkButton(QStringLiteral("打开系统设置"));
    auto* linkDisabled = new LinkButton(QStringLiteral("查看说明"));
    linkDisabled->setEnabled(false);
    steps << [linkHover] { hoverOver(linkHover); };
    stateRow(QStringLiteral("链接"), QStringLiteral("01"),
             {{"normal", new LinkButton(QStringLiteral("打开系统设置"))}, {"hover", linkHover}, {"disabled", linkDisabled}});

    auto* textHover = new FlightTextButton(QStringLiteral("详情"));
    auto* textRow = new FlightTextButton(QStringLiteral("详情"));
    auto* textPressed = new FlightTextButton(QStringLiteral("详情"));
    auto* textDisabled = new FlightTextButton(QStringLiteral("详情"));
    textDisabled->setEnabled(false);
    steps << [textHover] { hoverOver(textHover); } << [textRow] { textRow->setRowHovering(true); }
          << [textPressed] { pressDown(textPressed); };
    stateRow(QStringLiteral("文字按钮"), QStringLiteral("02"),
             {{"normal", new FlightTextButton(QStringLiteral("详情"))},
              {"hover", textHover},
              {"row hover", textRow},
              {"pressed", textPressed},
              {"disabled", textDisabled}});

    auto makeSwitch = [](bool on, bool enabled) {
        auto* control = new CompactSwitch;
        control->setChecked(on);
        control->setEnabled(enabled);
        return control;
    };
    stateRow(QStringLiteral("开关"), QStringLiteral("03"),
             {{"on", makeSwitch(true, true)},
              {"off", makeSwitch(false, true)},
              {"on disabled", makeSwitch(true, false)},
              {"off disabled", makeSwitch(false, false)}});

    column->addWidget(groupHeader(QStringLiteral("04"), QStringLiteral("侧边栏")));
    auto* sidebar = new QHBoxLayout;
    sidebar->setSpacing(28);
    auto* expanded = new QVBoxLayout;
    expanded->setSpacing(2);
    auto* collapsed = new QVBoxLayout;
    collapsed->setSpacing(2);
    struct Item {
        QString title, symbol, shortcut, state;
    };
    const QList<Item> items = {
        {"设备", "desktopcomputer", "Ctrl+1", "current"},
        {"技能", "puzzlepiece.extension", "Ctrl+2", "hover"},
        {"MCP 服务", "powerplug", "Ctrl+3", ""},
        {"历史记录", "clock.arrow.circlepath", "Ctrl+4", ""},
        {"设置", "gearshape", "Ctrl+,", ""},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const Item& item : items) {
            auto* button = new SidebarNavigationButton(item.title, item.symbol);
            button->setShortcut(item.shortcut);
            if (pass == 0) {
                button->setFixedWidth(220);
                expanded->addWidget(button);
            } else {
                button->setFixedWidth(44);
                button->setCollapsed(true);
                collapsed->addWidget(button);
            }
            if (item.state == "current")
                button->setCurrent(true);
            if (item.state == "hover")
                steps << [button] { hoverOver(button); };
        }
    }
    auto* expandedColumn = new QVBoxLayout;
    expandedColumn->addWidget(caption(QStringLiteral("expanded")));
    expandedColumn->addLayout(expanded);
    auto* collapsedColumn = new QVBoxLayout;
    collapsedColumn->addWidget(caption(QStringLiteral("collapsed")));
    collapsedColumn->addLayout(collapsed);
    sidebar->addLayout(expandedColumn);
    sidebar->addLayout(collapsedColumn);
    sidebar->addStretch(1);
    column->addLayout(sidebar);
    column->addStretch(1);
    return {root, inOrder(steps)};
}

PermissionRow* row(const QString& symbol, const QString& name, const QString& status, bool confirmed)
{
    auto* details = new PermissionRow(symbol, name, QStringLiteral("用途说明：") + name);
    details->setStatus(status, confirmed);
    return details;
}

Shot rowGallery()
{
    auto* root = new ShotCanvas;
    root->setFixedWidth(720);
    auto* column = pageColumn(root);
    QList<std::function<void()>> steps;

    auto* hovered = row(QStringLiteral("rectangle.dashed.badge.record"), QStringLiteral("屏幕录制"),
                        QStringLiteral("未授权"), false);
    steps << [hovered] { hoverOver(hovered); };
    auto* desktop = new PermissionToggleRow(
        row(QStringLiteral("desktopcomputer"), QStringLiteral("桌面控制"), QStringLiteral("已开启，AI 可以操作这台 Mac"), true),
        QStringLiteral("桌面控制"), false);
    desktop->toggle()->setChecked(true);
    auto* commands = new PermissionToggleRow(
        row(QStringLiteral("terminal"), QStringLiteral("命令执行"), QStringLiteral("已关闭"), false),
        QStringLiteral("命令执行"), false);
    auto* privacy = new ToolPrivacyRow;
    privacy->details()->setStatus(QStringLiteral("已开启 · 4 类"), true);
    privacy->toggle()->setChecked(true);
    auto* documents = new PermissionToggleRow(
        row(QStringLiteral("folder"), QStringLiteral("文稿文件夹"), QStringLiteral("待检查"), false),
        QStringLiteral("文稿文件夹"), true);
    auto* disabled = row(QStringLiteral("key"), QStringLiteral("钥匙串访问"), QStringLiteral("不可用"), false);
    disabled->setEnabled(false);

    column->addWidget(groupHeader(QStringLiteral("01"), QStringLiteral("权限与能力")));
    column->addWidget(new SettingsGroup(
        {row(QStringLiteral("accessibility"), QStringLiteral("辅助功能"), QStringLiteral("已授权"), true), hovered, desktop,
         commands, privacy, documents, disabled},
        60));

    auto* ios = new ConnectionStatusRow(
        row(QStringLiteral("iphone"), QStringLiteral("iOS 模拟器"), QStringLiteral("2 台运行中"), true),
        QStringLiteral("iOS 模拟器"));
    ios->setViewing(true);
    auto* android = new ConnectionStatusRow(
        row(QStringLiteral("smartphone"), QStringLiteral("Android 模拟器"), QStringLiteral("未运行"), false),
        QStringLiteral("Android 模拟器"));
    android->setViewing(false);
    auto* chrome = new BrowserConnectionRow(
        row(QStringLiteral("globe"), QStringLiteral("Google Chrome"), QStringLiteral("扩展已连接"), true));
    chrome->setStatus(QStringLiteral("已连接"), true);
    auto* edge = new BrowserConnectionRow(
        row(QStringLiteral("globe"), QStringLiteral("Microsoft Edge"), QStringLiteral("未安装扩展"), false));
    edge->setStatus(QStringLiteral("未连接"), false);
    auto* pending = new BrowserConnectionRow(
        row(QStringLiteral("globe"), QStringLiteral("其他浏览器"), QStringLiteral("正在检查"), false));

    column->addWidget(groupHeader(QStringLiteral("02"), QStringLiteral("连接")));
    column->addWidget(new SettingsGroup({ios, android, chrome, edge, pending}, 60));
    column->addStretch(1);
    return {root, inOrder(steps)};
}

Shot decorationGallery()
{
    auto* root = new ShotCanvas;
    root->setFixedWidth(720);
    auto* column = pageColumn(root);

    auto* title = new KitLabel(QStringLiteral("本机设置"));
    column->addWidget(flightPageHeading(
        title, QStringLiteral("MACHINE · 权限、能力与连接"),
        {new ActionButton(QStringLiteral("重新检查"), Kind::secondary, QStringLiteral("arrow.clockwise")),
         new ActionButton(QStringLiteral("打开系统设置"), Kind::primary)}));
    column->addWidget(groupHeader(QStringLiteral("01"), QStringLiteral("带编号的分组标题")));
    column->addWidget(groupHeader(QString(), QStringLiteral("没有编号的分组标题")));

    auto labelled = [](const QString& text, QWidget* view) {
        auto* cell = new QWidget;
        auto* layout = new QVBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(caption(text));
        layout->addWidget(view, 0, Qt::AlignLeft);
        return cell;
    };
    auto strip = [&](const QList<QWidget*>& cells) {
        auto* line = new QHBoxLayout;
        line->setSpacing(22);
        for (QWidget* cell : cells)
            line->addWidget(cell, 0, Qt::AlignBottom);
        line->addStretch(1);
        column->addLayout(line);
    };

    auto badge = [](const QString& text, bool filled, std::optional<DynColor> dot) {
        auto* view = new Badge;
        view->setText(text);
        view->setFilled(filled);
        view->setDot(dot);
        return view;
    };
    column->addWidget(groupHeader(QStringLiteral("02"), QStringLiteral("徽标与图块")));
    strip({labelled("neutral", badge(QStringLiteral("待检查"), false, std::nullopt)),
           labelled("filled", badge(QStringLiteral("已授权"), true, std::nullopt)),
           labelled("dot", badge(QStringLiteral("等待批准"), false, Palette::amber)),
           labelled("dot bad", badge(QStringLiteral("已断开"), false, Palette::bad)),
           labelled("filled + dot", badge(QStringLiteral("已连接"), true, Palette::bad))});
    strip({labelled("tile", new SymbolTile(QStringLiteral("key"), std::nullopt, false, 32)),
           labelled("active", new SymbolTile(QStringLiteral("lock.shield"), std::nullopt, true, 32)),
           labelled("tint bad", new SymbolTile(QStringLiteral("exclamationmark.triangle"), Palette::bad, false, 36)),
           labelled("tint amber", new SymbolTile(QStringLiteral("trash"), Palette::amber, false, 36)),
           labelled("tint signal", new SymbolTile(QStringLiteral("arrow.clockwise"), Palette::signal, false, 36))});

    column->addWidget(groupHeader(QStringLiteral("03"), QStringLiteral("仪表与倒计时")));
    auto meter = [](int total, int value) {
        auto* view = new ReadinessMeter;
        view->setTotal(total);
        view->setValue(value);
        view->setFixedWidth(150);
        return view;
    };
    auto countdown = [](double fraction, int width) {
        auto* view = new CountdownBar;
        view->setFraction(fraction);
        view->setFixedWidth(width);
        return view;
    };
    strip({labelled("meter 3/5", meter(5, 3)), labelled("meter 5/5", meter(5, 5)), labelled("meter 0/5", meter(5, 0))});
    strip({labelled("countdown 1.0", countdown(1.0, 150)), labelled("0.5", countdown(0.5, 150)),
           labelled("0.1", countdown(0.1, 100)), labelled("0", countdown(0, 100))});

    column->addWidget(groupHeader(QStringLiteral("04"), QStringLiteral("提示横幅")));
    auto* message = new WrappingLabel(QStringLiteral(
        "后台服务没有运行，AI 暂时无法操作这台 Mac。请重新启动后台，或在设置中检查桌面控制权限。"));
    message->setFont(kitFont(12, KitWeight::regular));
    message->setTextColor(Palette::amber);
    column->addWidget(new WarningBanner(message));
    column->addWidget(caption(QStringLiteral("pixel line")));
    column->addWidget(new PixelLine);
    column->addStretch(1);
    return {root, {}};
}

Shot symbolGallery()
{
    auto* root = new ShotCanvas;
    auto* column = pageColumn(root);
    column->addWidget(groupHeader(QStringLiteral("01"), QStringLiteral("符号")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    const QStringList names = symbolNames();
    const int perRow = 4;
    for (int i = 0; i < names.size(); ++i) {
        auto* cell = new QHBoxLayout;
        cell->setSpacing(8);
        cell->addWidget(new SymbolTile(names[i], std::nullopt, i % 3 == 0, 36));
        auto* plain = new SymbolView(names[i], 16, KitWeight::regular);
        plain->setTint(FlightTheme::text1);
        plain->setFixedSize(16, 16);
        cell->addWidget(plain);
        auto* small = new SymbolView(names[i], 12, KitWeight::medium);
        small->setTint(Palette::signalInk);
        small->setFixedSize(small->sizeHint());
        cell->addWidget(small);
        auto* label = caption(names[i]);
        label->setFixedWidth(180);
        cell->addWidget(label);
        grid->addLayout(cell, i / perRow, i % perRow);
    }
    column->addLayout(grid);
    column->addStretch(1);
    return {root, {}};
}

// A window with a settings page behind a sheet.
Shot dialogShot(bool twoButtons)
{
    auto* root = new ShotCanvas;
    root->setFixedSize(760, 520);
    auto* column = pageColumn(root);
    column->setContentsMargins(28, 52, 28, 28);
    column->addWidget(flightPageHeading(new KitLabel(QStringLiteral("本机设置")), QStringLiteral("MACHINE · 后台服务"),
                                        {new ActionButton(QStringLiteral("重启后台"), Kind::secondary)}));
    auto* status = row(QStringLiteral("server.rack"), QStringLiteral("后台服务"), QStringLiteral("运行中"), true);
    column->addWidget(new SettingsGroup(
        {status, row(QStringLiteral("arrow.down.circle"), QStringLiteral("更新"), QStringLiteral("已是最新版本"), true),
         row(QStringLiteral("trash"), QStringLiteral("卸载连接并清理"), QStringLiteral("移除后台与配置"), false)},
        60));
    column->addStretch(1);
    return {root, [root, twoButtons] {
                if (twoButtons)
                    presentDialog(root, QStringLiteral("arrow.clockwise"), Palette::signal,
                                  QStringLiteral("重启 Halvix 后台服务？"),
                                  QStringLiteral("正在进行的 AI 任务会被中断。\n\n重启完成后，Halvix 会自动重新连接并恢复状态。"),
                                  QStringLiteral("重启"), Kind::primary, QStringLiteral("取消"), {});
                else
                    presentDialog(root, QStringLiteral("exclamationmark.triangle"), Palette::amber,
                                  QStringLiteral("更新没有完成：下载的安装包无法校验，已保留当前版本，请稍后再试一次"),
                                  QStringLiteral("更新失败（UPDATE_FAILED）"), QStringLiteral("好"), Kind::danger,
                                  std::nullopt, {});
            }};
}

} // namespace

QList<ShotView> kitViews()
{
    return {
        {QStringLiteral("kit-buttons"), QStringLiteral("action buttons of every kind in every state"), buttonGallery},
        {QStringLiteral("kit-links"), QStringLiteral("links, text buttons, switches and sidebar items"), linkGallery},
        {QStringLiteral("kit-rows"), QStringLiteral("settings rows in their groups"), rowGallery},
        {QStringLiteral("kit-decorations"), QStringLiteral("headings, badges, tiles, meters, countdown, banner"),
         decorationGallery},
        {QStringLiteral("kit-symbols"), QStringLiteral("every symbol the project draws"), symbolGallery},
        {QStringLiteral("kit-dialog"), QStringLiteral("a two-button dialog sheet over a window"), [] { return dialogShot(true); }},
        {QStringLiteral("kit-dialog-notice"), QStringLiteral("a one-button dialog with a long title"),
         [] { return dialogShot(false); }},
    };
}
