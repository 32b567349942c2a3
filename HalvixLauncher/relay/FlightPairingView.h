#pragma once
// The pairing card: a full-size overlay on the page host with the code, its countdown, a status line and the
// actions cancel, retry, copy and open. It holds no pairing logic: the pairing controller writes its texts,
// enables its buttons and receives its buttons' clicks.
#include <QAbstractButton>
#include <QWidget>

class FlightToast;
class KitLabel;
class WrappingLabel;

// One of the card's 32 pt buttons: a framed surface with a centred title.
class PairingCardButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PairingCardButton(const QString& title, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;
};

class FlightPairingView : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kNoCode = QStringLiteral("——— ———");
  static inline const QString kChecking = QStringLiteral("正在检查设备配对状态…");

  explicit FlightPairingView(QWidget* parent = nullptr);

  FlightToast* toast;
  KitLabel* code;
  KitLabel* countdown;
  WrappingLabel* status;
  PairingCardButton* open;
  PairingCardButton* copy;
  PairingCardButton* retry;
  PairingCardButton* cancel;

  // The three button states the flows use (cancel stays enabled).
  void showNoCode();
  void showCodeShown();
  void showCancelling();
  // The sandbox's static preview: a sample code, countdown and status, copy and open enabled; the card shows.
  void showPreview(const QString& sampleCode, const QString& sampleCountdown, const QString& sampleStatus);

  // The glow's centre and radius for the present size (y grows downwards).
  QPointF glowCentre() const;
  double glowRadius() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void setCopyOpenRetry(bool copyAndOpen, bool retryEnabled);
  QWidget* content;
};
