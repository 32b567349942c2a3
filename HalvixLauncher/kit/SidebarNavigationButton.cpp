#include "kit/SidebarNavigationButton.h"

#include <QPainter>
#include <QPainterPath>

#include "kit/KitAccessibility.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/ViewAlpha.h"
#include "kit/core/ControlColors.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/KitTexts.h"
#include "kit/core/Motion.h"

SidebarNavigationButton::SidebarNavigationButton(const QString& title, const QString& symbol, QWidget* parent)
    : HoverButton(parent)
    , icon(new SymbolView(symbol, 16, KitWeight::regular, this))
    , name(new KitLabel(title, this))
    , shortcut(new KitLabel(QString(), this))
{
    setText(title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    shortcut->setFont(FlightTheme::mono(10, KitWeight::regular));
    shortcut->setTextColor(FlightTheme::text3);
    name->setFont(kitFont(13, KitWeight::regular));
    name->setTextColor(FlightTheme::text2);
    for (QWidget* child : {static_cast<QWidget*>(icon), static_cast<QWidget*>(name), static_cast<QWidget*>(shortcut)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(title);
    setToolTip(title);
    setAccessibilityValue(this, QString());

    collapse.setStartValue(0.0);
    collapse.setEndValue(1.0);
    collapse.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&collapse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        leading = leadingFrom + (leadingTo - leadingFrom) * t;
        setLabelsAlpha(alphaFrom + (alphaTo - alphaFrom) * t);
        layOutContent();
    });
    updateColors();
}

void SidebarNavigationButton::setCurrent(bool isCurrentPage)
{
    current = isCurrentPage;
    setAccessibilityValue(this, current ? QString::fromUtf8(KitText::currentPage) : QString());
    updateColors();
    update();
    if (current && selectionChanged)
        selectionChanged();
}

void SidebarNavigationButton::setShortcut(const QString& text)
{
    shortcut->setText(text);
    setToolTip(QString::fromStdString(sidebarShortcutTooltip(this->text().toStdString(), text.toStdString())));
    layOutContent();
}

void SidebarNavigationButton::setCollapsed(bool isCollapsed)
{
    collapsed = isCollapsed;
    leadingFrom = leading;
    leadingTo = collapsed ? 12 : 10;
    alphaFrom = viewAlpha(name);
    alphaTo = collapsed ? 0 : 1;
    collapse.stop();
    if (flightMotionAllowed()) {
        collapse.setDuration(140);
        collapse.start();
    } else {
        leading = leadingTo;
        setLabelsAlpha(alphaTo);
        layOutContent();
    }
}

void SidebarNavigationButton::setLabelsAlpha(double alpha)
{
    setViewAlpha(name, alpha);
    setViewAlpha(shortcut, alpha);
}

void SidebarNavigationButton::hoverChanged()
{
    update();
    updateColors();
}

void SidebarNavigationButton::updateColors()
{
    const SidebarItemColours colours = sidebarItemColours(current, hovering());
    name->setTextColor(colours.name);
    icon->setTint(colours.icon);
}

void SidebarNavigationButton::resizeEvent(QResizeEvent*)
{
    layOutContent();
}

void SidebarNavigationButton::layOutContent()
{
    const int h = height();
    icon->setGeometry(QRectF(leading, (h - 16) / 2.0, 16, 16).toRect());
    const int nameX = int(leading + 16 + 10);
    const int right = width() - 10;
    const QSize nameSize = name->sizeHint();
    const QSize shortcutSize = shortcut->sizeHint();
    // The shortcut sits at the trailing edge at least 4 points after the name; when both do not fit, the
    // name truncates first, then the shortcut.
    const int room = std::max(0, right - nameX - (shortcutSize.width() > 0 ? 4 : 0));
    const int shortcutWidth = std::min(shortcutSize.width(), room);
    const int nameWidth = std::min(nameSize.width(), room - shortcutWidth);
    name->setGeometry(nameX, (h - nameSize.height()) / 2, nameWidth, nameSize.height());
    shortcut->setGeometry(right - shortcutWidth, (h - shortcutSize.height()) / 2, shortcutWidth, shortcutSize.height());
}

void SidebarNavigationButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SidebarItemColours colours = sidebarItemColours(current, hovering());
    if (colours.background) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, resolved(this, *colours.background));
    }
}
