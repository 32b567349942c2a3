#pragma once
// The status views the background and readiness code update: detached ones (placed in no view; their texts are
// copied into tooltips and pages), the settings page's status label and the sidebar's background dot.
#include "kit/Badge.h"
#include "kit/KitLabel.h"
#include "kit/SegmentBars.h"
#include "kit/WrappingLabel.h"
#include "shell/ShellViews.h"

#include <QPointer>

struct ShellStatusViews {
  QPointer<Badge> backgroundBadge;
  QPointer<KitLabel> readinessCount;
  QPointer<KitLabel> readinessTitle;
  QPointer<ReadinessMeter> readinessMeter;
  QPointer<KitLabel> flightBackgroundStatus;
  // Inside the settings page's banner.
  QPointer<WrappingLabel> status;
  // The sidebar's bottom area (its tooltips tell the background state) and its dot.
  QPointer<QWidget> sidebarBottomArea;
  QPointer<ShellBox> sidebarStatusDot;
  // The title strip's account button (not in the sandbox client).
  QPointer<QAbstractButton> pairingAccountButton;
};
