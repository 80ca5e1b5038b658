// Text sheets: short lines packed side by side with a border of their own edge texels, a
// sheet that is full or whose picture is made takes no more lines, and labels made together
// draw from one picture that shows each line as a picture of its own would; a large line,
// and a label whose text changes once drawn, get pictures of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/TextSheet.h"
#include "engine/ui/detail/FontCache.h"

namespace mb::testing {
namespace {

// A line of w x h texels, each telling its line and place.
std::vector<std::uint8_t> line(int id, int w, int h) {
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(id);
      p[1] = static_cast<std::uint8_t>(x);
      p[2] = static_cast<std::uint8_t>(y);
      p[3] = static_cast<std::uint8_t>(100 + x + y);
    }
  return px;
}

Color sheetTexel(const Texture& t, int x, int y) {
  const std::uint8_t* p = &t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(TextSheetTest, LinesArePackedApartWithTheirEdgesRepeatedRound) {
  RefPtr<TextSheet> sheet(TextSheet::create());
  struct Placed {
    int id, w, h;
    Rect at;
  };
  std::vector<Placed> placed;
  // Lines of two heights, more than one shelf of each.
  for (int id = 1; id <= 24; ++id) {
    const int w = 20 + (id * 13) % 40, h = id % 3 == 0 ? 30 : 18;
    const auto px = line(id, w, h);
    const auto at = sheet->place("line" + std::to_string(id), px.data(), w, h);
    ASSERT_TRUE(at) << id;
    placed.push_back({id, w, h, *at});
  }
  EXPECT_EQ(sheet->lines(), 24u);
  EXPECT_EQ(sheet->height() % TextSheet::kRowStep, 0);
  Texture* picture = sheet->picture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), TextSheet::kWidth);
  EXPECT_EQ(picture->height(), sheet->height());
  for (const Placed& a : placed) {
    // Inside the sheet with room for its border, apart from every other line's border.
    EXPECT_GE(a.at.minX(), TextSheet::kGap);
    EXPECT_GE(a.at.minY(), TextSheet::kGap);
    EXPECT_LE(a.at.maxX() + TextSheet::kGap, picture->width());
    EXPECT_LE(a.at.maxY() + TextSheet::kGap, picture->height());
    EXPECT_EQ(a.at.size, (Size{static_cast<float>(a.w), static_cast<float>(a.h)}));
    for (const Placed& b : placed) {
      if (a.id == b.id) continue;
      // Each with its border: the two never share a texel.
      const float g = TextSheet::kGap;
      const bool overlap = a.at.minX() - g < b.at.maxX() + g && b.at.minX() - g < a.at.maxX() + g &&
                           a.at.minY() - g < b.at.maxY() + g && b.at.minY() - g < a.at.maxY() + g;
      EXPECT_FALSE(overlap) << a.id << " and " << b.id;
    }
    // Its texels as given, and its edges once more round it (corners included).
    const int x0 = static_cast<int>(a.at.minX()), y0 = static_cast<int>(a.at.minY());
    EXPECT_EQ(sheetTexel(*picture, x0 + 5, y0 + 3),
              (Color{static_cast<std::uint8_t>(a.id), 5, 3, static_cast<std::uint8_t>(108)}));
    EXPECT_EQ(sheetTexel(*picture, x0 - 1, y0 + 3), sheetTexel(*picture, x0, y0 + 3));
    EXPECT_EQ(sheetTexel(*picture, x0 + a.w, y0 + 7), sheetTexel(*picture, x0 + a.w - 1, y0 + 7));
    EXPECT_EQ(sheetTexel(*picture, x0 + 4, y0 - 1), sheetTexel(*picture, x0 + 4, y0));
    EXPECT_EQ(sheetTexel(*picture, x0 + a.w, y0 + a.h),
              sheetTexel(*picture, x0 + a.w - 1, y0 + a.h - 1));
  }
}

TEST(TextSheetTest, ALineAlreadyThereIsSharedAndAClosedOrFullSheetTakesNoMore) {
  RefPtr<TextSheet> sheet(TextSheet::create());
  const auto px = line(1, 30, 20);
  const auto first = sheet->place("a", px.data(), 30, 20);
  ASSERT_TRUE(first);
  EXPECT_EQ(sheet->place("a", px.data(), 30, 20), first);
  EXPECT_EQ(sheet->lines(), 1u);
  const auto big = line(2, TextSheet::kMaxLineWidth + 1, 20);
  EXPECT_FALSE(sheet->place("big", big.data(), TextSheet::kMaxLineWidth + 1, 20));

  ASSERT_NE(sheet->picture(), nullptr);
  EXPECT_TRUE(sheet->closed());
  EXPECT_FALSE(sheet->place("b", px.data(), 30, 20)) << "its picture takes no new pixels";
  EXPECT_EQ(sheet->place("a", px.data(), 30, 20), first) << "but what is on it can be shared";

  // Full: lines of the largest size until one does not fit.
  RefPtr<TextSheet> full(TextSheet::create());
  const int w = TextSheet::kMaxLineWidth, h = TextSheet::kMaxLineHeight;
  const auto large = line(3, w, h);
  int taken = 0;
  while (full->place("l" + std::to_string(taken), large.data(), w, h)) ++taken;
  const int perShelf = TextSheet::kWidth / (w + 2 * TextSheet::kGap);
  EXPECT_EQ(taken, perShelf * (TextSheet::kMaxHeight / (h + 2 * TextSheet::kGap)));
  EXPECT_LE(full->height(), TextSheet::kMaxHeight);
}

