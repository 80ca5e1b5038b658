// A bare SDL2 program that fills a window with a given mix of pixels, as plainly as SDL can:
// the yardstick the windowed game's frame is compared with (bench_window.sh). Each frame
// clears, draws OPAQUE screens of pixels without blending and BLENDED screens with it, cut
// into PIECES rectangles sent in BATCHES draw calls that alternate between two textures,
// then presents, paced to 60 frames a second as the game is. The pieces are sampled 1:1 at
// whole pixels, as most of a battle's are; of the blended screens, `linear=S` are drawn
// from two more textures sampled linearly, and `plain=S` in plain colour with no texture, as
// the battle's own counts say. Colours blend as SDL's own blend mode does (straight alpha).
//
// usage: plain_fill FRAMES OPAQUE BLENDED BATCHES PIECES [linear=S] [plain=S] [linear] [tint]
//                   [premultiplied] [small]
//   linear=S       S screens of the blended ones sampled linearly
//   plain=S        S screens of the blended ones in plain colour
//   linear         sample every textured piece linearly instead of nearest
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
  double opaque = 0, blended = 0;              // screens of pixels
  double linearBlended = 0, plainBlended = 0;  // of the blended ones
  int batches = 2, pieces = 2;
  bool linear = false, tint = false, premultiplied = false, small = false;
};

constexpr int kSmallTextureSize = 16;
// The textures: two sampled nearest, two more sampled linearly; a plain piece has none.
constexpr int kNoTexture = -1;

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
  int texture;  // 0 or 1 nearest, 2 or 3 linear, kNoTexture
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

// One kind of pixels of the frame: its screens, and the textures its batches alternate.
struct Share {
  double screens;
  bool blended;
  int firstTexture;  // its batches alternate this one and the next; kNoTexture for plain
  int batches = 0, pieces = 0;
};

// Deals `total` out to the shares by their screens, each share of any pixels at least one.
template <typename Field>
void dealOut(std::vector<Share>& shares, int total, Field field) {
  double all = 0;
  for (const Share& s : shares) all += s.screens;
  int left = total;
  for (Share& s : shares) {
    s.*field = std::max(1, static_cast<int>(std::floor(total * s.screens / all)));
    left -= s.*field;
  }
  for (size_t i = 0; left > 0; i = (i + 1) % shares.size(), --left) ++(shares[i].*field);
}

// The opaque pixels first, then the blended ones (nearest, linear, plain), each in its share
// of the batches and pieces; the batches alternate textures, so no two in a row could be one.
std::vector<Batch> buildFrame(const Mix& mix) {
  const double linear = std::min(mix.linearBlended, mix.blended);
  const double plain = std::min(mix.plainBlended, mix.blended - linear);
  const double nearest = mix.blended - linear - plain;
  std::vector<Share> shares;
  const int textured = mix.linear ? 2 : 0;
  for (const Share& s : {Share{mix.opaque, false, textured}, Share{nearest, true, textured},
                         Share{linear, true, 2}, Share{plain, true, kNoTexture}})
    if (s.screens > 0) shares.push_back(s);
  std::vector<Batch> frame;
  if (shares.empty()) return frame;
  dealOut(shares, std::max(mix.batches, static_cast<int>(shares.size())), &Share::batches);
  dealOut(shares, std::max(mix.pieces, mix.batches), &Share::pieces);
  const SDL_Color white{255, 255, 255, 255};
  for (const Share& s : shares) {
    const size_t first = frame.size();
    for (int i = 0; i < s.batches; ++i)
      frame.push_back(
          {s.firstTexture == kNoTexture ? kNoTexture : s.firstTexture + i % 2, s.blended, {}, {}});
    std::vector<Batch*> own;
    for (size_t i = first; i < frame.size(); ++i) own.push_back(&frame[i]);
    SDL_Color colour = mix.tint ? SDL_Color{230, 220, 210, 230} : white;
    if (!s.blended) colour.a = 255;
    // A plain piece: a colour of its own, see-through as the blended textures are on average.
    if (s.firstTexture == kNoTexture) colour = {30, 30, 40, 192};
    layOut(s.screens * kWidth * kHeight, std::max(s.pieces, s.batches), own, colour);
  }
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
    else if (a.rfind("linear=", 0) == 0)
      mix.linearBlended = std::atof(a.c_str() + 7);
    else if (a.rfind("plain=", 0) == 0)
      mix.plainBlended = std::atof(a.c_str() + 6);
    else
      return false;
  }
  return mix.frames > 0 && mix.opaque >= 0 && mix.blended >= 0 && mix.batches > 0 && mix.pieces > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Mix mix;
  if (!parse(argc, argv, mix)) {
    std::fprintf(stderr,
                 "usage: plain_fill FRAMES OPAQUE BLENDED BATCHES PIECES [linear=S] [plain=S] "
                 "[linear] [tint] [premultiplied] [small]\n  (FRAMES, BATCHES and PIECES above 0; "
                 "screens of pixels "
                 "OPAQUE and BLENDED 0 or more)\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "plain_fill: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  // As the game's window: a colour buffer only, SDL's batching, GL's fixed-function pipeline,
  // the accelerated renderer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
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
  const std::vector<Batch> frame = buildFrame(mix);
  // Only the textures the frame draws from are made: the program's memory is the driver's.
  SDL_Texture* textures[4] = {};
  bool made = true;
  for (const Batch& b : frame)
    if (b.texture != kNoTexture && !textures[b.texture]) {
      textures[b.texture] = makeTexture(target, b.texture % 2 ? 160 : 40, b.texture % 2 == 0, size);
      made = made && textures[b.texture];
    }
  if (!made) {
    std::fprintf(stderr, "plain_fill: cannot make its textures: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  for (int i = 0; i < 4; ++i)
    if (textures[i])
      SDL_SetTextureScaleMode(textures[i], i >= 2 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);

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
      SDL_Texture* t = b.texture == kNoTexture ? nullptr : textures[b.texture];
      const SDL_BlendMode blend = !b.blended          ? SDL_BLENDMODE_NONE
                                  : mix.premultiplied ? premultiplied
                                                      : SDL_BLENDMODE_BLEND;
      if (t)
        SDL_SetTextureBlendMode(t, blend);
      else
        SDL_SetRenderDrawBlendMode(target, blend);
      SDL_RenderGeometry(target, t, b.vertices.data(), static_cast<int>(b.vertices.size()),
                         b.indices.data(), static_cast<int>(b.indices.size()));
    }
    SDL_RenderPresent(target);
  }
  for (SDL_Texture* t : textures)
    if (t) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(target);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
