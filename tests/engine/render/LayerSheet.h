#pragma once
// A sheet too large to hold whole in the driver (4096 x 2080, so the renderer uploads it a
// region at a time), empty but for one layer at (1000, 1000), 400 x 200: two bushes and a
// rock, coloured by place, their alpha ramping. Drawn, the layer's region is mostly empty
// and goes up packed.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"

namespace mbtest {

constexpr int kLayerSheetWidth = 4096, kLayerSheetHeight = 2080;
inline const mb::Rect kLayerSource{1000, 1000, 400, 200};

inline std::vector<std::uint8_t> layerSheetPixels() {
  const int w = kLayerSheetWidth, h = kLayerSheetHeight;
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
  auto paint = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = static_cast<std::uint8_t>(x * 3);
        p[1] = static_cast<std::uint8_t>(y * 5);
        p[2] = 200;
        p[3] = static_cast<std::uint8_t>(std::min(255, 40 + (x + y) % 300));
      }
  };
  paint(1010, 1150, 1100, 1200);
  paint(1250, 1160, 1330, 1200);
  paint(1150, 1020, 1170, 1040);
  return px;
}

}  // namespace mbtest
