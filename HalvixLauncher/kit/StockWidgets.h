#pragma once
// The stock Qt widgets the launcher shows (text fields and their context menus, combo pop-ups, scroll bars, tool
// tips) in the launcher's language and look: Qt's own Simplified Chinese texts, and the Fusion style with a
// palette made from the kit's colours that follows the appearance.
#include <QPalette>

#include "kit/core/DynamicColor.h"

class QApplication;

// Loads Qt's Simplified Chinese translation (one memory-mapped file); false when it is not installed.
bool loadQtChineseTexts(QApplication& application);
// Fusion with the kit's palette under the present appearance, renewed whenever the appearance changes, and the
// kit's menus, text field edges and thin scroll bars. Call it before the first widget exists.
void useKitLookForStockWidgets();
// What stock widgets draw with under one appearance.
QPalette kitStockPalette(Appearance appearance);
