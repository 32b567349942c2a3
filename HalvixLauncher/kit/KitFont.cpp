#include "kit/KitFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <optional>

QFont::Weight qtWeight(KitWeight weight)
{
    switch (weight) {
    case KitWeight::regular:
        return QFont::Normal;
    case KitWeight::medium:
        return QFont::Medium;
    case KitWeight::semibold:
        return QFont::DemiBold;
    case KitWeight::bold:
        return QFont::Bold;
    }
    return QFont::Normal;
}

double qtPointSize(double points)
{
    // QFont point sizes scale with the screen's logical DPI; the kit's sizes are pixels at 1x.
    double dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    return points * 72.0 / dpi;
}

namespace {

const QString kSystemFamily = QStringLiteral("Noto Sans CJK SC");

// The weights the system family has faces for (read once).
const std::vector<int>& installedSystemWeights()
{
    static const std::vector<int> weights = [] {
        std::vector<int> found;
        for (const QString& style : QFontDatabase::styles(kSystemFamily)) {
            if (!QFontDatabase::italic(kSystemFamily, style))
                found.push_back(QFontDatabase::weight(kSystemFamily, style));
        }
        return found;
    }();
    return weights;
}

} // namespace

QFont kitFont(double points, KitWeight weight)
{
    QFont font;
    font.setFamilies({kSystemFamily, QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(qtPointSize(points));
    // A weight without a face of its own (semibold) takes the next heavier face rather than a nearer lighter one.
    font.setWeight(QFont::Weight(nearestHeavierWeight(qtWeight(weight), installedSystemWeights())));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace FlightTheme {

namespace {

// The face of one weight, resolved once: every family and style lookup goes through fontconfig's
// substitution, and the feed and diagram ask for these fonts per row and per paint.
QFont resolveMonoFace(KitWeight weight)
{
    const auto face = chooseMonoFace(weight, [](const FontFace& candidate) {
        const QString family = QString::fromStdString(candidate.family);
        return QFontDatabase::hasFamily(family)
            && QFontDatabase::styles(family).contains(QString::fromStdString(candidate.style));
    });
    if (face)
        return QFontDatabase::font(QString::fromStdString(face->family), QString::fromStdString(face->style), 12);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setWeight(qtWeight(weight));
    return font;
}

} // namespace

QFont mono(double points, KitWeight weight)
{
    // Fonts belong to the GUI thread, as every caller does.
    static std::array<std::optional<QFont>, 4> faces;
    std::optional<QFont>& face = faces[std::clamp(int(weight), 0, 3)];
    if (!face)
        face = resolveMonoFace(weight);
    QFont font = *face;
    font.setPointSizeF(qtPointSize(points));
    font.setFixedPitch(true);
    return font;
}

} // namespace FlightTheme
