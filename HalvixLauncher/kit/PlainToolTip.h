#pragma once
// Tool tips that show text from outside (backend replies, the relay, files) exactly as written. Qt reads any
// tool tip that looks like markup as rich text: an account named "<h1>x</h1>" would show as a heading and an
// "<img>" would load a local file. These helpers hand Qt the markup of kit/core/LiteralText.h, every character
// escaped.
#include <QString>

class QPoint;
class QWidget;

// The view's tool tip, showing `text` literally.
void setPlainToolTip(QWidget* view, const QString& text);
// Shows `text` literally as the tip of `view` at a global position (a view that picks its tip per point);
// an empty text hides the tip.
void showPlainToolTip(const QPoint& globalPosition, const QString& text, QWidget* view);
