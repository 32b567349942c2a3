#pragma once
// Finding a text the launcher drew in a grab of the X screen, so a test can click it as a person would: the text
// is written here in the same font and colour on the same ground, and its strokes are looked for in the grab.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace testing_support {

// The centre of the place inside `area` where `text`, in `font` and `ink` (its alpha blended over the area's most
// common colour, its ground), is drawn; none when nothing there matches well enough.
std::optional<QPoint> findText(const QImage& screen, const QString& text, const QFont& font, const QRect& area,
                               const QColor& ink);

}  // namespace testing_support
