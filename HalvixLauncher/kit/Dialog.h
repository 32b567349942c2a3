#pragma once
// The launcher's one kind of dialog: a sheet on a window with a symbol tile, a title, a message and one or
// two buttons. Returns at once; the completion learns whether the primary button ended the sheet.
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "kit/core/ControlColors.h"
#include "kit/core/DynamicColor.h"

class QWidget;

// A dialog with any number of buttons, the first one rightmost and the default (Return), the last one taking
// Escape, and an optional view (a pop-up, say) between the message and the buttons. The completion receives
// the chosen button's index.
struct DialogButton {
    QString title;
    ActionButtonKind kind;
};
void presentChoiceDialog(QWidget* on, const QString& symbol, const DynColor& tint, const QString& title,
                         const QString& message, const QList<DialogButton>& buttons, QWidget* accessory,
                         std::function<void(int index)> completion);

void presentDialog(QWidget* on, const QString& symbol, const DynColor& tint, const QString& title,
                   const QString& message, const QString& primary, ActionButtonKind primaryKind,
                   const std::optional<QString>& secondary, std::function<void(bool primaryChosen)> completion);
