#pragma once
// The stop reason and the last error of a recording, shared by the main thread, the frame queue and the
// video's completion; every access takes the lock for that one value.
#include <QString>

#include <mutex>
#include <optional>

class RecordingResult {
 public:
  void setReason(const QString& reason) {
    std::lock_guard lock(mutex_);
    reason_ = reason;
  }
  QString reason() const {
    std::lock_guard lock(mutex_);
    return reason_;
  }
  void storeError(const QString& code) {
    std::lock_guard lock(mutex_);
    error_ = code;
  }
  std::optional<QString> error() const {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  mutable std::mutex mutex_;
  QString reason_ = QStringLiteral("stopped");
  std::optional<QString> error_;
};
