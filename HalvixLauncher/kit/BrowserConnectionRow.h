#pragma once
// A browser connection row with a status pill at its trailing edge.
#include <QWidget>

class KitLabel;
class PermissionRow;
class PillView;

class BrowserConnectionRow : public QWidget {
    Q_OBJECT
public:
    explicit BrowserConnectionRow(PermissionRow* details, QWidget* parent = nullptr);

    void setStatus(const QString& text, bool active);

    PermissionRow* details() const { return detailsRow; }
    KitLabel* status() const { return statusLabel; }
    PillView* statusBackground() const { return pill; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    PermissionRow* detailsRow;
    PillView* pill;
    KitLabel* statusLabel;
};
