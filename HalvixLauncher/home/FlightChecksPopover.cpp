#include "home/FlightChecksPopover.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "home/FlightReadinessRow.h"
#include "kit/FlightTextButton.h"
#include "kit/KitFont.h"
#include "kit/OverlayScroller.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Palette.h"

namespace {

struct RowSpec {
    const char* key;
    const char* symbol;
    const char* title;
    const char* action;
};

// The sections in display order; an empty key places that section's feedback line.
struct SectionSpec {
    const char* index;
    const char* title;
    std::vector<RowSpec> rows;
};

const std::vector<SectionSpec>& sections()
{
    static const std::vector<SectionSpec> list{
        {"01", "权限与能力",
         {{"accessibility", "accessibility", "辅助功能", "设置 ↗"},
          {"screenCapture", "rectangle.dashed.badge.record", "屏幕录制", "设置 ↗"},
          {"documents", "folder", "文稿目录", "检查"},
          {"desktop", "macwindow", "桌面控制", "管理"},
          {"commands", "terminal", "命令执行", "管理"},
          {"privacy", "lock.shield", "工具结果脱敏", "切换"},
          {"", "", "", ""},
          {"help", "questionmark.circle", "权限生效说明", "查看"}}},
        {"02", "浏览器与隐私",
         {{"chrome", "globe", "Google Chrome", "管理"},
          {"edge", "globe", "Microsoft Edge", "管理"},
          {"chromeAuth", "key", "Chrome 高级诊断授权", "查看"},
          {"edgeAuth", "key", "Edge 授权指引", "查看"},
          {"", "", "", ""}}},
        {"03", "开发工具与模拟器",
         {{"xcode", "hammer", "Xcode", "查看"},
          {"ios", "iphone", "iOS 模拟器", "查看"},
          {"android", "smartphone", "Android 模拟器", "查看"},
          {"xcodeView", "eye", "Xcode 状态查看", "切换"},
          {"iosView", "eye", "iOS 状态查看", "切换"},
          {"androidView", "eye", "Android 状态查看", "切换"},
          {"mobileRefresh", "arrow.clockwise", "开发环境", "重新检查"},
          {"", "", "", ""}}},
        {"04", "当前连接",
         {{"pairing", "link", "账户配对", "管理"},
          {"restart", "power", "后台连接", "重启"},
          {"update", "arrow.down.circle", "软件更新", "检查"},
          {"logout", "rectangle.portrait.and.arrow.right", "当前账号", "退出"},
          {"", "", "", ""}}},
    };
    return list;
}

WrappingLabel* feedbackLabel()
{
    auto* label = new WrappingLabel;
    label->setFont(kitFont(12, KitWeight::regular));
    label->setTextColor(Palette::muted);
    label->hide();
    return label;
}

void mirror(WrappingLabel* label, const FlightFeedbackLine& line)
{
    if (label->text() != line.text)
        label->setText(line.text);
    label->setVisible(line.visible);
}

} // namespace

FlightChecksPopover::FlightChecksPopover(bool sandbox, QWidget* parent)
    : PopoverWindow(QSize(kWidth, kHeight), parent)
{
    setAccessibleName(QStringLiteral("就绪检查"));
    privacyFeedback = feedbackLabel();
    browserFeedback = feedbackLabel();
    mobileFeedback = feedbackLabel();
    operationFeedback = feedbackLabel();
    const std::array<WrappingLabel*, 4> feedback{privacyFeedback, browserFeedback, mobileFeedback, operationFeedback};

    auto* document = new QWidget;
    auto* stack = new QVBoxLayout(document);
    stack->setContentsMargins(16, 12, 16, 12);
    stack->setSpacing(4);
    for (std::size_t s = 0; s < sections().size(); ++s) {
        const SectionSpec& section = sections()[s];
        stack->addWidget(flightSection(QString::fromUtf8(section.index), QString::fromUtf8(section.title)));
        for (const RowSpec& spec : section.rows) {
            if (!*spec.key) {
                stack->addWidget(feedback[s]);
                continue;
            }
            const QString key = QString::fromUtf8(spec.key);
            auto* line = new FlightRow(QString::fromUtf8(spec.symbol), QString::fromUtf8(spec.title),
                                       QString::fromUtf8(spec.action), key == QLatin1String("privacy"));
            connect(line->actionButton, &QAbstractButton::clicked, this, [this, key] {
                if (onAction)
                    onAction(key);
            });
            connect(line, &FlightRow::detailsPressed, this, [this] {
                if (onPrivacyDetails)
                    onPrivacyDetails();
            });
            for (const char* silent : {"help", "chromeAuth", "edgeAuth", "mobileRefresh", "update", "logout"}) {
                if (key == QLatin1String(silent))
                    line->setStatus({QString(), false, false});
            }
            if (sandbox) {
                line->actionButton->setEnabled(false);
                line->actionButton->setToolTip(kSandboxTooltip);
            }
            rows.insert(key, line);
            stack->addWidget(line);
        }
    }
    stack->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useOverlayScroller(scroll);
    scroll->setWidget(document);
    scroll->viewport()->setAutoFillBackground(false);
    document->setAutoFillBackground(false);
    setContent(scroll);
}

void FlightChecksPopover::apply(const FlightReadiness& readiness)
{
    for (auto it = readiness.rows.cbegin(); it != readiness.rows.cend(); ++it) {
        if (it.key() == QLatin1String("update"))
            continue;
        if (FlightRow* line = rows.value(it.key()))
            line->setStatus(it.value());
    }
    if (FlightRow* restart = rows.value(QStringLiteral("restart")))
        restart->setActionTitle(readiness.restartTitle);
    syncFeedback(readiness);
}

void FlightChecksPopover::syncFeedback(const FlightReadiness& readiness)
{
    if (FlightRow* update = rows.value(QStringLiteral("update"))) {
        update->setStatus(readiness.rows.value(QStringLiteral("update")));
        update->actionButton->setEnabled(readiness.updateEnabled);
        if (readiness.updateEnabled)
            update->actionButton->setToolTip(QString());
    }
    mirror(privacyFeedback, readiness.privacyFeedback);
    mirror(browserFeedback, readiness.browserFeedback);
    mirror(mobileFeedback, readiness.mobileFeedback);
    mirror(operationFeedback, readiness.operationFeedback);
}
