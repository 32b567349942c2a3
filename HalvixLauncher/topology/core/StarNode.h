#pragma once
// One card of the diagram: an AI client (left column) or a machine (right column), or a group card standing
// for several cards of one column. nodes() fills the first nine fields; the layout fills the rest.
#include <QString>
#include <QStringList>

#include <optional>

#include "kit/core/KitGeometry.h"

struct StarNode {
  QString id;
  bool left = false;
  QString name;
  QString subtitle;
  std::optional<bool> online;
  bool standby = false;
  QStringList children;  // row texts: a client's conversations, a machine's folders
  int inflight = 0;
  int running = 0;       // conversations or bindings whose last phase is "started"
  QStringList childIDs;  // ids of the rows in `children`
  QStringList members;   // ids a group card stands for
  bool isGroup = false;
  bool isFocused = false;
  KitRect rect;
  double angle = 0;      // where the card's route meets the hub, radians, y downwards

  friend bool operator==(const StarNode&, const StarNode&) = default;
};
