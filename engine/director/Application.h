#pragma once
// The application: the object whose callbacks the engine calls around the game's life.
// Creating one registers it with the services in use (engine/services/Services.h), which
// keep one at a time.
namespace mb {

struct SurfaceAttributes {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  static Application* instance();

  // Before the drawing surface is made.
  virtual void configureSurface(SurfaceAttributes& /*attributes*/) {}
  // Launching has finished: set up the display and run the first scene.
  virtual bool onLaunch() = 0;
  virtual void onEnterBackground() {}
  virtual void onEnterForeground() {}

  const SurfaceAttributes& surfaceAttributes() const { return surface_; }
  // Asks the application for its surface attributes (the platform calls this first).
  void prepareSurface() { configureSurface(surface_); }

 private:
  SurfaceAttributes surface_;
};

}  // namespace mb
