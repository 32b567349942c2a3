#include "kit/KitFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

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

QFont mono(double points, KitWeight weight)
{
    const auto face = chooseMonoFace(weight, [](const FontFace& candidate) {
        const QString family = QString::fromStdString(candidate.family);
        return QFontDatabase::hasFamily(family)
            && QFontDatabase::styles(family).contains(QString::fromStdString(candidate.style));
    });
    QFont font;
    if (face) {
        font = QFontDatabase::font(QString::fromStdString(face->family), QString::fromStdString(face->style), 12);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setWeight(qtWeight(weight));
    }
    font.setPointSizeF(qtPointSize(points));
    font.setFixedPitch(true);
    return font;
}

} // namespace FlightTheme
