#include "kit/PermissionToggleRow.h"

#include "kit/Badge.h"
#include "kit/CompactSwitch.h"
#include "kit/KitLabel.h"
#include "kit/PermissionRow.h"
#include "kit/SymbolView.h"
#include "kit/ViewAlpha.h"
#include "kit/core/KitTexts.h"

namespace {
constexpr int switchArea = 116;      // trailing room the details leave for the switch
constexpr int switchCentreInset = 62; // switch centre from the trailing edge
} // namespace

PermissionToggleRow::PermissionToggleRow(PermissionRow* details, const QString& name, bool systemSettings,
                                         QWidget* parent)
    : QWidget(parent)
    , detailsRow(details)
    , switchControl(new CompactSwitch(this))
    , systemSettings(systemSettings)
{
    details->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    switchControl->setAccessibleName(name + QString::fromUtf8(KitText::switchSuffix));
    if (systemSettings) {
        switchControl->hide();
    } else {
        details->statusSubtitle()->show();
        setViewAlpha(details->badge(), 0);
        setViewAlpha(details->disclosure(), 0);
    }
}

QSize PermissionToggleRow::sizeHint() const
{
    return wrappingRowSizeHint(detailsRow, systemSettings ? 0 : switchArea);
}

QSize PermissionToggleRow::minimumSizeHint() const
{
    return wrappingRowMinimumSizeHint(detailsRow);
}

void PermissionToggleRow::resizeEvent(QResizeEvent*)
{
    const int w = width(), h = height();
    const int detailsWidth = systemSettings ? w : std::max(0, w - switchArea);
    detailsRow->setGeometry(0, 0, detailsWidth, h);
    // With system settings the hidden switch waits 30 points beyond the trailing edge.
    const int centreX = systemSettings ? w + 30 : w - switchCentreInset;
    switchControl->setGeometry(centreX - 18, (h - 20) / 2, 36, 20);
}

ToolPrivacyRow::ToolPrivacyRow(QWidget* parent)
    : PermissionToggleRow(new PermissionRow(QStringLiteral("lock.shield"), QString::fromUtf8(KitText::toolPrivacyName),
                                            QString::fromUtf8(KitText::toolPrivacyPurpose)),
                          QString::fromUtf8(KitText::toolPrivacyName), false, parent)
{
}
