#pragma once
// The target of a dialog's buttons: each ends the sheet with its response (the n-th button's is first + n).
#include <QObject>
#include <QPointer>
#include <QWidget>

class DialogActions : public QObject {
    Q_OBJECT
public:
    static constexpr int firstButtonResponse = 1000;
    static constexpr int secondButtonResponse = 1001;

    using QObject::QObject;
    QPointer<QWidget> sheet;

public slots:
    void choosePrimary();
    void chooseSecondary();
    void choose(int button);
};
