#pragma once
// Calls observed per diagram node during the observation period. Counts are kept for good; which calls were
// already counted is remembered only for the most recent ones, so a long run stays bounded while a call
// reported again soon after (by the snapshot and then by its events) still counts once.
#include <QHash>
#include <QSet>
#include <QString>

#include <deque>

class ObservedCallCounter {
 public:
  static constexpr qsizetype kRememberedCalls = 8192;

  void insert(const QString& key, const QString& callId);
  int count(const QString& key) const { return counts_.value(key); }
  qsizetype rememberedCount() const { return remembered_.size(); }

 private:
  QHash<QString, int> counts_;
  QSet<QString> remembered_;  // key and call id
  std::deque<QString> order_;  // the same, oldest first
};
