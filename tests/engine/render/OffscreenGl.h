#pragma once
// A hidden window with SDL's OpenGL renderer on the offscreen video driver, asked for as the
// game's window asks for it, for tests that draw with the real GL renderer. The test programs'
// environment names SDL's dummy video driver, which has no OpenGL, so the offscreen driver is asked
// for while the window is made and the environment put back after. Made once per program and never
// closed: unloading Mesa would leave what it keeps to the end looking like leaks, with no library
// name to match.
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/render/sdl/SdlRenderer.h"

namespace mbtest {

struct OffscreenGl {
  SDL_Window* window = nullptr;
  SDL_Renderer* target = nullptr;
  std::string why;  // SDL's reason when there is no target
};

inline OffscreenGl openOffscreenGl(const char* title) {
  OffscreenGl gl;
  std::string driver;
  if (const char* d = std::getenv("SDL_VIDEODRIVER")) driver = d;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    mb::SdlRenderer::askForColourOnlyWindows();
    mb::SdlRenderer::askForFixedFunctionDrawing();
    gl.window = SDL_CreateWindow(title, 0, 0, 800, 480, SDL_WINDOW_HIDDEN);
    if (gl.window) gl.target = SDL_CreateRenderer(gl.window, -1, SDL_RENDERER_ACCELERATED);
  }
  if (!gl.target) gl.why = SDL_GetError();
  if (driver.empty())
    unsetenv("SDL_VIDEODRIVER");
  else
    setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
  return gl;
}

}  // namespace mbtest
