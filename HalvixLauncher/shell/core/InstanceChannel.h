#pragma once
// One launcher per user and build: the running launcher listens on a local socket in the user's private
// temporary directory, and a second start asks it to show its main window instead of starting again. The
// socket accepts one message, "show"; anything else is dropped.
//
// A start holds a lock file beside the socket from its ask to its listen (InstanceLock), so two starts at the
// same moment take turns and the later one finds the earlier listening. Under that lock a socket file is
// replaced only when a connect to it is refused (a launcher ended without removing it); one that accepts is
// never touched.
//
// A socket's path has a length limit: when the temporary directory is too long for it, or listening there
// fails, the socket lives in the user's private directory under /tmp instead.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  // Where a build's (its bundle identifier's) socket may live, in the order a start tries them: the user's
  // private directory in TMPDIR when the path fits, then the user's private directory under /tmp.
  static QStringList socketPlaces(const QString& bundleIdentifier);
  // The first of them: where the socket lives unless listening there fails.
  static QString socketPath(const QString& bundleIdentifier);
  // The longest socket path that Qt's local sockets listen and connect on here, in bytes.
  static int maximumSocketPathBytes();

  // Asks a running launcher to show its window; true when one took the message.
  static bool askRunningToShow(const QString& socketPath);

  enum class Start {
    listening,               // this launcher answers later starts
    anotherLauncherAnswers,  // a launcher of this build runs (and was asked to show its window): end this start
    withoutChannel,          // no place could be listened on: failure() says why
  };
  // A start's turn at each place in order, under that place's lock: a launcher that answers there ends the
  // turn; else this one listens there, and when that fails it goes on to the next place.
  Start askOrListen(const QStringList& places);

  // Listens on one place under its lock (a later listen of a launcher that stopped answering for a while).
  // False when a launcher already answers there, the directory is not private to this user or the socket
  // cannot be made; failure() then says why.
  bool listen(const QString& socketPath);

  bool isListening() const { return server.isListening(); }
  // Where it listens, else the last place it tried.
  const QString& socketPathTried() const { return place; }
  const QString& failure() const { return lastFailure; }

  // `onShow` runs on the main thread for each "show" taken from now on.
  void setShowHandler(std::function<void()> onShow) { showRequested = std::move(onShow); }

 private:
  enum class Turn { listening, anotherLauncherAnswers, failed };
  Turn takeTurn(const QString& socketPath, bool askFirst);
  Turn listenWhileLocked();
  void fail(const QString& why);
  void accept();

  QLocalServer server;
  QString place;
  QString lastFailure;
  std::function<void()> showRequested;
};
