#include "kit/core/KitTexts.h"

std::string collapseParagraphBreaks(const std::string& message)
{
    std::string out;
    out.reserve(message.size());
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\n' && i + 1 < message.size() && message[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else {
            out += message[i];
        }
    }
    return out;
}

std::string sidebarShortcutTooltip(const std::string& title, const std::string& shortcut)
{
    return title + "  " + shortcut;
}
