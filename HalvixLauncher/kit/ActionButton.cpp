#include "kit/ActionButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/Symbols.h"
#include "kit/core/KitGeometry.h"
#include "kit/core/Palette.h"

namespace {
constexpr double symbolPoints = 12;
constexpr double symbolGap = 5;
} // namespace

ActionButton::ActionButton(const QString& title, Kind kind, const QString& symbol, QWidget* parent)
    : HoverButton(parent)
    , buttonKind(kind)
    , symbolName(symbol)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLabel(title);
    applySurface(false);
}

void ActionButton::setLabel(const QString& title)
{
    setText(title);
    setFont(kitFont(13, actionButtonTitleWeight(buttonKind)));
    setAccessibleName(title);
    updateGeometry();
    update();
}

bool ActionButton::answersKey(int key) const
{
    if (keyEquivalentSequence.isEmpty())
        return false;
    const int wanted = keyEquivalentSequence[0].key();
    if (wanted == Qt::Key_Return || wanted == Qt::Key_Enter)
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    return wanted == key;
}

std::vector<DynColor> ActionButton::surfaceColors() const
{
    return actionButtonSurface(buttonKind, hovering(), isHighlighted());
}

void ActionButton::applySurface(bool animated)
{
    surfaceTransition().set(surfaceColors(), animated);
}

QSize ActionButton::sizeHint() const
{
    const double titleWidth = QFontMetricsF(font()).horizontalAdvance(text());
    return {int(actionButtonIntrinsicWidth(titleWidth, !symbolName.isEmpty())), int(actionButtonHeight)};
}

QPainterPath ActionButton::focusRingMask() const
{
    if (buttonKind != Kind::primary)
        return KitFocusRing::defaultMask(this);
    constexpr double outset = 3;
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()).adjusted(-outset, -outset, outset, outset), 6 + outset, 6 + outset);
    return ring;
}

void ActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shapeRect = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(shapeRect, 6, 6);

    const auto colours = surfaceShown();
    if (buttonKind == Kind::primary) {
        painter.fillPath(shape, resolved(this, Palette::signal));
        if (!colours.empty())
            painter.fillPath(shape, resolved(this, colours[0]));
    } else if (colours.size() >= 2) {
        painter.fillPath(shape, resolved(this, colours[0]));
        painter.setPen(QPen(resolved(this, colours[1]), 1));
        painter.drawPath(shape);
    }

    // Title with the symbol hugging it on the leading side, centred together.
    const QFontMetricsF metrics(font());
    const double titleWidth = metrics.horizontalAdvance(text());
    const bool hasSymbol = !symbolName.isEmpty();
    const double side = symbolSide(symbolPoints);
    const double groupWidth = titleWidth + (hasSymbol ? side + symbolGap : 0);
    double x = (width() - groupWidth) / 2;
    const QColor titleColour = resolved(this, actionButtonTitleColour(buttonKind));
    if (hasSymbol) {
        drawSymbol(painter, symbolName, QRectF(x, (height() - side) / 2, side, side), side, KitWeight::medium, titleColour);
        x += side + symbolGap;
    }
    painter.setFont(font());
    painter.setPen(titleColour);
    painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
