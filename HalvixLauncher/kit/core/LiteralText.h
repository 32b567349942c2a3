#pragma once
// Texts shown exactly as they are where Qt would read something into them: "&" in a menu or button title marks a
// mnemonic, and a tooltip that looks like markup is rendered as rich text. Names from the relay and the backend
// pass through these.
#include <QString>

// The title with every "&" doubled, so that it shows as written and marks no mnemonic.
QString menuTitle(const QString& text);
// Tooltip markup that shows exactly `text`: rich text with every character escaped (a relay name such as
// "<b>x</b>" would otherwise be read as markup).
QString plainTooltipMarkup(const QString& text);
