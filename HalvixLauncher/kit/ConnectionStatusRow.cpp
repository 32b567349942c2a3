#include "kit/ConnectionStatusRow.h"

#include <QPainter>

#include "kit/KitAccessibility.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/Pill.h"
#include "kit/PermissionRow.h"
#include "kit/SmallSpinner.h"
#include "kit/core/KitTexts.h"
#include "kit/core/Motion.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"

namespace {
constexpr int toggleWidth = 92, toggleHeight = 30, trailingInset = 16;
} // namespace

ViewerToggle::ViewerToggle(QWidget* parent)
    : QAbstractButton(parent)
{
    kitViewCreated();
    setFont(kitFont(12, KitWeight::semibold));
    setFocusPolicy(Qt::TabFocus);
}

void ViewerToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPill(this, painter, rect(), PillFill{Palette::neutralWash, Palette::groupLine});
    painter.setFont(font());
    painter.setPen(resolved(this, SystemColors::secondaryLabel));
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

ConnectionStatusRow::ConnectionStatusRow(PermissionRow* details, const QString& name, QWidget* parent)
    : QWidget(parent)
    , detailsRow(details)
    , viewerToggle(new ViewerToggle(this))
    , progress(new SmallSpinner(this))
    , dot(new KitLabel(QString::fromUtf8(KitText::staticDot), this))
{
    details->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewerToggle->setAccessibleName(name + QString::fromUtf8(KitText::viewerSuffix));
    dot->setTextColor(SystemColors::secondaryLabel);
    dot->setAlignment(Qt::AlignCenter);
    dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    progress->hide();
    dot->hide();
    // The spinner and dot sit over the toggle's leading end.
    progress->raise();
    dot->raise();
}

void ConnectionStatusRow::setViewing(bool viewing)
{
    viewerToggle->setOn(viewing);
    const QString title = QString::fromUtf8(viewing ? KitText::viewing : KitText::paused);
    viewerToggle->setText(title);
    setAccessibilityValue(viewerToggle, title);
    viewerToggle->update();
    if (!viewing) {
        progress->stopAnimation();
        progress->hide();
        dot->hide();
    } else if (systemReduceMotion()) {
        progress->stopAnimation();
        progress->hide();
        dot->show();
    } else {
        progress->show();
        progress->startAnimation();
        dot->hide();
    }
}

QSize ConnectionStatusRow::sizeHint() const
{
    return wrappingRowSizeHint(detailsRow, 8 + toggleWidth + trailingInset);
}

QSize ConnectionStatusRow::minimumSizeHint() const
{
    return wrappingRowMinimumSizeHint(detailsRow);
}

void ConnectionStatusRow::resizeEvent(QResizeEvent*)
{
    const int w = width(), h = height();
    const QRect toggleRect(w - trailingInset - toggleWidth, (h - toggleHeight) / 2, toggleWidth, toggleHeight);
    viewerToggle->setGeometry(toggleRect);
    detailsRow->setGeometry(0, 0, std::max(0, toggleRect.left() - 8), h);
    const QRect spinnerRect(toggleRect.left() + 7, toggleRect.center().y() - 5, 12, 12);
    progress->setGeometry(spinnerRect);
    const QSize dotSize = dot->sizeHint();
    dot->setGeometry(spinnerRect.center().x() - dotSize.width() / 2, spinnerRect.center().y() - dotSize.height() / 2,
                     dotSize.width(), dotSize.height());
}
