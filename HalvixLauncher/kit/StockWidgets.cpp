#include "kit/StockWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLibraryInfo>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTranslator>

#include <algorithm>
#include <cmath>

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/DrawingAppearance.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"

namespace {

constexpr DynColor pair(std::uint32_t dark, std::uint32_t light) { return {rgbaFromHex(dark), rgbaFromHex(light)}; }

// Text fields sit a step darker than the surface in the dark, white in the light.
constexpr DynColor fieldBase = pair(0x0B0F14, 0xFFFFFF);
constexpr DynColor tipBase = pair(0x1C2430, 0xFFFFFE);
// Fusion shades its bevels and frames from these.
constexpr DynColor light = pair(0x2B3A4C, 0xFFFFFF);
constexpr DynColor midlight = pair(0x1F2A37, 0xF6F5F1);
constexpr DynColor mid = pair(0x2B3A4C, 0xC9C8C2);
constexpr DynColor dark = pair(0x0B0F14, 0xA9A8A2);
// Selections in menus, lists and fields: the signal colour, with text that reads on it.
constexpr DynColor highlight = pair(0x01C5B2, 0x00796D);
constexpr DynColor onHighlight = pair(0x0D1117, 0xFFFFFF);
// Menus float a step above the page in the dark, white in the light.
constexpr DynColor menuSurface = pair(0x1C2430, 0xFFFFFE);
constexpr int scrollerWidth = 10;

// The tick beside a menu's checked item, centred in the column Fusion keeps at every item's left whether it is
// checked or not (so texts stand where they stand in a menu without marks). Drawn in the item's text colour.
void drawMenuTick(QPainter* painter, const QStyleOptionMenuItem& item, const QColor& colour)
{
    // Fusion's check column: its left offset and its width, by the item's height or 21 px.
    constexpr int columnOffset = 4;
    const int columnWidth = std::max(int(item.rect.height() * 0.79), std::max(item.maxIconWidth, 21));
    const QRectF column(item.rect.left() + columnOffset, item.rect.top(), columnWidth, item.rect.height());
    const double side = std::round(QFontMetricsF(item.font).height() * 0.5);
    const QRectF box(column.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    QPainterPath tick;
    tick.moveTo(box.left(), box.top() + side * 0.55);
    tick.lineTo(box.left() + side * 0.36, box.bottom() - side * 0.08);
    tick.lineTo(box.right(), box.top() + side * 0.08);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, std::max(1.5, side / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(item.direction == Qt::RightToLeft
                          ? QTransform::fromTranslate(item.rect.left() + item.rect.right(), 0).scale(-1, 1).map(tick)
                          : tick);
    painter->restore();
}

// Fusion, with the kit's own touches where Fusion's shading gets lost on a dark palette: menus on a raised
// surface with an edge, text fields with a rounded edge that takes the accent while they have the keyboard, and
// the kit's thin scroll bars (a rounded grey handle, no arrows, no track).
class KitStockStyle : public QProxyStyle {
public:
    KitStockStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Fusion draws disabled text twice, the second copy offset in the palette's light colour, which shows
        // as a doubled line on the dark palette. Disabled text is drawn once, in the dimmed colour.
        if (hint == SH_EtchDisabledText)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // Fusion marks a checkable menu item with a check box, empty when unchecked. The kit's menus mark only
        // the checked item, with a tick. A drop-down's list draws no marks either way.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item || item->checkType == QStyleOptionMenuItem::NotCheckable
            || !item->icon.isNull() || qobject_cast<const QComboBox*>(widget)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem unmarked = *item;
        unmarked.checkType = QStyleOptionMenuItem::NotCheckable;
        QProxyStyle::drawControl(element, &unmarked, painter, widget);
        if (!item->checked)
            return;
        const bool enabled = item->state & State_Enabled;
        const bool highlighted = enabled && (item->state & State_Selected);
        drawMenuTick(painter, *item,
                     item->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                         highlighted ? QPalette::HighlightedText : QPalette::Text));
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_ScrollBarExtent:
            return scrollerWidth;
        case PM_ScrollBarSliderMin:
            return 28;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        switch (element) {
        case PE_PanelMenu:
        case PE_FrameMenu: {
            painter->save();
            if (element == PE_PanelMenu)
                painter->fillRect(option->rect, resolved(menuSurface));
            painter->setPen(resolved(FlightTheme::borderStrong));
            painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        }
        case PE_FrameLineEdit: {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            const bool focused = option->state & State_HasFocus;
            painter->setPen(QPen(resolved(focused ? FlightTheme::accent : FlightTheme::borderStrong), focused ? 1.5 : 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option->rect).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
            painter->restore();
            return;
        }
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const QRect groove = bar->rect;
        const int length = horizontal ? groove.width() : groove.height();
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        int handle = length;
        if (range > 0)
            handle = std::max(pixelMetric(PM_ScrollBarSliderMin, option, widget),
                              int(qint64(length) * bar->pageStep / (range + bar->pageStep)));
        handle = std::min(handle, length);
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                                  bar->upsideDown);
        const QRect slider = horizontal ? QRect(groove.x() + start, groove.y(), handle, groove.height())
                                        : QRect(groove.x(), groove.y() + start, groove.width(), handle);
        switch (sub) {
        case SC_ScrollBarSlider:
            return slider;
        case SC_ScrollBarGroove:
            return groove;
        case SC_ScrollBarSubPage:
            return horizontal ? QRect(groove.x(), groove.y(), start, groove.height())
                              : QRect(groove.x(), groove.y(), groove.width(), start);
        case SC_ScrollBarAddPage:
            return horizontal ? QRect(slider.right() + 1, groove.y(), groove.right() - slider.right(), groove.height())
                              : QRect(groove.x(), slider.bottom() + 1, groove.width(), groove.bottom() - slider.bottom());
        default:
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* dropDown = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (control == CC_ComboBox && dropDown && !dropDown->editable) {
            // The kit's focus ring marks a drop-down with the keyboard: Fusion's own outline would be a second one.
            QStyleOptionComboBox unfocused = *dropDown;
            unfocused.state &= ~State_HasFocus;
            QProxyStyle::drawComplexControl(control, &unfocused, painter, widget);
            return;
        }
        if (control != CC_ScrollBar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (!(option->state & State_Enabled) || slider.isEmpty())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        const bool active = option->activeSubControls & SC_ScrollBarSlider;
        QColor handle(128, 128, 128, active ? 160 : 110);
        painter->setBrush(handle);
        const QRectF shape = QRectF(slider).adjusted(2, 2, -2, -2);
        const double radius = std::min(shape.width(), shape.height()) / 2;
        painter->drawRoundedRect(shape, radius, radius);
        painter->restore();
    }
};

} // namespace

QPalette kitStockPalette(Appearance appearance)
{
    const auto colour = [appearance](const DynColor& dynamic) { return toQColor(dynamic.resolve(appearance)); };
    QPalette palette;
    const struct {
        QPalette::ColorRole role;
        DynColor value;
    } roles[] = {
        {QPalette::Window, FlightTheme::bg1},
        {QPalette::WindowText, FlightTheme::text1},
        {QPalette::Base, fieldBase},
        {QPalette::AlternateBase, FlightTheme::bg2},
        {QPalette::ToolTipBase, tipBase},
        {QPalette::ToolTipText, FlightTheme::text1},
        {QPalette::PlaceholderText, FlightTheme::text3},
        {QPalette::Text, FlightTheme::text1},
        {QPalette::Button, FlightTheme::bg2},
        {QPalette::ButtonText, FlightTheme::text1},
        {QPalette::BrightText, FlightTheme::err},
        {QPalette::Light, light},
        {QPalette::Midlight, midlight},
        {QPalette::Mid, mid},
        {QPalette::Dark, dark},
        {QPalette::Shadow, DynColor::fixed(rgbaFromHex(0x000000))},
        {QPalette::Highlight, highlight},
        {QPalette::HighlightedText, onHighlight},
        {QPalette::Link, FlightTheme::accent},
        {QPalette::LinkVisited, FlightTheme::accent},
    };
    for (const auto& entry : roles)
        palette.setColor(entry.role, colour(entry.value));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, colour(FlightTheme::text3));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, colour(FlightTheme::bg3));
    return palette;
}

bool loadQtChineseTexts(QApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void useKitLookForStockWidgets()
{
    QApplication::setStyle(new KitStockStyle);
    // Menus and tool tips write in the kit's face, Chinese and Latin alike.
    QApplication::setFont(kitFont(13, KitWeight::regular), "QMenu");
    QApplication::setFont(kitFont(12, KitWeight::regular), "QTipLabel");
    QApplication::setPalette(kitStockPalette(drawingAppearance()));
    static int observer = -1;
    if (observer < 0)
        observer = addAppearanceObserver([] { QApplication::setPalette(kitStockPalette(drawingAppearance())); });
}
