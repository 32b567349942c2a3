#include "kit/BrowserConnectionRow.h"

#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/PermissionRow.h"
#include "kit/Pill.h"
#include "kit/core/ControlColors.h"
#include "kit/core/KitTexts.h"
#include "kit/core/SystemColors.h"

namespace {
constexpr int pillWidth = 92, pillHeight = 30, trailingInset = 16, detailsTrailing = 116;
} // namespace

BrowserConnectionRow::BrowserConnectionRow(PermissionRow* details, QWidget* parent)
    : QWidget(parent)
    , detailsRow(details)
    , pill(new PillView(this))
    , statusLabel(new KitLabel(QString::fromUtf8(KitText::pendingStatus), pill))
{
    details->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    statusLabel->setFont(kitFont(12, KitWeight::semibold));
    statusLabel->setTextColor(SystemColors::secondaryLabel);
    statusLabel->setAlignment(Qt::AlignCenter);
}

void BrowserConnectionRow::setStatus(const QString& text, bool active)
{
    const PillColours colours = browserStatusColours(active);
    statusLabel->setText(text);
    statusLabel->setTextColor(colours.text);
    pill->setFill(PillFill{colours.background, colours.border});
    statusLabel->setAccessibleName(QString::fromUtf8(KitText::statusPrefix) + text);
}

QSize BrowserConnectionRow::sizeHint() const
{
    return wrappingRowSizeHint(detailsRow, detailsTrailing);
}

QSize BrowserConnectionRow::minimumSizeHint() const
{
    return wrappingRowMinimumSizeHint(detailsRow);
}

void BrowserConnectionRow::resizeEvent(QResizeEvent*)
{
    const int w = width(), h = height();
    detailsRow->setGeometry(0, 0, std::max(0, w - detailsTrailing), h);
    pill->setGeometry(w - trailingInset - pillWidth, (h - pillHeight) / 2, pillWidth, pillHeight);
    const int labelHeight = statusLabel->sizeHint().height();
    statusLabel->setGeometry(0, (pillHeight - labelHeight) / 2, pillWidth, labelHeight);
}
