#pragma once
// The renderer over an SDL_Renderer: a window's (accelerated or software) or an off-screen
// surface's. Quads arrive in design coordinates and are fitted whole into the target's
// output, keeping their shape, with black bars where the output's shape differs; consecutive quads
// of one texture and blend become one SDL_RenderGeometry call. Each picture is uploaded the
// first time it is drawn and its copy is kept in the picture's renderer slot (TextureImage), so
// nothing is uploaded again frame after frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Color;

namespace mb {

// A frame's pixels: RGBA8, rows top first.
struct FramePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  // The pixel at (x, y) from the top left; transparent black outside.
  Color at(int x, int y) const;
};

class SdlRenderer : public Renderer {
 public:
  // Asks SDL for GL windows with a colour buffer only, before the window is made. Nothing here
  // tests depth or stencil, and Mesa's software rasterizer takes its fast paths for opaque and
  // plain-colour quads only without them: an opaque screen of pixels then costs about a
  // quarter as much CPU, and the buffers' memory is saved.
  static void askForColourOnlyWindows();
  // Asks SDL's OpenGL renderer, before it is made, to draw with GL's fixed-function pipeline
  // rather than the GLSL programs it otherwise compiles at start-up for every kind of texture
  // it knows (YUV ones included). What is drawn here (RGBA textures tinted by vertex colours,
  // and the blend modes) comes out pixel for pixel the same, and Mesa never starts its GLSL
  // compiler, whose built-in function library and the programs stay resident: about 8 MB on
  // every screen. SDL_RENDER_OPENGL_SHADERS=1 in the environment keeps the programs.
  static void askForFixedFunctionDrawing();

  // Draws on `target`, which it does not own and which must outlive it. `design` is the
  // coordinate space the quads use.
  explicit SdlRenderer(SDL_Renderer* target, Size design = {800, 480});
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void beginFrame() override;
  void drawQuad(const Quad& quad) override;
  // Submits the frame's batches and, when presenting, shows them.
  void endFrame() override;
  // Pictures the frames from now on do not draw leave the driver at the end of the next one.
  void screenReplaced() override;
  // Draws the last frame again into the target and writes it as PNG.
  bool saveScreenshot(const std::string& path) override;
  // The last frame's pixels. The frame is drawn again into the target (a presented back
  // buffer holds nothing reliable), so call it between frames.
  bool readLastFrame(FramePixels& out);

  // Which fill-saving shortcuts are taken: all by default; MB_RENDER_REFERENCE=1 in the
  // environment starts the renderer with none, MB_RENDER_REFERENCE=dedupe,tiles without those.
  void setShortcuts(DrawShortcuts shortcuts) { shortcuts_ = shortcuts; }
  const DrawShortcuts& shortcuts() const { return shortcuts_; }

  // Whether textures hold their colours times their alpha and blend so (ONE, ONE MINUS SOURCE
  // ALPHA; added, ONE, ONE), vertex colours premultiplied with them. Linear filtering then no
  // longer darkens soft edges with the colour of the transparent texels around them, but on
  // Mesa's llvmpipe a battle costs no less CPU than with straight alpha, so it is off unless
  // MB_RENDER_ALPHA=premultiplied is in the environment, and only where the target takes
  // such blends (not on SDL's software renderer).
  bool premultiplied() const { return premultiplied_; }
  // Whether textures go up blue first (SDL_PIXELFORMAT_ARGB8888, GL_BGRA in the driver)
  // rather than red first (RGBA32): on SDL's desktop OpenGL renderer, where Mesa's llvmpipe
  // then fills a battle for about a fifth less CPU, unless MB_RENDER_FORMAT=rgba is in the
  // environment. The pixels drawn are the same.
  bool bgra() const { return bgra_; }
  // Whether `target` takes the custom blends premultiplied colours need.
  static bool takesPremultipliedBlends(SDL_Renderer* target);

