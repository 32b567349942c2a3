#pragma once
// The launcher's one kind of dialog: a sheet on a window with a symbol tile, a title, a message and one or
// two buttons, and optionally a control of the caller's (a pop-up) below the message. Returns at once; the
// completion learns whether the primary button ended the sheet.
#include <QString>

#include <functional>
#include <optional>

#include "kit/core/ControlColors.h"
#include "kit/core/DynamicColor.h"

class QWidget;

void presentDialog(QWidget* on, const QString& symbol, const DynColor& tint, const QString& title,
                   const QString& message, const QString& primary, ActionButtonKind primaryKind,
                   const std::optional<QString>& secondary, std::function<void(bool primaryChosen)> completion, QWidget* accessory = nullptr);
