// The renderer's slot in a picture: what it held is released when it is replaced and when the
// picture dies, so an upload lives exactly as long as its picture (or its renderer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/TextureImage.h"

using namespace mb;

namespace {

class Blank final : public TextureImage {
 public:
  bool init() { return true; }
  int width() const override { return 1; }
  int height() const override { return 1; }
  bool hasPixels() const override { return false; }
  const std::vector<std::uint8_t>& pixels() const override { return none_; }
  void releasePixels() override {}
  const std::string& path() const override { return name_; }

 private:
  std::vector<std::uint8_t> none_;
  std::string name_ = "blank";
};

std::vector<void*> released;
void release(void* handle) { released.push_back(handle); }

TEST(TextureImageTest, TheSlotReleasesWhatItHeldWhenReplacedAndWhenThePictureDies) {
  released.clear();
  int first = 0, second = 0;
  {
    RefPtr<Blank> picture = makeAutoreleased<Blank>();
    AutoreleasePool::shared().drain();
    picture->setRendererHandle(&first, &release);
    picture->setRendererHandle(&first, &release);  // the same handle again: kept
    EXPECT_TRUE(released.empty());
    picture->setRendererHandle(&second, &release);
    EXPECT_EQ(released, std::vector<void*>{&first});
    EXPECT_EQ(picture->rendererHandle(), &second);
  }
  EXPECT_EQ(released, (std::vector<void*>{&first, &second}));
}

}  // namespace
