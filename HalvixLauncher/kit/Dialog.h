#pragma once
// The launcher's one kind of dialog: a sheet on a window with a symbol tile, a title, a message, an optional
// accessory view below the message and its buttons; for a question that stands for the whole application the
// same alert comes in an application-modal window. Returns at once; the completion learns which button ended
// it.
#include <QKeySequence>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "kit/core/ControlColors.h"
#include "kit/core/DynamicColor.h"

class QWidget;

void presentDialog(QWidget* on, const QString& symbol, const DynColor& tint, const QString& title,
                   const QString& message, const QString& primary, ActionButtonKind primaryKind,
                   const std::optional<QString>& secondary, std::function<void(bool primaryChosen)> completion, QWidget* accessory = nullptr);

struct AlertButton {
    QString title;
    ActionButtonKind kind = ActionButtonKind::secondary;
    // Return or Escape, when the button answers to one.
    QKeySequence key;
};

struct AlertSpec {
    QString symbol;
    DynColor tint;
    QString title, message;
    // The first button sits at the trailing edge, each further one to the left of the one before.
    std::vector<AlertButton> buttons;
    // Placed between the message and the buttons at its own fixed size; the sheet owns it.
    QWidget* accessory = nullptr;
};

// `completion` gets the index of the button that ended the sheet (-1 when it ended otherwise). Returns the sheet.
QWidget* presentAlert(QWidget* on, const AlertSpec& spec, std::function<void(int button)> completion);

// The same alert in a window of its own, centred over `over` (or the screen), that holds the whole
// application until it is answered: for a question that stands for the application rather than one window.
// `completion` gets the index of the chosen button, -1 when the window was closed. Returns the window.
QWidget* presentApplicationModalAlert(QWidget* over, const AlertSpec& spec, std::function<void(int button)> completion);
