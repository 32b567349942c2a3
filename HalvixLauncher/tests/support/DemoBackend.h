#pragma once
// The demo's backend as a fake backend's scenario: it answers every command a page sends.
#include <QJsonObject>
#include <QString>

namespace testing_support {

// The scenario with "$HOME" and "$DEMO" replaced by folders of the test's; empty when the file cannot be read.
QJsonObject demoBackend(const QString& home, const QString& demo);

}  // namespace testing_support
