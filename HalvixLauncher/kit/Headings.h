#pragma once
// Page and section headings.
#include <QList>
#include <QString>

class KitLabel;
class QWidget;

// "01  Title  ─────": the section number (hidden when empty), the title and a hairline taking the rest.
QWidget* groupHeader(const QString& number, const QString& title);

// Title over a monospaced subtitle, the action views at the trailing edge, a hairline below. The caller
// keeps the title field to change the title later.
QWidget* flightPageHeading(KitLabel* titleField, const QString& subtitle, const QList<QWidget*>& actions);
