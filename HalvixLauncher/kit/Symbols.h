#pragma once
// The symbols the launcher shows, drawn by the project as vector paths on a 24-unit grid. A symbol asked for
// at a point size fills a square 1.2 times that size, like the platform's symbol images.
#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QStringList>

#include "kit/core/FontWeight.h"

class QPainter;

bool hasSymbol(const QString& name);
QStringList symbolNames();
// The filled outline of a symbol in grid units (0...24); empty for an unknown name.
QPainterPath symbolPath(const QString& name, KitWeight weight);
// Side of the square a symbol takes at a point size.
double symbolSide(double points);
// Fills the symbol into the square of side `side` centred in `box`.
void drawSymbol(QPainter& painter, const QString& name, const QRectF& box, double side, KitWeight weight,
                const QColor& tint);
QPixmap symbolPixmap(const QString& name, double side, KitWeight weight, const QColor& tint, double devicePixelRatio);
