#include "kit/PlainToolTip.h"

#include "kit/core/LiteralText.h"

#include <QToolTip>
#include <QWidget>

void setPlainToolTip(QWidget* view, const QString& text)
{
    view->setToolTip(plainTooltipMarkup(text));
}

void showPlainToolTip(const QPoint& globalPosition, const QString& text, QWidget* view)
{
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPosition, plainTooltipMarkup(text), view);
}
