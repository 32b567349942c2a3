#include "home/FlightBanner.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "home/FlightPlainButton.h"
#include "kit/FeedTextWidth.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/core/FlightTheme.h"

FlightBanner::FlightBanner(QWidget* parent, FlightScheduler* scheduler)
    : FlightOverlay(Edge::top, scheduler, parent)
{
    textField = new KitLabel({}, this);
    textField->setFont(kitFont(12, KitWeight::regular));
    textField->setTextColor(FlightTheme::text2);
    button = new FlightPlainButton({}, 11.5, FlightTheme::text1, this);
    button->setBox(FlightTheme::bg2, FlightTheme::borderStrong, 6);
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (onAction)
            onAction();
    });
}

void FlightBanner::show(const QString& message, FlightBannerStyle newStyle, const std::optional<QString>& buttonTitle,
                        std::function<void()> action)
{
    textField->setText(message);
    textField->setToolTip(message.toHtmlEscaped());
    onAction = std::move(action);
    button->setHidden(!buttonTitle);
    button->setText(buttonTitle.value_or(QString()));
    button->setAccessibleName(button->text());
    style = newStyle;
    textField->setTextColor(style == FlightBannerStyle::warn ? FlightTheme::warnText : FlightTheme::text2);
    fadeIn();
    resizeEvent(nullptr);
    QWidget::update();
}

void FlightBanner::dismiss()
{
    fadeOut();
}

double FlightBanner::contentWidth() const
{
    return feedTextWidth(textField) + 20 + (button->isHidden() ? 0 : std::ceil(button->intrinsicWidth()) + 28);
}

void FlightBanner::resizeEvent(QResizeEvent*)
{
    const double W = width();
    const double b = button->isHidden() ? 0 : std::ceil(button->intrinsicWidth()) + 18;
    button->setGeometry(QRectF(W - 8 - b, 4, b, 24).toRect());
    const double textWidth = button->isHidden() ? W - 20 : W - 20 - (b + 10);
    textField->setGeometry(QRectF(12, 8, std::max(textWidth, 0.0), 17).toRect());
}

void FlightBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool warn = style == FlightBannerStyle::warn;
    // The strip sits over the diagram, whose column captions run under it on a narrow page: an opaque base
    // under the tint keeps them from showing through the message.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(this, FlightTheme::bg1));
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(QPen(resolved(this, warn ? FlightTheme::withAlpha(FlightTheme::warn, 0.35) : FlightTheme::borderStrong), 1));
    painter.setBrush(resolved(this, warn ? FlightTheme::withAlpha(FlightTheme::warn, 0.08) : FlightTheme::withAlpha(FlightTheme::text3, 0.12)));
    painter.drawRoundedRect(box, 8, 8);
}
