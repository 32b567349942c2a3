#pragma once
// A page whose widgets are made the first time it is about to be shown, or earlier when asked (the shell asks
// once the main window's first frame is out). Building a page measures and shapes every text on it, which a
// start should not spend on pages nobody sees yet.
#include <QWidget>

#include <functional>

class DeferredPage : public QWidget {
    Q_OBJECT

public:
    // `build` fills the page (its layout and children); it runs once.
    explicit DeferredPage(std::function<void(QWidget& page)> build, QWidget* parent = nullptr);

    void ensureBuilt();
    // Builds `page` if it is a deferred page not built yet (an owner's page may be either).
    static void ensureBuilt(QWidget* page);
    bool built() const { return !build; }
    // Runs after the page was built (the owner brings the new widgets up to date).
    std::function<void()> onBuilt;

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;

private:
    std::function<void(QWidget& page)> build;
};
