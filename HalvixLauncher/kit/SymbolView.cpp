#include "kit/SymbolView.h"

#include <QPainter>

#include <cmath>

#include "kit/KitColor.h"
#include "kit/Symbols.h"
#include "kit/core/SystemColors.h"

SymbolView::SymbolView(const QString& symbol, double points, KitWeight weight, QWidget* parent)
    : QWidget(parent)
    , name(symbol)
    , points(points)
    , weight(weight)
    , colour(SystemColors::label)
{
    kitViewCreated();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(const QString& symbol)
{
    if (symbol == name)
        return;
    name = symbol;
    update();
}

void SymbolView::setTint(const DynColor& tint)
{
    if (tint == colour)
        return;
    colour = tint;
    update();
}

QSize SymbolView::sizeHint() const
{
    const int side = int(std::ceil(symbolSide(points)));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Scaled proportionally, and only down, when the view is smaller than the symbol.
    drawSymbol(painter, name, rect(), symbolSide(points), weight, resolved(this, colour));
}
