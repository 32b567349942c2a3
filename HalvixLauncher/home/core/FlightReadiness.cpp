#include "home/core/FlightReadiness.h"

#include <algorithm>

namespace {

const QString kRunning = QStringLiteral("running");
const QString kStopped = QStringLiteral("stopped");

std::optional<bool> key(const QMap<QString, bool>& map, const QString& name)
{
    const auto found = map.constFind(name);
    return found == map.cend() ? std::nullopt : std::optional<bool>(*found);
}

// Both sources must agree: one false denies, both true grant, anything else is unknown.
std::optional<bool> combined(std::optional<bool> a, std::optional<bool> b)
{
    if (a == false || b == false)
        return false;
    if (a == true && b == true)
        return true;
    return std::nullopt;
}

std::optional<bool> desktopState(const ReadinessInputs& p)
{
    if (p.desktopCapability != true)
        return p.desktopCapability;
    const QString consent = p.desktopConsentStatus.value_or(QString());
    if (p.desktopConsentPending || consent == QLatin1String("requested") || consent == QLatin1String("awaiting_user")
        || consent == QLatin1String("failed"))
        return std::nullopt;
    return true;
}

std::optional<bool> privacyState(const FlightReadinessInputs& in)
{
    const FlightReadinessSettingsState& s = in.settings;
    if (in.backgroundState == kRunning && !in.backgroundOperationPending && s.toolPrivacyEnabled == true
        && in.toolPrivacyActive == true && s.toolPrivacyCategories && in.toolPrivacyActiveCategories
        && *s.toolPrivacyCategories == *in.toolPrivacyActiveCategories)
        return true;
    if (s.toolPrivacyEnabled == false)
        return false;
    return std::nullopt;
}

std::optional<bool> edgeConfigured(const std::optional<QJsonObject>& status)
{
    if (!status)
        return std::nullopt;
    const QJsonValue edge = status->value(QStringLiteral("edge"));
    if (!edge.isObject())
        return std::nullopt;
    const QJsonValue configured = edge.toObject().value(QStringLiteral("configured"));
    return configured.isBool() ? std::optional<bool>(configured.toBool()) : std::nullopt;
}

FlightRowStatus plain(const QString& text)
{
    return {text, false, false};
}

FlightFeedbackLine mirrored(const FlightMirroredLabel& label)
{
    const QString text = label.text.value_or(QString());
    return {text, !text.isEmpty() && !label.hidden};
}

} // namespace

FlightRowStatus flightRowStatus(std::optional<bool> status, bool pending, const QString& granted)
{
    if (!status)
        return {pending ? QStringLiteral("检查中…") : QStringLiteral("待确认"), false, pending};
    if (!*status)
        return plain(QStringLiteral("未开启"));
    return {QStringLiteral("✓  ") + granted, true, false};
}

QString flightCheckTitle(const std::optional<QString>& backgroundState, const ReadinessChecks& checks)
{
    if (backgroundState == kStopped)
        return QStringLiteral("启动本机后台");
    const auto failing = std::count(checks.begin(), checks.end(), false);
    return failing > 0 ? QStringLiteral("检查 ") + QString::number(failing) + QStringLiteral(" 项") : QStringLiteral("检查");
}

FlightReadiness flightReadiness(const FlightReadinessInputs& in)
{
    FlightReadiness out;
    out.checkTitle = flightCheckTitle(in.backgroundState, in.checks);

    const ReadinessInputs& p = in.permissions;
    const std::array<std::optional<bool>, 5> states{
        combined(key(p.applicationPermissions, QStringLiteral("accessibility")),
                 key(p.desktopPermissions, QStringLiteral("accessibility"))),
        combined(key(p.applicationPermissions, QStringLiteral("screenCapture")),
                 key(p.desktopPermissions, QStringLiteral("screenCapture"))),
        p.documentsGranted, desktopState(p), p.commandsCapability};
    const bool pending = in.settings.checkingPermissions || in.settings.checkingDocuments || in.checkingBackground;
    for (int i = 0; i < 5; ++i)
        out.rows[FlightReadiness::kPermissionRows[i]]
            = flightRowStatus(states[std::size_t(i)], pending, i < 3 ? QStringLiteral("已授权") : QStringLiteral("已开启"));

    out.rows[QStringLiteral("privacy")]
        = flightRowStatus(privacyState(in), in.settings.checkingToolPrivacy, QStringLiteral("已生效"));
    out.rows[QStringLiteral("chrome")] = flightRowStatus(in.settings.chromeExtensionConnected,
                                                         in.settings.checkingChromeExtension, QStringLiteral("已连接"));
    out.rows[QStringLiteral("edge")] = flightRowStatus(edgeConfigured(in.settings.browserConnectionStatus),
                                                       in.settings.checkingBrowserStatus, QStringLiteral("已配置"));

    out.rows[QStringLiteral("xcode")] = plain(in.xcodeBadge.value_or(QStringLiteral("待确认")));
    out.rows[QStringLiteral("ios")] = plain(in.iosBadge.value_or(QStringLiteral("待确认")));
    out.rows[QStringLiteral("android")] = plain(in.androidBadge.value_or(QStringLiteral("待确认")));
    for (const QString& tool : {QStringLiteral("xcode"), QStringLiteral("ios"), QStringLiteral("android")})
        out.rows[tool + QStringLiteral("View")]
            = plain(in.mobileViewerEnabled.value(tool, false) ? QStringLiteral("查看中") : QStringLiteral("已暂停"));

    const QString pairing = in.pairingAccountState.value_or(QString());
    out.rows[QStringLiteral("pairing")] = plain(pairing == QLatin1String("PAIRED")     ? QStringLiteral("已配对")
                                                : pairing == QLatin1String("UNPAIRED") ? QStringLiteral("未配对")
                                                                                       : QStringLiteral("待确认"));
    out.rows[QStringLiteral("restart")] = plain(in.backgroundState == kRunning   ? QStringLiteral("运行中")
                                                : in.backgroundState == kStopped ? QStringLiteral("已停止")
                                                                                 : QStringLiteral("待确认"));
    out.restartTitle = in.backgroundState == kStopped ? QStringLiteral("启动") : QStringLiteral("重启");
    out.rows[QStringLiteral("update")] = plain(in.updateSummary);
    out.updateEnabled = !in.updating;

    out.privacyFeedback = mirrored(in.privacyFeedback);
    out.browserFeedback = mirrored(in.browserFeedback);
    out.mobileFeedback = mirrored(in.mobileFeedback);
    out.operationFeedback = mirrored(in.operationFeedback);
    return out;
}
