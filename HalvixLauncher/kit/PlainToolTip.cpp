#include "kit/PlainToolTip.h"

#include <QToolTip>
#include <QWidget>

QString plainToolTipMarkup(const QString& text)
{
    if (text.isEmpty())
        return {};
    // "<qt>" makes Qt take the whole tip as rich text, so the escapes below always apply.
    QString markup = QStringLiteral("<qt>");
    markup.reserve(text.size() + 16);
    // Rich text folds runs of white space: every space after a space, or at the start of a line, is kept hard.
    bool lineStartOrSpace = true;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<':
            markup += QLatin1String("&lt;");
            break;
        case u'>':
            markup += QLatin1String("&gt;");
            break;
        case u'&':
            markup += QLatin1String("&amp;");
            break;
        case u'"':
            markup += QLatin1String("&quot;");
            break;
        case u'\n':
            markup += QLatin1String("<br>");
            lineStartOrSpace = true;
            continue;
        case u' ':
            markup += lineStartOrSpace ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
            lineStartOrSpace = true;
            continue;
        default:
            markup += c;
        }
        lineStartOrSpace = false;
    }
    markup += QLatin1String("</qt>");
    return markup;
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
