// A bare SDL2 program that fills a window with a given mix of pixels, as plainly as SDL can:
// the yardstick the windowed game's frame is compared with (bench_window.sh). Each frame
// clears, draws OPAQUE screens of pixels without blending and BLENDED screens with it, cut
// into PIECES rectangles sent in BATCHES draw calls that alternate between two textures,
// then presents, paced to 60 frames a second as the game is. The pieces are sampled 1:1 at
// whole pixels, as most of a battle's are.
//
// usage: plain_fill FRAMES OPAQUE BLENDED BATCHES PIECES [linear] [tint] [premultiplied] [small]
//   linear         sample linearly instead of nearest
//   tint           vertex colours that modulate (a grey tint, alpha 230) instead of white
//   premultiplied  blend with premultiplied alpha (one, one minus source alpha)
//   small          textures of 16 x 16 instead of 1024 x 1024: with a small mix, the least
//                  memory a window drawn by this renderer and driver takes
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kTextureSize = 1024;

struct Mix {
  long frames = 0;
  double opaque = 0, blended = 0;  // screens of pixels
  int batches = 2, pieces = 2;
  bool linear = false, tint = false, premultiplied = false, small = false;
};

constexpr int kSmallTextureSize = 16;

// A picture of `shade`, opaque or with alpha rising across it (128 to 255).
// A picture of `size` x `size` pixels.
SDL_Texture* makeTexture(SDL_Renderer* target, int shade, bool opaque, int size) {
  std::vector<Uint8> px(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Uint8* p = &px[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = static_cast<Uint8>(shade + x % 7);
      p[1] = static_cast<Uint8>((x + y) % 251);
      p[2] = static_cast<Uint8>(shade);
      p[3] = opaque ? 255 : static_cast<Uint8>(128 + (x * 127) / size);
    }
  SDL_Texture* t =
      SDL_CreateTexture(target, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, size, size);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, px.data(), size * 4);
  return t;
}