TEST(TextSheetTest, TheSheetsStartAFreshOneWhenTheOpenOneIsClosedOrFull) {
  TextSheets sheets;
  const auto px = line(1, 100, 40);
  const TextSheets::Place a = sheets.place("a", px.data(), 100, 40);
  const TextSheets::Place b = sheets.place("b", px.data(), 100, 40);
  ASSERT_TRUE(a.sheet && b.sheet);
  EXPECT_EQ(a.sheet.get(), b.sheet.get());
  EXPECT_EQ(sheets.sheetsMade(), 1);
  a.sheet->picture();
  const TextSheets::Place c = sheets.place("c", px.data(), 100, 40);
  ASSERT_TRUE(c.sheet);
  EXPECT_NE(c.sheet.get(), a.sheet.get());
  EXPECT_EQ(c.rect.origin, a.rect.origin) << "the fresh sheet starts at its top left";
  int n = 0;
  RefPtr<TextSheet> last = c.sheet;
  while (sheets.place("more" + std::to_string(n), px.data(), 100, 40).sheet.get() == last.get())
    ++n;
  EXPECT_EQ(sheets.sheetsMade(), 3) << "the line that did not fit went onto a third";
  const auto huge = line(2, 300, 20);
  EXPECT_FALSE(sheets.place("huge", huge.data(), 300, 20).sheet) << "too large for any sheet";
  EXPECT_EQ(sheets.sheetsMade(), 3);
}

// The texels of a label's line, wherever they are.
std::vector<std::uint8_t> lineTexels(const Text& text) {
  const Rect& r = text.textureRect();
  std::vector<std::uint8_t> out;
  for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y)
    for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x)
      for (int c = 0; c < 4; ++c)
        out.push_back(
            text.texture()
                ->pixels()[(static_cast<size_t>(y) * text.texture()->width() + x) * 4 + c]);
  return out;
}

TEST_F(UiTest, LabelsMadeTogetherDrawFromOneSheetAsFromPicturesOfTheirOwn) {
  TextureCache::shared().setDecodePixels(true);
  std::vector<RefPtr<Text>> numbers;
  for (int n = 1; n <= 44; ++n)
    numbers.emplace_back(Text::create(std::to_string(n), Text::kDefaultFont, 15));
  RefPtr<Text> title(Text::create("Back", Text::kDefaultFont, 22));
  RefPtr<Text> long_(Text::create("A line far too long to go onto a text sheet at this size",
                                  Text::kDefaultFont, 30));
  const std::vector<Quad> first = drawnQuads(numbers[0].get());
  ASSERT_EQ(first.size(), 1u);
  for (const auto& label : numbers) {
    const std::vector<Quad> quads = drawnQuads(label.get());
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(label->onSheet());
    EXPECT_EQ(quads[0].texture, first[0].texture) << label->getString();
    EXPECT_EQ(quads[0].source, label->textureRect());
    EXPECT_EQ(quads[0].source.size, label->getContentSize());
  }
  ASSERT_EQ(drawnQuads(title.get()).size(), 1u);
  EXPECT_EQ(title->texture(), numbers[0]->texture()) << "another size, the same sheet";
  ASSERT_EQ(drawnQuads(long_.get()).size(), 1u);
  EXPECT_FALSE(long_->onSheet());
  EXPECT_EQ(long_->texture()->size(), long_->getContentSize()) << "a picture of its own";

  // The line a changing label gets on its own is the one it had on the sheet.
  const std::vector<std::uint8_t> onSheet = lineTexels(*numbers[41]);
  numbers[41]->setString("7");
  drawnQuads(numbers[41].get());
  numbers[41]->setString("42");
  ASSERT_EQ(drawnQuads(numbers[41].get()).size(), 1u);
  EXPECT_FALSE(numbers[41]->onSheet());
  EXPECT_EQ(numbers[41]->texture()->size(), numbers[41]->getContentSize());
  EXPECT_EQ(lineTexels(*numbers[41]), onSheet);
  // The others still draw from the sheet.
  EXPECT_EQ(drawnQuads(numbers[40].get())[0].texture, first[0].texture);

  // A label made once the sheet is drawn goes onto the next one.
  RefPtr<Text> later(Text::create("45", Text::kDefaultFont, 15));
  ASSERT_EQ(drawnQuads(later.get()).size(), 1u);
  EXPECT_TRUE(later->onSheet());
  EXPECT_NE(later->texture(), first[0].texture);
  EXPECT_EQ(uidetail::FontCache::shared().sheets().sheetsMade(), 2);
}

}  // namespace
}  // namespace mb::testing
