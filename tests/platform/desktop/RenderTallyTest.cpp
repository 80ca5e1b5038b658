/*
 * Checks the sums that RenderTally makes from frame figures, with no renderer running: made-up
 * frames are added, then the means, the peak and the line of text are read back. Counts are
 * averaged over the frames added, while the upload keeps its largest value. With no frame added,
 * or after a reset, the line is empty.
 */
#include "platform/desktop/RenderTally.h"

#include <gtest/gtest.h>

namespace mb::desktop {
namespace {

SdlRenderer::Stats frame(int quads, int batches, int pieces, long filled, long blended,
                         long uploaded) {
  SdlRenderer::Stats s;
  s.quads = quads;
  s.batches = batches;
  s.pieces = pieces;
  s.pixelsFilled = filled;
  s.pixelsBlended = blended;
  s.pixelsLinear = blended / 2;
  s.pixelsLinearBlended = blended / 4;
  s.pixelsPlain = filled / 10;
  s.bytesUploaded = uploaded;
  return s;
}

TEST(RenderTallyTest, MeansPerFrameAndTheLargestUpload) {
  RenderTally tally;
  tally.add(frame(10, 4, 20, 1000, 400, 3 << 20));
  tally.add(frame(20, 6, 40, 3000, 600, 5 << 20));
  tally.add(frame(30, 8, 60, 2000, 500, 1 << 20));
  EXPECT_EQ(tally.frames(), 3);
  EXPECT_DOUBLE_EQ(tally.quads(), 20);
  EXPECT_DOUBLE_EQ(tally.batches(), 6);
  EXPECT_DOUBLE_EQ(tally.pieces(), 40);
  EXPECT_DOUBLE_EQ(tally.pixelsFilled(), 2000);
  EXPECT_DOUBLE_EQ(tally.pixelsBlended(), 500);
  EXPECT_DOUBLE_EQ(tally.pixelsLinear(), 250);
  EXPECT_DOUBLE_EQ(tally.pixelsLinearBlended(), 125);
  EXPECT_DOUBLE_EQ(tally.pixelsPlain(), 200);
  EXPECT_EQ(tally.peakBytesUploaded(), 5 << 20) << "the most held, not the last";
  // The second argument is the screen's size in pixels, by which the pixel means are divided: 2000
  // / 1000 gives 2.000 screens. The peak of 5 << 20 bytes reads 5.0 MB, so a megabyte here is
  // 1048576 bytes.
  EXPECT_EQ(tally.line("MapScene", 1000),
            "render: MapScene, 3 frames, per frame 20.0 quads, 40.0 pieces in 6.0 batches, "
            "2.000 screens filled, 0.500 blended; 0.250 linear, 0.125 linear blended, 0.200 plain; "
            "textures in the driver up to 5.0 MB");
}

TEST(RenderTallyTest, NothingToSayBeforeAFrameOrAfterAReset) {
  RenderTally tally;
  EXPECT_EQ(tally.line("MainMenu", 1000), "");
  EXPECT_DOUBLE_EQ(tally.batches(), 0);
  tally.add(frame(1, 1, 1, 10, 0, 100));
  tally.reset();
  EXPECT_EQ(tally.frames(), 0);
  EXPECT_EQ(tally.peakBytesUploaded(), 0);
  EXPECT_EQ(tally.line("MainMenu", 1000), "");
}

}  // namespace
}  // namespace mb::desktop