struct Batch {
  int texture;  // 0 or 1
  bool blended;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

// Lays `area` pixels out as `count` rectangles on the grid of 32-pixel rows, in reading order,
// wrapping to the top of the window when it is full, and deals them out to `batches`.
void layOut(double area, int count, std::vector<Batch*>& batches, SDL_Color colour) {
  if (count <= 0 || area <= 0 || batches.empty()) return;
  const double each = area / count;
  int x = 0, y = 0;
  for (int i = 0; i < count; ++i) {
    int h = 32, w = static_cast<int>(std::lround(each / h));
    if (w > kWidth) {
      w = kWidth;
      h = std::max(4, static_cast<int>(std::lround(each / kWidth / 4)) * 4);
    }
    w = std::max(1, w);
    if (x + w > kWidth) {
      x = 0;
      y += 32;
    }
    if (y + h > kHeight) y = 0;
    Batch& b = *batches[static_cast<size_t>(i) * batches.size() / static_cast<size_t>(count)];
    const float u0 = static_cast<float>(x) / kTextureSize,
                v0 = static_cast<float>(y) / kTextureSize;
    const float u1 = static_cast<float>(x + w) / kTextureSize;
    const float v1 = static_cast<float>(y + h) / kTextureSize;
    const int first = static_cast<int>(b.vertices.size());
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    b.vertices.push_back({{fx, fy}, colour, {u0, v0}});
    b.vertices.push_back({{fx + fw, fy}, colour, {u1, v0}});
    b.vertices.push_back({{fx + fw, fy + fh}, colour, {u1, v1}});
    b.vertices.push_back({{fx, fy + fh}, colour, {u0, v1}});
    for (int k : {0, 1, 2, 0, 2, 3}) b.indices.push_back(first + k);
    x += w;
    if (x >= kWidth) {
      x = 0;
      y += h;
    }
  }
}

// The opaque pixels first, in their share of the batches, then the blended ones; the batches
// alternate textures, so no two in a row could be one.
std::vector<Batch> buildFrame(const Mix& mix) {
  const double total = mix.opaque + mix.blended;
  const int batches = std::max(mix.batches, (mix.opaque > 0) + (mix.blended > 0));
  int opaqueBatches = total > 0 ? static_cast<int>(std::lround(batches * mix.opaque / total)) : 0;
  if (mix.opaque > 0) opaqueBatches = std::clamp(opaqueBatches, 1, batches - (mix.blended > 0));
  int opaquePieces = total > 0 ? static_cast<int>(std::lround(mix.pieces * mix.opaque / total)) : 0;
  opaquePieces = std::max(opaquePieces, opaqueBatches);
  const int blendedPieces = std::max(mix.pieces - opaquePieces, batches - opaqueBatches);
  std::vector<Batch> frame(static_cast<size_t>(batches));
  std::vector<Batch*> opaque, blended;
  for (int i = 0; i < batches; ++i) {
    frame[static_cast<size_t>(i)].texture = i % 2;
    frame[static_cast<size_t>(i)].blended = i >= opaqueBatches;
    (i < opaqueBatches ? opaque : blended).push_back(&frame[static_cast<size_t>(i)]);
  }
  const SDL_Color white{255, 255, 255, 255};
  const SDL_Color colour = mix.tint ? SDL_Color{230, 220, 210, 230} : white;
  layOut(mix.opaque * kWidth * kHeight, opaquePieces, opaque,
         mix.tint ? SDL_Color{230, 220, 210, 255} : white);
  layOut(mix.blended * kWidth * kHeight, blendedPieces, blended, colour);
  return frame;
}

bool parse(int argc, char** argv, Mix& mix) {
  if (argc < 6) return false;
  mix.frames = std::atol(argv[1]);
  mix.opaque = std::atof(argv[2]);
  mix.blended = std::atof(argv[3]);
  mix.batches = std::atoi(argv[4]);
  mix.pieces = std::atoi(argv[5]);
  for (int i = 6; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "linear")
      mix.linear = true;
    else if (a == "tint")
      mix.tint = true;
    else if (a == "premultiplied")
      mix.premultiplied = true;
    else if (a == "small")
      mix.small = true;
    else
      return false;
  }
  return mix.frames > 0 && mix.opaque >= 0 && mix.blended >= 0 && mix.batches > 0 && mix.pieces > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Mix mix;
  if (!parse(argc, argv, mix)) {
    std::fprintf(
        stderr,
        "usage: plain_fill FRAMES OPAQUE BLENDED BATCHES PIECES [linear] [tint] "
        "[premultiplied] [small]\n  (FRAMES, BATCHES and PIECES above 0; screens of pixels "
        "OPAQUE and BLENDED 0 or more)\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "plain_fill: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  // As the game's window: a colour buffer only, SDL's batching, the accelerated renderer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Window* window = SDL_CreateWindow("plain fill", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
  SDL_Renderer* target =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
             : nullptr;
  if (!target) {
    std::fprintf(stderr, "plain_fill: cannot open a window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  const int size = mix.small ? kSmallTextureSize : kTextureSize;
  SDL_Texture* textures[2] = {makeTexture(target, 40, true, size),
                              makeTexture(target, 160, false, size)};
  if (!textures[0] || !textures[1]) {
    std::fprintf(stderr, "plain_fill: cannot make its textures: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  for (SDL_Texture* t : textures)
    SDL_SetTextureScaleMode(t, mix.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  const std::vector<Batch> frame = buildFrame(mix);

  using Clock = std::chrono::steady_clock;
  const auto tick = std::chrono::microseconds(16667);
  auto next = Clock::now();
  bool quit = false;
  for (long n = 0; n < mix.frames && !quit; ++n) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) quit = true;
    std::this_thread::sleep_until(next);
    next = std::max(next + tick, Clock::now() - tick);
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
    SDL_RenderClear(target);
    for (const Batch& b : frame) {
      SDL_Texture* t = textures[b.texture];
      SDL_SetTextureBlendMode(t, !b.blended          ? SDL_BLENDMODE_NONE
                                 : mix.premultiplied ? premultiplied
                                                     : SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(target, t, b.vertices.data(), static_cast<int>(b.vertices.size()),
                         b.indices.data(), static_cast<int>(b.indices.size()));
    }
    SDL_RenderPresent(target);
  }
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(target);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
