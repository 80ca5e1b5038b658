// The stars of won tollgates on the real map: large enough to count at a glance, inside the
// map's frame on every row (the bottom row's once ran into it), and clear of the numbers.
#include "LayoutFixture.h"
#include "engine/sprite/Sprite.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Text.h"
#include "game/app/Global.h"
#include "game/screens/MapScene.h"

namespace mb::content::test {
namespace {

using MapStarsTest = LayoutTest;

// The map picture's frame runs this far inside its edge.
constexpr float kFrame = 10;

bool overlaps(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

TEST_F(MapStarsTest, EveryStarIsWholeInsideTheMapsFrameAndClearOfTheNumbers) {
  // Won on the whole bottom row and beyond, with one, two and three stars.
  SettingsStore& store = SettingsStore::shared();
  for (int n = 1; n <= 23; ++n) {
    store.setBool("isTollgateLock" + std::to_string(n + 1), false);
    store.setInt("tollgateStars" + std::to_string(n), 1 + n % 3);
  }
  RefPtr<MapScene> screen(MapScene::create());
  ASSERT_TRUE(screen && screen->map);
  const Rect picture = screen->map->getWorldBoundingBox();
  const Rect inner{picture.minX() + kFrame, picture.minY() + kFrame,
                   picture.size.width - 2 * kFrame, picture.size.height - 2 * kFrame};
  std::vector<Rect> stars, numbers;
  for (Node* child : screen->map->getChildren()) {
    if (child->getName() == "star" || child->getName() == "starSlot")
      stars.push_back(child->getWorldBoundingBox());
    if (child->getName().rfind("tollgateNumber", 0) == 0)
      numbers.push_back(child->getWorldBoundingBox());
  }
  ASSERT_EQ(stars.size(), 23u * 3);
  ASSERT_FALSE(numbers.empty());
  for (const Rect& star : stars) {
    EXPECT_GE(star.size.width, 18) << "a star a player can count";
    EXPECT_TRUE(star.minX() >= inner.minX() && star.maxX() <= inner.maxX() &&
                star.minY() >= inner.minY() && star.maxY() <= inner.maxY())
        << "star at (" << star.minX() << ", " << star.minY() << ") leaves the map's frame";
    for (const Rect& number : numbers)
      EXPECT_FALSE(overlaps(star, number))
          << "star at (" << star.minX() << ", " << star.minY() << ") covers a number at ("
          << number.minX() << ", " << number.minY() << ")";
  }
}

}  // namespace
}  // namespace mb::content::test
