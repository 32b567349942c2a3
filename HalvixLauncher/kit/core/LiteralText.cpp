#include "kit/core/LiteralText.h"

QString menuTitle(const QString& text)
{
  QString title = text;
  return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString plainTooltipMarkup(const QString& text)
{
  if (text.isEmpty())
    return {};
  // A tag first makes Qt take the whole tip as rich text, so the escapes always apply. "pre" keeps the text's
  // spaces and line breaks and its lines whole (Qt would otherwise fold a short rich tip into a narrow block).
  return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
