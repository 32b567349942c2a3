#pragma once
// What the flight home tells its views. The views implement these; tests record them.
#include <QString>

#include <functional>
#include <optional>

#include "home/core/FlightFeedItem.h"
#include "home/core/FlightHeaderMetrics.h"
#include "shell/core/FlightRelayState.h"

class FlightFeedView {
 public:
  virtual ~FlightFeedView() = default;
  // Adds the call's row or replaces it; `animated` for a live sighting.
  virtual void upsert(const FlightFeedItem& item, bool animated) = 0;
  // Every row gone.
  virtual void clear() = 0;
  // The empty state speaks of pairing while the account is unpaired.
  virtual void setUnpaired(bool unpaired) = 0;
  virtual void setRelay(FlightRelayState state) = 0;
  virtual void setConnectionMessage(const std::optional<QString>& message) = 0;
  virtual void clearNodeFilter() = 0;
  virtual void refreshList() = 0;
};

class FlightHeaderView {
 public:
  virtual ~FlightHeaderView() = default;
  virtual void update(const FlightHeaderMetrics& metrics) = 0;
  virtual void setMachineName(const QString& name, const std::optional<QString>& relayRegion) = 0;
};

class FlightStatusBarView {
 public:
  struct Status {
    FlightRelayState relay = FlightRelayState::idle;
    std::optional<double> rtt;  // milliseconds
    bool reducedMotion = false;
    std::optional<QString> build;
    std::optional<QString> region;
    std::optional<QString> message;

    friend bool operator==(const Status&, const Status&) = default;
  };
  virtual ~FlightStatusBarView() = default;
  virtual void update(const Status& status) = 0;
};

enum class FlightBannerStyle { warn, off };

class FlightBannerView {
 public:
  virtual ~FlightBannerView() = default;
  virtual void show(const QString& message, FlightBannerStyle style, const std::optional<QString>& buttonTitle,
                    std::function<void()> action) = 0;
  virtual void dismiss() = 0;
};

// The page's views; any may be missing (a page without that view).
struct FlightHomeViews {
  FlightFeedView* feed = nullptr;
  FlightHeaderView* header = nullptr;
  FlightStatusBarView* statusBar = nullptr;
  FlightBannerView* banner = nullptr;
  // Clears the diagram's hidden flag.
  std::function<void()> showDiagram;
};
