#pragma once
// The readiness popover of the flight home: four sections of rows for permissions, browsers, developer tools
// and the connection, each row mirroring the application's state and sending its action by key, with the
// settings page's feedback lines under their sections. A transient popover whose 560 x 600 body scrolls.
#include <QMap>

#include <functional>

#include "home/core/FlightReadiness.h"
#include "kit/PopoverWindow.h"

class FlightRow;
class WrappingLabel;

class FlightChecksPopover : public PopoverWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 600;
    static inline const QString kSandboxTooltip = QStringLiteral("本地模拟客户端不修改真实账户、权限或后台");

    // `sandbox`: every action button is disabled with a tooltip (the update row's comes back with syncFeedback).
    explicit FlightChecksPopover(bool sandbox, QWidget* parent = nullptr);

    // Every row, its status and the restart title.
    void apply(const FlightReadiness& readiness);
    // The update row and the four feedback lines.
    void syncFeedback(const FlightReadiness& readiness);
    // A row's action (keys as in FlightReadiness, plus "help", "chromeAuth", "edgeAuth", "mobileRefresh",
    // "logout") and the redaction row's title.
    std::function<void(const QString& key)> onAction;
    std::function<void()> onPrivacyDetails;

    FlightRow* row(const QString& key) const { return rows.value(key); }
    WrappingLabel *privacyFeedback, *browserFeedback, *mobileFeedback, *operationFeedback;

private:
    QMap<QString, FlightRow*> rows;
};
