// Fonts of the kit: sizes in points, Chinese glyphs from a real font, the monospaced face.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>

#include <set>

#include "KitTestSupport.h"
#include "kit/KitFont.h"
#include "kit/core/FontWeight.h"

namespace {

class KitFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
};

TEST_F(KitFonts, MonoFaceAsksForJetBrainsMonoThenSfMonoInTheWeightsStyle)
{
    const struct {
        KitWeight weight;
        std::set<std::pair<std::string, std::string>> installed;
        std::optional<FontFace> chosen;
    } cases[] = {
        {KitWeight::semibold, {{"JetBrains Mono", "SemiBold"}, {"SF Mono", "SemiBold"}}, FontFace{"JetBrains Mono", "SemiBold"}},
        {KitWeight::semibold, {{"SF Mono", "SemiBold"}}, FontFace{"SF Mono", "SemiBold"}},
        {KitWeight::semibold, {{"JetBrains Mono", "Regular"}}, std::nullopt},
        {KitWeight::regular, {{"JetBrains Mono", "Regular"}}, FontFace{"JetBrains Mono", "Regular"}},
        {KitWeight::medium, {{"JetBrains Mono", "Medium"}}, FontFace{"JetBrains Mono", "Medium"}},
        {KitWeight::bold, {{"SF Mono", "Bold"}}, FontFace{"SF Mono", "Bold"}},
        {KitWeight::medium, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<FontFace> asked;
        const auto chosen = chooseMonoFace(c.weight, [&](const FontFace& face) {
            asked.push_back(face);
            return c.installed.count({face.family, face.style}) > 0;
        });
        EXPECT_EQ(chosen, c.chosen);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), (FontFace{"JetBrains Mono", monoStyleSuffix(c.weight)}));
    }
}

TEST_F(KitFonts, ChineseTextResolvesToNotoSansCjkAtTheRequestedPixelSize)
{
    const QString sample = QStringLiteral("辅助功能已授权，卸载连接并清理…");
    for (auto [points, weight] : {std::pair{13.0, KitWeight::medium}, std::pair{12.0, KitWeight::regular},
                                  std::pair{16.0, KitWeight::semibold}}) {
        const QFont font = kitFont(points, weight);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QStringLiteral("Noto Sans CJK SC"));
        EXPECT_EQ(info.pixelSize(), int(points));
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid());
        EXPECT_EQ(raw.familyName(), QStringLiteral("Noto Sans CJK SC"));
        for (const QChar ch : sample)
            EXPECT_TRUE(raw.supportsCharacter(ch)) << "U+" << std::hex << int(ch.unicode());
        const auto glyphs = raw.glyphIndexesForString(sample);
        EXPECT_TRUE(std::none_of(glyphs.begin(), glyphs.end(), [](quint32 glyph) { return glyph == 0; }));
    }
}

TEST_F(KitFonts, AWeightWithoutAFaceTakesTheNextHeavierOne)
{
    const std::vector<int> noto{100, 300, 350, 400, 500, 700, 900};
    const struct {
        int wanted;
        std::vector<int> installed;
        int chosen;
    } cases[] = {{400, noto, 400}, {500, noto, 500}, {600, noto, 700}, {700, {400, 500}, 500}, {600, {}, 600}};
    for (const auto& c : cases)
        EXPECT_EQ(nearestHeavierWeight(c.wanted, c.installed), c.chosen) << c.wanted;
}

TEST_F(KitFonts, RegularMediumAndBoldAreThreeFacesAndSemiboldTakesTheNextHeavierOne)
{
    // The face file that draws each weight: medium needs a face of its own, not Regular made heavier.
    const auto face = [](KitWeight weight) {
        const QRawFont raw = QRawFont::fromFont(kitFont(13, weight));
        return std::make_pair(raw.familyName() + QLatin1Char('/') + raw.styleName(), int(raw.weight()));
    };
    const auto regular = face(KitWeight::regular);
    const auto medium = face(KitWeight::medium);
    const auto bold = face(KitWeight::bold);
    EXPECT_NE(regular.first, medium.first);
    EXPECT_NE(medium.first, bold.first);
    EXPECT_NE(regular.first, bold.first);
    EXPECT_EQ(regular.second, 400);
    EXPECT_EQ(medium.second, 500);
    EXPECT_EQ(bold.second, 700);
    EXPECT_EQ(face(KitWeight::semibold), bold);
}

TEST_F(KitFonts, SemiboldTitlesAreHeavierThanMediumOnes)
{
    EXPECT_GT(QFontInfo(kitFont(13, KitWeight::semibold)).weight(), QFontInfo(kitFont(13, KitWeight::medium)).weight());
}

TEST_F(KitFonts, MonoIsJetBrainsMonoInTheWeightsStyle)
{
    const struct {
        KitWeight weight;
        const char* style;
    } cases[] = {{KitWeight::regular, "Regular"}, {KitWeight::medium, "Medium"}, {KitWeight::semibold, "SemiBold"}};
    for (const auto& c : cases) {
        const QFont font = FlightTheme::mono(11, c.weight);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QStringLiteral("JetBrains Mono"));
        EXPECT_EQ(info.styleName(), QString::fromLatin1(c.style));
        EXPECT_EQ(info.pixelSize(), 11);
        const QFontMetricsF metrics(font);
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("1111")), metrics.horizontalAdvance(QStringLiteral("8888")))
            << "digits are monospaced";
    }
}

} // namespace
