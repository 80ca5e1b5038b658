#pragma once
// What the window drew on one screen, frame by frame: the SDL renderer's counts of each frame
// summed while the screen is shown, so a verbose run can tell what each screen costs the
// renderer on average (make bench-window reads these lines to draw the same mix plainly).
#include <string>

#include "engine/render/sdl/SdlRenderer.h"

namespace mb::desktop {

class RenderTally {
 public:
  // Adds the counts of the frame just drawn.
  void add(const SdlRenderer::Stats& frame);
  void reset() { *this = RenderTally(); }
  int frames() const { return frames_; }

  // Means per frame; 0 before the first frame.
  double quads() const { return mean(quads_); }
  double batches() const { return mean(batches_); }
  double pieces() const { return mean(pieces_); }
  double pixelsFilled() const { return mean(filled_); }
  double pixelsBlended() const { return mean(blended_); }
  // Of the pixels filled: those sampled linearly, those of them blended, those of plain colour.
  double pixelsLinear() const { return mean(linear_); }
  double pixelsLinearBlended() const { return mean(linearBlended_); }
  double pixelsPlain() const { return mean(plain_); }
  // The most the renderer's textures held in the driver at the end of any of the frames.
  long peakBytesUploaded() const { return peakUploaded_; }

  // One line: "render: MapScene, 120 frames, per frame 157.0 quads, 145.0 pieces in 145.0
  // batches, 1.02 screens filled, 0.35 blended; 0.20 linear, 0.15 linear blended, 0.01 plain;
  // textures in the driver up to 12.3 MB", the
  // screens counted in `screenPixels` pixels (the window's output). Empty with no frames.
  std::string line(const std::string& screen, double screenPixels) const;

 private:
  double mean(double sum) const { return frames_ > 0 ? sum / frames_ : 0; }
  int frames_ = 0;
  double quads_ = 0, batches_ = 0, pieces_ = 0, filled_ = 0, blended_ = 0;
  double linear_ = 0, linearBlended_ = 0, plain_ = 0;
  long peakUploaded_ = 0;
};

}  // namespace mb::desktop
