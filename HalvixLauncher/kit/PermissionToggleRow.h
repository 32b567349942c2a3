#pragma once
// A settings row with a switch at its trailing edge. For a permission that only the system settings can
// grant, the switch is hidden and the row behaves as its details row.
#include <QWidget>

class CompactSwitch;
class PermissionRow;

class PermissionToggleRow : public QWidget {
    Q_OBJECT
public:
    PermissionToggleRow(PermissionRow* details, const QString& name, bool systemSettings, QWidget* parent = nullptr);

    PermissionRow* details() const { return detailsRow; }
    CompactSwitch* toggle() const { return switchControl; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    PermissionRow* detailsRow;
    CompactSwitch* switchControl;
    bool systemSettings;
};

// The tool-result redaction row: details open the redaction page, the switch turns redaction on or off.
class ToolPrivacyRow : public PermissionToggleRow {
    Q_OBJECT
public:
    explicit ToolPrivacyRow(QWidget* parent = nullptr);
};
