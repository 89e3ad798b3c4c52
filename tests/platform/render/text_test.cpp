// Fonts and text measurement without a GL context, UTF-8 decoding, and the 2D layer's headless
// behaviour.
#include "platform/render/render2d.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Checks font loading, text measurement, glyph lookup and UTF-8 decoding through Render2D's public
// calls, then drawing with no GL context. The measuring tests rest on one rule: a string's width
// is the sum of its glyph advances plus the kerning of each adjacent pair. Fonts are cached and
// shared by size and weight, so a test that depends on a fresh atlas must pick a size of its own.
TEST(TextTest, FontsAreCachedPerSizeAndWeightWithSensibleMetrics) {
  const Render2D::FontId a = Render2D::LoadFont(24);
  ASSERT_NE(a, 0u);
  // A nearby fractional size must fold onto the cached font, whose metrics then report exactly 24,
  // not 24.2.
  EXPECT_EQ(Render2D::LoadFont(24.2f), a);
  const Render2D::FontId bold = Render2D::LoadFont(24, true);
  EXPECT_NE(bold, a);
  const auto& m = Render2D::GetFontMetrics(a);
  EXPECT_EQ(m.size, 24.0f);
  EXPECT_GT(m.ascent, 15.0f);
  EXPECT_GT(m.descent, 3.0f);
  EXPECT_GE(m.lineHeight, m.ascent + m.descent);
  EXPECT_GT(Render2D::MeasureText(bold, "Mission"), Render2D::MeasureText(a, "Mission"));
}

TEST(TextTest, MeasuredWidthGrowsWithTextAndSizeAndAppliesKerning) {
  const Render2D::FontId f = Render2D::LoadFont(32);
  const float hello = Render2D::MeasureText(f, "Hello");
  EXPECT_GT(hello, 40.0f);
  // Joining the two words creates just one new adjacent pair, 'o' followed by 'H', so the width is
  // twice the single word plus that pair's kerning.
  EXPECT_NEAR(Render2D::MeasureText(f, "HelloHello"), hello * 2 + Render2D::Kerning(f, 'o', 'H'), 0.01f);
  EXPECT_NEAR(Render2D::MeasureText(Render2D::LoadFont(64), "Hello") / hello, 2.0f, 0.1f);
  Render2D::Glyph a, v;
  ASSERT_TRUE(Render2D::GetGlyph(f, 'A', a));
  ASSERT_TRUE(Render2D::GetGlyph(f, 'V', v));
  EXPECT_LT(Render2D::Kerning(f, 'A', 'V'), 0.0f);  // "AV" tucks together
  EXPECT_NEAR(Render2D::MeasureText(f, "AV"), a.advance + v.advance + Render2D::Kerning(f, 'A', 'V'), 0.01f);
  EXPECT_EQ(Render2D::MeasureText(f, ""), 0.0f);
}

TEST(TextTest, EuropeanAndSymbolGlyphsExistAndUnknownOnesShowTheReplacementMark) {
  const Render2D::FontId f = Render2D::LoadFont(20);
  Render2D::Glyph g;
  for (uint32_t cp : {0xE9u, 0x141u, 0x219u, 0x3A9u, 0x416u, 0x2605u})  // é Ł ș Ω Ж ★
    EXPECT_TRUE(Render2D::GetGlyph(f, cp, g)) << cp;
  EXPECT_FALSE(Render2D::GetGlyph(f, 0x4E2D, g));  // a CJK ideograph the atlas lacks
  ASSERT_TRUE(Render2D::GetGlyph(f, 0xFFFD, g));
  EXPECT_GT(g.x1, g.x0);  // the mark is drawn, not an empty advance
  // The two strings are the UTF-8 bytes of U+4E2D and U+FFFD. GetGlyph reports the first as
  // missing, yet measuring must still give it the width of the mark that stands in for it.
  EXPECT_NEAR(Render2D::MeasureText(f, "\xE4\xB8\xAD"), Render2D::MeasureText(f, "\xEF\xBF\xBD"), 0.01f);
}

