#include "relay/FlightPairingView.h"

#include "kit/FlightToast.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kButtonHeight = 32;
constexpr double kButtonPadding = 20;  // beyond the title's own width
constexpr double kButtonTitleInset = 12;
constexpr int kTextMeasure = 440;
constexpr int kEdgeInset = 20;

KitLabel* centredLabel(const QString& text, const QFont& font, const DynColor& colour) {
  auto* label = new KitLabel(text);
  label->setFont(font);
  label->setTextColor(colour);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

WrappingLabel* centredText(const QString& text, double points, const DynColor& colour) {
  auto* label = new WrappingLabel(text);
  label->setFont(kitFont(points, KitWeight::regular));
  label->setTextColor(colour);
  label->setAlignment(Qt::AlignHCenter);
  label->setMaximumWidth(kTextMeasure);
  return label;
}

}  // namespace

PairingCardButton::PairingCardButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
  setText(title);
  setFont(kitFont(12, KitWeight::medium));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(title);
}

QSize PairingCardButton::sizeHint() const {
  const double titleWidth = QFontMetricsF(font()).horizontalAdvance(text());
  return {int(std::ceil(titleWidth + 2 * kButtonTitleInset + kButtonPadding)), int(kButtonHeight)};
}

void PairingCardButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.45);
  QPainterPath surface;
  surface.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  painter.fillPath(surface, resolved(this, isDown() ? FlightTheme::bg3 : FlightTheme::bg2));
  painter.setPen(QPen(resolved(this, FlightTheme::borderStrong), 1));
  painter.drawPath(surface);
  painter.setPen(resolved(this, FlightTheme::text1));
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

FlightPairingView::FlightPairingView(QWidget* parent)
    : QWidget(parent),
      toast(new FlightToast(this)),
      code(centredLabel(kNoCode, FlightTheme::mono(38, KitWeight::medium), FlightTheme::text1)),
      countdown(centredLabel(QString(), FlightTheme::mono(12, KitWeight::regular), FlightTheme::text3)),
      status(centredText(kChecking, 12, FlightTheme::text2)),
      open(new PairingCardButton(QStringLiteral("在浏览器中打开"))),
      copy(new PairingCardButton(QStringLiteral("复制配对码"))),
      retry(new PairingCardButton(QStringLiteral("重新获取"))),
      cancel(new PairingCardButton(QStringLiteral("取消"))),
      content(new QWidget(this)) {
  setAutoFillBackground(false);
  auto* title = centredLabel(QStringLiteral("配对这台 Mac"), kitFont(22, KitWeight::semibold), FlightTheme::text1);
  auto* subtitle = centredText(QStringLiteral("在浏览器中登录账号，手动输入配对码并确认授权。"), 13, FlightTheme::text2);
  auto* notice = centredText(QStringLiteral("只在本人发起配对时输入；请勿向他人透露配对码。复制后请及时覆盖剪贴板。"), 12,
                             FlightTheme::text3);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch(1);
  for (PairingCardButton* button : {cancel, retry, copy, open}) actions->addWidget(button, 0, Qt::AlignVCenter);
  actions->addStretch(1);

  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // Every text fills the column's width and centres itself, so that the wrapping ones get their height.
  column->addWidget(title);
  column->addWidget(subtitle);
  column->addSpacing(30 - 12);
  column->addWidget(code);
  column->addWidget(countdown);
  column->addWidget(status);
  column->addSpacing(26 - 12);
  column->addLayout(actions);
  column->addWidget(notice);

  toast->install(this);
  showNoCode();
}

void FlightPairingView::setCopyOpenRetry(bool copyAndOpen, bool retryEnabled) {
  copy->setEnabled(copyAndOpen);
  open->setEnabled(copyAndOpen);
  retry->setEnabled(retryEnabled);
}

void FlightPairingView::showNoCode() { setCopyOpenRetry(false, true); }
void FlightPairingView::showCodeShown() { setCopyOpenRetry(true, false); }
void FlightPairingView::showCancelling() { setCopyOpenRetry(false, false); }

void FlightPairingView::showPreview(const QString& sampleCode, const QString& sampleCountdown, const QString& sampleStatus) {
  code->setText(sampleCode);
  countdown->setText(sampleCountdown);
  status->setText(sampleStatus);
  showCodeShown();
  show();
}

QPointF FlightPairingView::glowCentre() const { return {width() / 2.0, height() / 2.0 - 20}; }

double FlightPairingView::glowRadius() const { return 0.34 * std::min(width(), height()); }

void FlightPairingView::resizeEvent(QResizeEvent*) {
  const int available = std::max(0, width() - 2 * kEdgeInset);
  // The texts wrap within 440 pt; the action row is narrower than that.
  const int contentWidth = std::min(available, std::max(kTextMeasure, content->layout()->minimumSize().width()));
  const int contentHeight = content->layout()->totalHeightForWidth(contentWidth);
  content->setGeometry((width() - contentWidth) / 2, (height() - contentHeight) / 2, contentWidth, contentHeight);
}

void FlightPairingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), resolved(this, FlightTheme::bg0));
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = glowCentre();
  const double radius = glowRadius();
  if (radius <= 0) return;
  QRadialGradient glow(centre, radius);
  glow.setColorAt(0, resolved(this, FlightTheme::withAlpha(FlightTheme::accent, 0.075)));
  glow.setColorAt(0.48, resolved(this, FlightTheme::withAlpha(FlightTheme::accent, 0.025)));
  glow.setColorAt(1.0, resolved(this, FlightTheme::withAlpha(FlightTheme::accent, 0)));
  painter.fillRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), glow);
  painter.setBrush(Qt::NoBrush);
  const struct {
    double scale, alpha;
  } rings[] = {{0.55, 0.08}, {0.78, 0.045}};
  for (const auto& ring : rings) {
    painter.setPen(QPen(resolved(this, FlightTheme::withAlpha(FlightTheme::accent, ring.alpha)), 0.7));
    painter.drawEllipse(centre, ring.scale * radius, ring.scale * radius);
  }
}
