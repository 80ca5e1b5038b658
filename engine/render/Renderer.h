#pragma once
// What the node tree draws through. Backends: the SDL renderer (desktop) and the null
// renderer (headless runs), which only counts what it is given.
#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"

namespace mb {

struct Color {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr bool operator==(const Color&) const = default;
};

class TextureImage;

// One textured (or plain) quad: `corners` are the world positions of the source rectangle's
// bottom-left, bottom-right, top-right and top-left corners, in design coordinates.
struct Quad {
  const TextureImage* texture = nullptr;  // null: filled with `color`
  Rect source;                            // in texture pixels, origin at the texture's top left
  Vec2 corners[4];
  Color color;            // tint; color.a carries the displayed opacity
  bool additive = false;  // glow blending (particles)
  // A flash over the picture: `flash` (its alpha the strength) added to every pixel the
  // quad covers, in proportion to the pixel's own alpha, so the silhouette lights up evenly
  // (a struck fighter turning white). Alpha 0: no flash.
  Color flash{0, 0, 0, 0};
};

// The ways a backend saves fill without changing the picture: a quad that exactly repeats one
// just drawn under it is skipped, texels known to be fully opaque are drawn without blending,
// the empty parts of a large picture are left out, a quad drawn 1:1 and upright at whole
// pixels is sampled nearest, and what an opaque quad drawn later paints over is left out.
// All on by default; `reference()` turns them off, so a test can compare the two pictures in
// one build.
struct DrawShortcuts {
  bool dedupe = true;
  bool opaque = true;
  bool tiles = true;
  bool nearest = true;
  bool hidden = true;
  static DrawShortcuts reference() { return {false, false, false, false, false}; }
  constexpr bool operator==(const DrawShortcuts&) const = default;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void beginFrame() = 0;
  virtual void drawQuad(const Quad& quad) = 0;
  virtual void endFrame() = 0;
  // Saves what the last frame showed as a PNG; false when the backend has no pixels.
  virtual bool saveScreenshot(const std::string& /*path*/) { return false; }
  // False when no one looks at the quads: the frame is begun and ended, the scene not drawn.
  virtual bool drawsScene() const { return true; }
  // The scene shown was replaced (not covered): what only the old one drew can be let go
  // now rather than after it has gone unused for a while.
  virtual void screenReplaced() {}
  // The draw layer the quads from now on belong to (0: none); returns the one before. Only a
  // LayeredRenderer keeps layers; everywhere else quads go on in the order they come.
  virtual int setDrawLayer(int /*layer*/) { return 0; }
};

// Passes everything on to `inner`: the base of the renderers that add to each frame (an
// overlay drawn over it, a flash over every quad) and override only that.
class ForwardingRenderer : public Renderer {
 public:
  explicit ForwardingRenderer(Renderer& inner) : inner_(inner) {}
  void beginFrame() override { inner_.beginFrame(); }
  void drawQuad(const Quad& quad) override { inner_.drawQuad(quad); }
  void endFrame() override { inner_.endFrame(); }
  bool saveScreenshot(const std::string& path) override { return inner_.saveScreenshot(path); }
  bool drawsScene() const override { return inner_.drawsScene(); }
  void screenReplaced() override { inner_.screenReplaced(); }
  int setDrawLayer(int layer) override { return inner_.setDrawLayer(layer); }

 protected:
  Renderer& inner_;
};

// Passes every quad on to `inner` with an additive flash: how an armature lights up all its
// bones' pictures at once.
class FlashingRenderer : public ForwardingRenderer {
 public:
  FlashingRenderer(Renderer& inner, Color flash) : ForwardingRenderer(inner), flash_(flash) {}
  void drawQuad(const Quad& quad) override {
    Quad lit = quad;
    if (flash_.a > lit.flash.a) lit.flash = flash_;
    inner_.drawQuad(lit);
  }

 private:
  Color flash_;
};

// Headless: keeps counts only, so tests can see that drawing happened.
class NullRenderer : public Renderer {
 public:
  // With `drawScene` false (a headless run, where no one reads the counts) the scene is not
  // walked at all and only frames are counted.
  explicit NullRenderer(bool drawScene = true) : drawScene_(drawScene) {}
  bool drawsScene() const override { return drawScene_; }
  void beginFrame() override {
    quadsThisFrame_ = 0;
    ++frames_;
  }
  void drawQuad(const Quad&) override { ++quadsThisFrame_; }
  void endFrame() override {}
  int frames() const { return frames_; }
  int quadsLastFrame() const { return quadsThisFrame_; }

 private:
  bool drawScene_;
  int frames_ = 0;
  int quadsThisFrame_ = 0;
};

}  // namespace mb
