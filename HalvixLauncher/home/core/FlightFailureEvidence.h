#pragma once
// Failures the event stream saw on links: the failed event's "ts" text exactly as received and where the
// call failed. A snapshot does not carry the failure location; this lets the page restore it. Bounded: the
// links whose failure was recorded longest ago are forgotten first.
#include <QHash>
#include <QString>

#include <list>
#include <optional>

class FlightFailureEvidence {
 public:
  struct Entry {
    QString timestamp;
    QString location;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  static constexpr qsizetype kMaxLinks = 1024;

  void record(const QString& linkId, Entry entry);
  std::optional<Entry> find(const QString& linkId) const;
  qsizetype size() const { return entries_.size(); }
  void clear();

 private:
  struct Stored {
    Entry entry;
    std::list<QString>::iterator age;
  };
  QHash<QString, Stored> entries_;
  std::list<QString> order_;  // oldest record first
};
