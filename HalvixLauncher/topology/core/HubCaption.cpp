#include "topology/core/HubCaption.h"

#include <algorithm>

double hubCaptionRoom(double centerX, double usual, double top, double bottom, const std::vector<StarNode>& cards,
                      double bandTop, double bandBottom)
{
  double half = usual / 2;
  for (const StarNode& card : cards) {
    const double cardTop = std::max(card.rect.y, bandTop);
    const double cardBottom = std::min(card.rect.y + card.rect.height, bandBottom);
    if (cardBottom <= top || cardTop >= bottom)
      continue;
    const double left = card.rect.x, right = card.rect.x + card.rect.width;
    if (right <= centerX)
      half = std::min(half, centerX - right - kHubCaptionClearance);
    else if (left >= centerX)
      half = std::min(half, left - centerX - kHubCaptionClearance);
    else
      half = 0;  // a card over the hub's centre leaves the line no room
  }
  return std::max(2 * half, 0.0);
}

QString hubCaptionFitted(const QString& text, double room, const std::function<double(const QString&)>& measure)
{
  static const QString separator = QStringLiteral(" · ");
  QString fitted = text;
  while (measure(fitted) > room) {
    const qsizetype cut = fitted.indexOf(separator);
    if (cut < 0)
      break;
    fitted = fitted.mid(cut + separator.size());
  }
  return fitted;
}
