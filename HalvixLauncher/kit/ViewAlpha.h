#pragma once
// A view's alpha, applied to the view and everything inside it.
class QWidget;

void setViewAlpha(QWidget* view, double alpha);
double viewAlpha(const QWidget* view);
