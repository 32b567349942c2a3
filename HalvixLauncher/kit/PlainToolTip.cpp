#include "kit/PlainToolTip.h"

#include <QToolTip>
#include <QWidget>

QString plainToolTipMarkup(const QString& text)
{
    if (text.isEmpty())
        return {};
    // A tag first makes Qt take the whole tip as rich text, so the escapes always apply. "pre" keeps the text's
    // spaces and line breaks and its lines whole, as a plain tip shows them (Qt would otherwise fold a short rich
    // tip into a narrow block).
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* view, const QString& text)
{
    view->setToolTip(plainToolTipMarkup(text));
}

void showPlainToolTip(const QPoint& globalPosition, const QString& text, QWidget* view)
{
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPosition, plainToolTipMarkup(text), view);
}
