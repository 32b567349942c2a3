#pragma once
// Key equivalents of the application rather than of one window (quit): they work whenever any window of the
// application has the keyboard, sheets and pop-up menus included, without a visible menu bar to hang on
// (this desktop has none). One application-wide filter sees the key before any window's own shortcuts.
#include <QKeySequence>
#include <QObject>

#include <functional>
#include <vector>

class QKeyEvent;

class ApplicationKeys : public QObject {
    Q_OBJECT
public:
    explicit ApplicationKeys(QObject* parent = nullptr);
    ~ApplicationKeys() override;

    void add(const QKeySequence& key, std::function<void()> action);

    // Whether a living ApplicationKeys answers this key press; sheets let such keys through.
    static bool claims(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QKeySequence key;
        std::function<void()> action;
    };
    const Entry* entryFor(const QKeyEvent* event) const;

    std::vector<Entry> entries;
};
