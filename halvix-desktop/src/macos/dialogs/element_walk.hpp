// The bounded breadth-first walk that dialog reading uses: a fixed number of elements examined, the first 40
// children of each element queued only when the visitor asks for them.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/accessibility.hpp"

namespace halvix {

// `visit` sees each examined element with its depth (the root is 0) and answers whether its children are
// queued. Unreadable children count as none.
void walk_elements(const plat::AxElement& root, std::size_t max_examined,
                   const std::function<bool(const plat::AxElement& element, int depth)>& visit);

}  // namespace halvix
