#include "home/FlightReadinessRow.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <cmath>

#include "home/FlightPlainButton.h"
#include "kit/FlightTextButton.h"
#include "kit/HoverFollowsPointer.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/core/DesignTokens.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Motion.h"
#include "kit/core/Palette.h"

namespace {

// A line one device pixel tall along the bottom edge of `rect`, on whole device pixels.
void fillPixelLine(QPainter& p, const QWidget* view, const QRectF& rect, const DynColor& colour)
{
    const double scale = view->devicePixelRatioF();
    const double y = std::round((rect.bottom()) * scale) - 1;
    const double left = std::round(rect.left() * scale);
    const double right = std::round(rect.right() * scale);
    if (left < right)
        p.fillRect(QRectF(left / scale, y / scale, (right - left) / scale, 1 / scale), resolved(view, colour));
}

} // namespace

FlightRow::FlightRow(const QString& symbol, const QString& title, const QString& actionTitle, bool detailsTitle,
                     QWidget* parent)
    : QWidget(parent)
{
    hoverFollowsPointer();
    setFixedHeight(56);
    status = new KitLabel(QStringLiteral("待确认"));
    QFont statusFont = kitFont(12, KitWeight::medium);
    statusFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.48);
    status->setFont(statusFont);
    status->setTextColor(Palette::muted);
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->setFixedWidth(105);
    actionButton = new FlightTextButton(actionTitle);
    actionButton->setFixedWidth(76);
    auto* icon = new SymbolView(symbol, 16, KitWeight::regular);
    icon->setTint(Palette::muted);
    icon->setFixedWidth(16);

    // Only the title view in use is made: the layout below is what owns it.
    QWidget* titleView = nullptr;
    if (detailsTitle) {
        auto* button = new FlightPlainButton(title, 13, Palette::foreground);
        // The title starts where the other rows' titles start.
        button->setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button->setAccessibleName(QStringLiteral("查看工具结果脱敏设置"));
        button->setToolTip(QStringLiteral("查看工具结果脱敏设置"));
        connect(button, &QAbstractButton::clicked, this, &FlightRow::detailsPressed);
        titleView = button;
    } else {
        name = new KitLabel(title);
        name->setFont(kitFont(13, KitWeight::regular));
        name->setTextColor(Palette::foreground);
        titleView = name;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(titleView, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(status, 0, Qt::AlignVCenter);
    row->addWidget(actionButton, 0, Qt::AlignVCenter);
}

void FlightRow::setStatus(const FlightRowStatus& value)
{
    status->setText(value.text);
    status->setTextColor(value.positive ? Palette::signalInk : Palette::muted);
    status->setAccessibleName(value.text);
    if (pulse) {
        pulse->stop();
        delete pulse;
    }
    status->setGraphicsEffect(nullptr);
    if (value.checking && flightMotionAllowed()) {
        auto* effect = new QGraphicsOpacityEffect(status);
        status->setGraphicsEffect(effect);
        auto* animation = new QPropertyAnimation(effect, "opacity", effect);
        animation->setDuration(2400);
        animation->setKeyValueAt(0, 1.0);
        animation->setKeyValueAt(0.5, 0.45);
        animation->setKeyValueAt(1, 1.0);
        animation->setLoopCount(-1);
        animation->start();
        pulse = animation;
    }
}

bool FlightRow::pulsing() const
{
    return pulse && pulse->state() == QAbstractAnimation::Running;
}

void FlightRow::setActionTitle(const QString& title)
{
    actionButton->setText(title);
    actionButton->setAccessibleName(title);
    actionButton->updateText(false);
}

void FlightRow::setHovering(bool hover)
{
    if (hover == hovering)
        return;
    hovering = hover;
    actionButton->setRowHovering(hover && actionButton->isEnabled());
    update();
}

void FlightRow::enterEvent(QEnterEvent*)
{
    setHovering(true);
}

void FlightRow::leaveEvent(QEvent*)
{
    setHovering(false);
}

void FlightRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (hovering)
        p.fillRect(rect(), resolved(this, FlightTheme::withAlpha(Palette::foreground, 0.02)));
    fillPixelLine(p, this, QRectF(rect()), DesignTokens::nightHairline);
}

FlightHairline::FlightHairline(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize FlightHairline::sizeHint() const
{
    return {0, 1};
}

void FlightHairline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    fillPixelLine(p, this, QRectF(rect()), DesignTokens::nightHomeLine);
}

QWidget* flightSection(const QString& index, const QString& title)
{
    auto* section = new QWidget;
    auto* indexLabel = new KitLabel(index);
    QFont indexFont = FlightTheme::mono(11, KitWeight::medium);
    indexFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.88);
    indexLabel->setFont(indexFont);
    indexLabel->setTextColor(DynColor::fixed(Rgba{121 / 255.0, 132 / 255.0, 145 / 255.0, 1}));
    auto* titleLabel = new KitLabel(title);
    QFont titleFont = kitFont(12, KitWeight::semibold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.48);
    titleLabel->setFont(titleFont);
    titleLabel->setTextColor(Palette::foreground);
    auto* row = new QHBoxLayout(section);
    row->setContentsMargins(0, 8, 0, 4);
    row->setSpacing(12);
    row->addWidget(indexLabel);
    row->addWidget(titleLabel);
    row->addWidget(new FlightHairline, 1, Qt::AlignVCenter);
    return section;
}
