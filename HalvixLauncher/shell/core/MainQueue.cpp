#include "shell/core/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace {

// Never destroyed, so a worker finishing while the application shuts down still posts to a live object.
QObject* mainQueueReceiver() {
  static QObject* const receiver = [] {
    auto* object = new QObject;
    if (auto* application = QCoreApplication::instance()) object->moveToThread(application->thread());
    return object;
  }();
  return receiver;
}

}  // namespace

void prepareMainQueue() { mainQueueReceiver(); }

void postToMainQueue(std::function<void()> work) {
  QMetaObject::invokeMethod(mainQueueReceiver(), std::move(work), Qt::QueuedConnection);
}
