#include "kit/core/LiteralText.h"

QString menuTitle(const QString& text)
{
  QString title = text;
  return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString plainTooltipMarkup(const QString& text)
{
  return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}
