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
