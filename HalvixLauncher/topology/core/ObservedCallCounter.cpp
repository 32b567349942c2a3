#include "topology/core/ObservedCallCounter.h"

void ObservedCallCounter::insert(const QString& key, const QString& callId)
{
  QString entry = QString::number(key.size()) + QChar(u':') + key + callId;  // unambiguous for any ids
  if (remembered_.contains(entry))
    return;
  ++counts_[key];
  remembered_.insert(entry);
  order_.push_back(std::move(entry));
  while (qsizetype(order_.size()) > kRememberedCalls) {
    remembered_.remove(order_.front());
    order_.pop_front();
  }
}
