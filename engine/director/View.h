#pragma once
// The surface the game is drawn on: a desktop window, or nothing at all in headless runs.
// The design resolution maps the game's 800 x 480 coordinates onto the surface's pixels.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Geometry.h"

namespace mb {

enum class ResolutionPolicy {
  ExactFit,  // both axes stretched to fill the surface; aspect ratio not kept
};

class View {
 public:
  virtual ~View() = default;
  const std::string& title() const { return title_; }
  // The surface's size in pixels.
  virtual Size frameSize() const { return frameSize_; }
  void setDesignResolution(Size design, ResolutionPolicy policy);
  Size designSize() const { return design_; }
  ResolutionPolicy policy() const { return policy_; }
  // With exact fit the whole design area is visible whatever the surface's shape.
  Size visibleSize() const { return design_; }
  // Surface pixel (origin top left) to design coordinates (origin bottom left). A desktop
  // window shows the picture whole with bars and maps through that fit instead.
  virtual Vec2 toDesign(Vec2 pixel) const;
  // Whether a surface pixel shows the picture (false on a window's bars, which take no input).
  virtual bool showsPixel(Vec2 /*pixel*/) const { return true; }

  // Creates the platform's view. The desktop program installs a factory that opens a
  // window; without one the view is headless. The factory is kept in the services in use.
  static std::unique_ptr<View> create(const std::string& title);
  using Factory = std::function<std::unique_ptr<View>(const std::string& title)>;
  static void setFactory(Factory factory);

 protected:
  std::string title_;
  Size frameSize_{800, 480};
  Size design_{800, 480};
  ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

}  // namespace mb
