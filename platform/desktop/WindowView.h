#pragma once
// The game's view on the desktop: an SDL window with its renderer. SDL's accelerated
// renderer with vsync is asked for first, its software renderer otherwise (the dummy video
// driver, or no GL at all).
#include <memory>
#include <string>

#include "engine/core/PictureFit.h"
#include "engine/director/View.h"
#include "engine/render/sdl/SdlRenderer.h"

struct SDL_Window;
struct SDL_Renderer;

namespace mb::desktop {

struct WindowSettings {
  float scale = 1;  // the window opens at 800 * scale x 480 * scale
  bool fullscreen = false;
};

class WindowView : public View {
 public:
  static constexpr int kDesignWidth = 800;
  static constexpr int kDesignHeight = 480;

  // Null (with a log line) when SDL cannot open a window; SDL's video must be initialised.
  static std::unique_ptr<WindowView> open(const std::string& title, const WindowSettings& settings);
  ~WindowView() override;

  // The window's size in the units of its mouse and finger events.
  Size frameSize() const override;
  // The 800 x 480 picture fitted whole into the window (bars where the shapes differ).
  PictureFit fit() const { return fitPicture({kDesignWidth, kDesignHeight}, frameSize()); }
  Vec2 toDesign(Vec2 pixel) const override {
    return fit().toDesign(pixel, {kDesignWidth, kDesignHeight});
  }
  bool showsPixel(Vec2 pixel) const override {
    return fit().shows(pixel, {kDesignWidth, kDesignHeight});
  }
  SdlRenderer& renderer() { return *renderer_; }
  SDL_Window* window() const { return window_; }
  // The SDL renderer's name ("opengl", "software").
  std::string rendererName() const;
  bool vsync() const { return vsync_; }
  // Bits of depth buffer the window's GL context has (0 is what it asks for), found in
  // verbose runs; -1 in others and when it draws without GL.
  int depthBits() const { return depthBits_; }

  // Switches full screen (the desktop's size) on or off. Without a window manager the window
  // covers its display itself. False, with a log line, when the switch was refused and the
  // window is left as it was.
  bool toggleFullscreen();
  // Puts the picture file (PNG or SVG) on the window as its icon; false when it cannot be read.
  bool setIcon(const std::string& path);
  // Leaves full screen and sizes the window to 800 * scale x 480 * scale.
  void setScale(float scale);
  // Whether a window of 800 * scale x 480 * scale fits the usable area of the display the
  // window is on (the desktop less its panels); true when the display cannot tell.
  bool scaleFits(float scale) const;
  bool fullscreen() const;

 private:
  WindowView() = default;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* target_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  bool managed() const;
  bool coverDisplay();
  bool vsync_ = false;
  int depthBits_ = -1;
  bool covering_ = false;  // full screen as a bare window over the display
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } windowed_;  // where the window was before it covered the display
};

}  // namespace mb::desktop