TEST(TextTest, TheAtlasGrowsAsGlyphsComeAndKeepsTheGlyphsItHas) {
  const Render2D::FontId f = Render2D::LoadFont(41);  // a size no other test uses
  // Measuring needs no atlas: the advances come from the font itself and match the glyphs'.
  const float measured = Render2D::MeasureText(f, "Zx\xD0\x96");  // Zx Ж
  Render2D::Glyph a;
  ASSERT_TRUE(Render2D::GetGlyph(f, 'A', a));
  // Taken once 'A' is in the atlas, as the baseline for both the growth check and the pixel-size
  // comparison below.
  const Vec2 first = Render2D::TextureSize(Render2D::FontTexture(f));
  EXPECT_GT(first.x * first.y, 0.0f);
  // Every glyph of the ranges: far more than the atlas was made for.
  Render2D::Glyph g;
  // Requests 1120 code points. The result is ignored because the font may lack some of them; only
  // the pressure on the atlas matters.
  for (uint32_t cp = 0xA0; cp <= 0x4FF; ++cp) Render2D::GetGlyph(f, cp, g);
  const Vec2 grown = Render2D::TextureSize(Render2D::FontTexture(f));
  EXPECT_GT(grown.x * grown.y, first.x * first.y);
  Render2D::Glyph again;
  ASSERT_TRUE(Render2D::GetGlyph(f, 'A', again));
  EXPECT_EQ(again.advance, a.advance);
  EXPECT_EQ(again.x0, a.x0);
  EXPECT_EQ(again.y1, a.y1);
  // The same pixels, somewhere in the bigger atlas.
  EXPECT_NEAR(again.uv.width * grown.x, a.uv.width * first.x, 1e-3f);
  // Texture coordinates are fractions of the atlas, so growth changes them: a glyph 20 pixels high
  // goes from 20/256 to 20/512 if the height doubles. Multiplying each by its own atlas size gives
  // 20 both times.
  EXPECT_NEAR(again.uv.height * grown.y, a.uv.height * first.y, 1e-3f);
  EXPECT_GE(again.uv.x, 0.0f);
  EXPECT_LE(again.uv.y + again.uv.height, 1.0f);
  Render2D::Glyph z, x, zhe;
  ASSERT_TRUE(Render2D::GetGlyph(f, 'Z', z));
  ASSERT_TRUE(Render2D::GetGlyph(f, 'x', x));
  ASSERT_TRUE(Render2D::GetGlyph(f, 0x416, zhe));
  EXPECT_NEAR(
      measured,
      z.advance + x.advance + zhe.advance + Render2D::Kerning(f, 'Z', 'x') + Render2D::Kerning(f, 'x', 0x416),
      0.01f);
}

TEST(TextTest, Utf8DecodingHandlesEveryLengthAndRejectsBrokenSequences) {
  struct Case {
    const char* text;
    std::vector<uint32_t> expected;
  };
  // The stray-byte text is split into two literals because a hex escape takes in every hex digit
  // after it, so an 'A' written directly behind \x80 would become part of the escape.
  const Case cases[] = {
      {"A", {0x41}},
      {"\xC3\xA9", {0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3", {0xFFFD}},  // truncated
      {"\x80"
       "A",
       {0xFFFD, 0x41}},            // stray continuation byte
      {"\xC0\xAF", {0xFFFD}},      // overlong '/'
      {"\xED\xA0\x80", {0xFFFD}},  // surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view s(c.text);
    std::vector<uint32_t> got;
    // DecodeUtf8 moves i itself, so the loop ends only if broken input advances it too. For the
    // stray byte, i goes from 0 to 1 with U+FFFD, then to 2 with 'A'.
    for (size_t i = 0; i < s.size();) got.push_back(Render2D::DecodeUtf8(s, i));
    EXPECT_EQ(got, c.expected);
  }
}

TEST(TextTest, WithoutAContextDrawsAreAcceptedAndDropped) {
  if (Render2D::Active()) GTEST_SKIP() << "a GL context exists in this process";
  // Four RGBA pixels of four bytes each, matching the 2 by 2 size passed below.
  const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const Render2D::TextureId t = Render2D::CreateTexture(2, 2, px);
  EXPECT_NE(t, 0u);
  EXPECT_EQ(Render2D::TextureSize(t), Vec2(2, 2));
  Render2D::PushClip({0, 0, 10, 10});
  Render2D::DrawRect({1, 1, 5, 5}, Color::Red(), t);
  Render2D::PopClip();
  const Render2D::FontId f = Render2D::LoadFont(18);
  // The returned width must match the measured one even though nothing is drawn, so layout code
  // can rely on it headless.
  EXPECT_NEAR(Render2D::DrawText(f, "Ready", {0, 0}, Color::White()), Render2D::MeasureText(f, "Ready"),
              0.01f);
  Render2D::DestroyTexture(t);
  EXPECT_EQ(Render2D::TextureSize(t), Vec2(0, 0));
}

}  // namespace