  // A window shows each frame; an off-screen surface keeps it without presenting.
  void setPresents(bool presents) { presents_ = presents; }
  // A frame that would draw just what the target shows already (the same pieces of the same
  // textures, none uploaded since, on an output of the same size) is then neither drawn nor
  // presented again. For a target that keeps showing its last frame by itself: a browser's
  // canvas, which costs the browser nothing while it is not drawn on. Off by default.
  void setSkipsUnchangedFrames(bool skips) { skipsUnchanged_ = skips; }
  // The target lost what it showed (a resized canvas is cleared): the next frame is drawn.
  void redrawNext() { shownValid_ = false; }
  SDL_Renderer* target() const { return target_; }

  struct Stats {
    int quads = 0;                 // in the last frame
    int batches = 0;               // SDL_RenderGeometry calls of the last frame
    int pieces = 0;                // quads or parts of quads the last frame submitted
    long uploads = 0;              // textures uploaded since the renderer was made
    long bytesUploaded = 0;        // what its textures hold in the driver now, 4 bytes a texel
    long mostBytesHeld = 0;        // the most they held at any moment of the last frame
    int skipped = 0;               // quads of the last frame left out as exact repeats
    long pixelsFilled = 0;         // output pixels covered by the last frame's quads
    long pixelsBlended = 0;        // of which drawn with blending
    long pixelsLinear = 0;         // of which sampled linearly (the rest nearest, or plain colour)
    long pixelsLinearBlended = 0;  // of the linear ones, drawn with blending
    long pixelsPlain = 0;          // of which plain colour, no texture
    long pixelsHidden = 0;         // left out where an opaque quad drawn after paints over
    long unchanged = 0;            // frames not drawn again since the renderer was made (see above)
  };
  const Stats& stats() const { return stats_; }

 private:
  struct Frame;
  struct Uploads;
  // Leaves out what the frame's opaque pieces paint over, and counts what is left to fill.
  void settleFrame();
  void submit();
  // Whether the settled frame draws just what the target shows; noteShown() records it as
  // what the target shows once drawn.
  bool showsLastFrame() const;
  void noteShown();
  struct Piece;
  // Adds one piece of a quad, in output pixels, to the frame's batches.
  void emit(const Piece& piece);

  // The parts of drawQuad, in the order it takes them.
  struct QuadDraw;
  // The uploaded texture (or region of one) the quad draws from; false when its upload
  // failed and there is nothing to draw.
  bool findSource(const Quad& quad, QuadDraw& d);
  // The quad's corners on the output.
  void placeCorners(const Quad& quad, QuadDraw& d) const;
  // True, counted as skipped, when the quad repeats one drawn just before that nothing since
  // covers; otherwise it is noted for the quads after it.
  bool repeatsEarlierQuad(const Quad& quad, const QuadDraw& d);
  // Whether the quad goes in runs of cells or whole (a packed region uploaded whole again
  // for the latter; false when that fails), its sampling and texture coordinates.
  bool chooseCut(const Quad& quad, QuadDraw& d);
  void drawWhole(const Quad& quad, QuadDraw& d);
  void drawCellRuns(const Quad& quad, const QuadDraw& d);
  // The picture's white shape added over it (a struck fighter).
  void drawFlash(const Quad& quad, const QuadDraw& d);

  SDL_Renderer* target_;
  Size design_;
  bool presents_ = true;
  bool skipsUnchanged_ = false;
  bool shownValid_ = false;  // the target shows the frame noted by noteShown()
  bool software_ = false;    // SDL's software renderer, which needs its own path (see .cpp)
  bool openGl_ = false;      // SDL's desktop OpenGL renderer (see submit)
  bool premultiplied_ = false;
  bool bgra_ = false;
  DrawShortcuts shortcuts_;
  std::unique_ptr<Frame> frame_;
  std::unique_ptr<Uploads> uploads_;
  Stats stats_;
};

}  // namespace mb
