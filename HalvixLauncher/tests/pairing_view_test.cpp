// The pairing card as built: its fresh texts and button states, the buttons' order and height, the glow's
// geometry, and texts that wrap within 440 pt while the code stays on one line.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include "KitTestSupport.h"
#include "kit/KitLabel.h"
#include "kit/WrappingLabel.h"
#include "relay/FlightPairingView.h"

namespace {

TEST(PairingView, AFreshCardReadsCheckingWithOnlyRetryAndCancelEnabled) {
  ensureApplication();
  FlightPairingView card;
  card.resize(800, 600);
  card.show();
  EXPECT_EQ(card.code->text(), QStringLiteral("——— ———"));
  EXPECT_EQ(card.countdown->text(), QString());
  EXPECT_EQ(card.status->text(), QStringLiteral("正在检查设备配对状态…"));
  EXPECT_FALSE(card.copy->isEnabled());
  EXPECT_FALSE(card.open->isEnabled());
  EXPECT_TRUE(card.retry->isEnabled());
  EXPECT_TRUE(card.cancel->isEnabled());

  // Left to right: cancel, retry, copy, open; each 32 pt high and 20 pt wider than its title needs.
  const PairingCardButton* order[] = {card.cancel, card.retry, card.copy, card.open};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(order[i]->height(), 32) << i;
    EXPECT_GE(order[i]->width(), QFontMetrics(order[i]->font()).horizontalAdvance(order[i]->text()) + 20) << i;
    if (i > 0) EXPECT_EQ(order[i]->x() - (order[i - 1]->x() + order[i - 1]->width()), 8) << i;
  }

  // The states the flows switch between; cancel is never touched.
  card.showCodeShown();
  EXPECT_EQ(std::make_tuple(card.copy->isEnabled(), card.open->isEnabled(), card.retry->isEnabled()),
            std::make_tuple(true, true, false));
  card.showCancelling();
  EXPECT_EQ(std::make_tuple(card.copy->isEnabled(), card.open->isEnabled(), card.retry->isEnabled()),
            std::make_tuple(false, false, false));
  EXPECT_TRUE(card.cancel->isEnabled());
}

TEST(PairingView, TheGlowSitsTwentyPointsAboveTheMiddleAndLongTextsWrapWithin440) {
  ensureApplication();
  FlightPairingView card;
  card.resize(800, 300);
  EXPECT_DOUBLE_EQ(card.glowRadius(), 102);
  EXPECT_EQ(card.glowCentre(), QPointF(400, 130));

  card.resize(900, 700);
  card.status->setText(QStringLiteral("无法获取配对码（NETWORK_UNREACHABLE_BECAUSE_OF_A_LONG_REASON）。请检查网络和本机配置后重试。"));
  card.code->setText(QStringLiteral("ABCDEF GHIJKL"));
  card.show();
  EXPECT_LE(card.status->width(), 440);
  EXPECT_GT(card.status->height(), QFontMetrics(card.status->font()).height() * 1.5);
  EXPECT_TRUE(card.code->fitsWithoutTruncation());
}

}  // namespace
