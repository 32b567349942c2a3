// What the general pasteboard held before a paste, so that the user's clipboard can be put back.
#pragma once

#include <vector>

#include "platform/pasteboard.hpp"

namespace halvix {

// The first 32 items, each with the first 32 of its types whose data can be read (an item without any is kept).
std::vector<plat::PasteboardItem> save_pasteboard(plat::Pasteboard& pasteboard);

// Empties the pasteboard and writes the saved items back (nothing when none were saved); false when the
// write failed.
bool restore_pasteboard(plat::Pasteboard& pasteboard, const std::vector<plat::PasteboardItem>& saved);

}  // namespace halvix
