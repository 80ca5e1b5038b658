/*
 * Keeps running sums of the renderer's counts and divides by the frame count only when a mean is
 * read.
 */
#include "platform/desktop/RenderTally.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace mb::desktop {

void RenderTally::add(const SdlRenderer::Stats& frame) {
  ++frames_;
  quads_ += frame.quads;
  batches_ += frame.batches;
  pieces_ += frame.pieces;
  filled_ += static_cast<double>(frame.pixelsFilled);
  blended_ += static_cast<double>(frame.pixelsBlended);
  linear_ += static_cast<double>(frame.pixelsLinear);
  linearBlended_ += static_cast<double>(frame.pixelsLinearBlended);
  plain_ += static_cast<double>(frame.pixelsPlain);
  // A peak, not a sum: adding a held size up over frames would count the same textures again.
  peakUploaded_ = std::max(peakUploaded_, frame.bytesUploaded);
}

std::string RenderTally::line(const std::string& screen, double screenPixels) const {
  if (frames_ == 0) return {};
  // Turns pixel means into screens: 1,843,200 filled on a 1280 x 720 output (921,600) prints
  // 2.000. With a size of zero or less the divisor is 1, so plain pixel counts are printed.
  const double area = screenPixels > 0 ? screenPixels : 1;
  return format(
      "render: %s, %d frames, per frame %.1f quads, %.1f pieces in %.1f batches, %.3f screens "
      "filled, %.3f blended; %.3f linear, %.3f linear blended, %.3f plain; textures in the "
      "driver up to %.1f MB",
      screen.c_str(), frames_, quads(), pieces(), batches(), pixelsFilled() / area,
      pixelsBlended() / area, pixelsLinear() / area, pixelsLinearBlended() / area,
      pixelsPlain() / area, static_cast<double>(peakUploaded_) / (1024.0 * 1024.0));
}

}  // namespace mb::desktop
