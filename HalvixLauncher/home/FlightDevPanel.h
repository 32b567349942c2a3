#pragma once
// The sandbox client's "SIM" panel in the bottom-left corner of the diagram: a toggle that expands it to the
// rate and scenario choosers and the status line, which the page owns and passes in.
#include <QWidget>

#include <functional>

class FlightPlainButton;
class QComboBox;
class QLabel;

class FlightDevPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kCollapsed{46, 26};
    static constexpr QSize kExpanded{290, 124};

    FlightDevPanel(QComboBox* rate, QComboBox* scenario, QWidget* status, QWidget* parent = nullptr);

    bool expanded() const { return isExpanded; }
    void togglePanel();
    // After each toggle; the page lays itself out again.
    std::function<void()> onResize;

    FlightPlainButton* toggle;
    QWidget* body;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    bool isExpanded = false;
};
