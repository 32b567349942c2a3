#pragma once
// A connection row with a viewer toggle at its trailing edge: "查看中" with a spinner while viewing,
// "已暂停" otherwise. With reduce motion a static dot stands in for the spinner.
#include <QAbstractButton>

class KitLabel;
class PermissionRow;
class SmallSpinner;

// The viewer switch: a push button drawn as a pill with a centred title; its state is set by the row.
class ViewerToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit ViewerToggle(QWidget* parent = nullptr);
    bool isOn() const { return on; }
    void setOn(bool value) { on = value; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on = false;
};

class ConnectionStatusRow : public QWidget {
    Q_OBJECT
public:
    ConnectionStatusRow(PermissionRow* details, const QString& name, QWidget* parent = nullptr);

    void setViewing(bool viewing);

    PermissionRow* details() const { return detailsRow; }
    ViewerToggle* toggle() const { return viewerToggle; }
    SmallSpinner* spinner() const { return progress; }
    KitLabel* staticDot() const { return dot; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    PermissionRow* detailsRow;
    ViewerToggle* viewerToggle;
    SmallSpinner* progress;
    KitLabel* dot;
};
