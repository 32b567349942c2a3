#pragma once
// Resolving the kit's appearance colours for QPainter, at paint time.
#include <QColor>

#include <optional>

#include "kit/core/DrawingAppearance.h"
#include "kit/core/DynamicColor.h"

class QWidget;

QColor toQColor(const Rgba& colour);
// The colour under the appearance the launcher draws with now.
QColor resolved(const DynColor& colour);
// The colour under the appearance a view draws with: its own or its nearest ancestor's, else the launcher's.
QColor resolved(const QWidget* view, const DynColor& colour);
Appearance appearanceOf(const QWidget* view);
// Draws a view and everything inside it under one appearance (none: follow the launcher).
void setViewAppearance(QWidget* view, std::optional<Appearance> appearance);

// Every kit view calls this once it exists: the first call makes appearance changes repaint all widgets and
// installs the kit's accessibility interfaces.
void kitViewCreated();

// Follows the platform's light or dark palette; the launcher calls it at start unless it forces one.
Appearance systemAppearance();
