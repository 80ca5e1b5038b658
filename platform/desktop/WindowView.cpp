#include "platform/desktop/WindowView.h"

#include <SDL.h>

#include <string_view>

#include "engine/core/Log.h"
#include "engine/sprite/Picture.h"
#include "platform/desktop/IconPicture.h"

namespace mb::desktop {

namespace {

// Depth bits of the renderer's GL context, as GL itself reports them (SDL's own query fails
// on a framebuffer without a depth buffer); -1 without GL. Asked only in verbose runs: the
// first query costs Mesa's software driver 1.6 MB that stay resident.
int contextDepthBits(const SDL_RendererInfo& info) {
  if (!LogBook::shared().verbose() || !std::string_view(info.name).starts_with("opengl")) return -1;
  using GetIntegerv = void (*)(unsigned int, int*);
  // The query needs the GL context that creating the renderer has just made current; if the
  // function is not found, bits stays -1.
  auto get = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
  constexpr unsigned int kDepthBits = 0x0D56;  // GL_DEPTH_BITS
  int bits = -1;
  if (get) get(kDepthBits, &bits);
  return bits;
}

}  // namespace

std::unique_ptr<WindowView> WindowView::open(const std::string& title,
                                             const WindowSettings& settings) {
  std::unique_ptr<WindowView> view(new WindowView());
  view->title_ = title;
  SdlRenderer::askForColourOnlyWindows();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  view->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   static_cast<int>(kDesignWidth * settings.scale),
                                   static_cast<int>(kDesignHeight * settings.scale), flags);
  if (!view->window_) {
    log("window: cannot open: %s", SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(view->window_, kDesignWidth / 4, kDesignHeight / 4);
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SdlRenderer::askForFixedFunctionDrawing();
  view->target_ =
      SDL_CreateRenderer(view->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!view->target_) {
    log("window: no accelerated renderer (%s); drawing in software", SDL_GetError());
    view->target_ = SDL_CreateRenderer(view->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!view->target_) {
    log("window: cannot draw: %s", SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(view->target_, &info) == 0) {
    view->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    view->depthBits_ = contextDepthBits(info);
  }
  view->renderer_ = std::make_unique<SdlRenderer>(view->target_, Size(kDesignWidth, kDesignHeight));
  return view;
}

WindowView::~WindowView() {
  // Uploaded textures go with the SDL renderer, so the renderer forgets them first.
  renderer_.reset();
  // The SDL renderer draws into the window, so it is destroyed first; either pointer is still null
  // if open() stopped before creating it.
  if (target_) SDL_DestroyRenderer(target_);
  if (window_) SDL_DestroyWindow(window_);
}

Size WindowView::frameSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // A window reporting no area counts as 800 x 480, so callers never receive a zero width or
  // height.
  if (w <= 0 || h <= 0)
    return {static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight)};
  return {static_cast<float>(w), static_cast<float>(h)};
}

std::string WindowView::rendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(target_, &info) != 0) return "unknown";
  return info.name;
}

bool WindowView::fullscreen() const {
  return covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// A window manager frames the window it manages (and tells its frame's size); an X server
// without one leaves the window bare and ignores the full-screen request SDL makes of it.
bool WindowView::managed() const {
  int top = 0, left = 0, bottom = 0, right = 0;
  return SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
         top + left + bottom + right > 0;
}

bool WindowView::toggleFullscreen() {
  if (covering_) {
    // Back to the window as it was.
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    covering_ = false;
    return true;
  }
  if (!fullscreen() && !managed()) return coverDisplay();
  if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    log("window: cannot switch full screen: %s", SDL_GetError());
    return false;
  }
  return true;
}

// Full screen without a window manager: the window loses its border and covers its display.
// Refused (the window left as it was) when it does not come to cover it.
bool WindowView::coverDisplay() {
  SDL_Rect display;
  int index = SDL_GetWindowDisplayIndex(window_);
  if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) {
    log("window: no full screen: the display's size is unknown (%s)", SDL_GetError());
    return false;
  }
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != display.w || h != display.h) {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    log("window: no full screen: the window did not come to cover the display");
    return false;
  }
  covering_ = true;
  return true;
}

}  // namespace mb::desktop

namespace mb::desktop {

bool WindowView::setIcon(const std::string& path) {
  // Read and decoded as every picture of the game is, and sized for the window system.
  std::string why;
  std::optional<Picture> picture = readIconPicture(path, why);
  if (!picture) {
    if (why != "file not found") log("window: no icon from %s: %s", path.c_str(), why.c_str());
    return false;
  }
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(picture->pixels.data(), picture->width, picture->height,
                                         32, picture->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return false;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
  return true;
}

bool WindowView::scaleFits(float scale) const {
  SDL_Rect usable;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return true;
  return kDesignWidth * scale <= static_cast<float>(usable.w) &&
         kDesignHeight * scale <= static_cast<float>(usable.h);
}

void WindowView::setScale(float scale) {
  if (fullscreen()) toggleFullscreen();
  SDL_SetWindowSize(window_, static_cast<int>(kDesignWidth * scale),
                    static_cast<int>(kDesignHeight * scale));
}

}  // namespace mb::desktop
