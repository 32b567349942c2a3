#include "kit/core/ListKeys.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

std::optional<int> rowAfterKey(int key, std::optional<int> current, int count, int pageRows)
{
    if (count <= 0)
        return std::nullopt;
    const int last = count - 1;
    const int page = std::max(1, pageRows);
    int target = 0;
    switch (key) {
    case Qt::Key_Up:
        target = current ? *current - 1 : last;
        break;
    case Qt::Key_Down:
        target = current ? *current + 1 : 0;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = last;
        break;
    case Qt::Key_PageUp:
        target = current ? *current - page : 0;
        break;
    case Qt::Key_PageDown:
        target = current ? *current + page : std::min(last, page - 1);
        break;
    default:
        return std::nullopt;
    }
    return std::clamp(target, 0, last);
}
