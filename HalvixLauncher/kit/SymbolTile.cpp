#include "kit/SymbolTile.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "kit/KitColor.h"
#include "kit/SymbolView.h"
#include "kit/core/ControlColors.h"

SymbolTile::SymbolTile(const QString& symbol, std::optional<DynColor> tint, bool active, double size, QWidget* parent)
    : QWidget(parent)
    , symbolView(new SymbolView(symbol, 0.48 * size, KitWeight::regular, this))
    , tileTint(tint)
    , isActive(active)
    , side(size)
{
    kitViewCreated();
    setFixedSize(int(std::round(size)), int(std::round(size)));
    applyColours();
}

void SymbolTile::setActive(bool active)
{
    if (active == isActive)
        return;
    isActive = active;
    applyColours();
}

QSize SymbolTile::sizeHint() const
{
    return {int(std::round(side)), int(std::round(side))};
}

void SymbolTile::applyColours()
{
    symbolView->setTint(symbolTileColours(tileTint, isActive).symbol);
    update();
}

void SymbolTile::resizeEvent(QResizeEvent*)
{
    symbolView->setGeometry(rect());
}

void SymbolTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TileColours colours = symbolTileColours(tileTint, isActive);
    // A plain rounded rectangle stands in for the continuous corner curve.
    const double radius = 0.26 * side;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, resolved(this, colours.background));
    painter.setPen(QPen(resolved(this, colours.border), 1));
    painter.drawPath(shape);
}
