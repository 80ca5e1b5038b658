#include "engine/render/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_image.h>

#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/PictureFit.h"
#include "engine/core/Ref.h"
#include "engine/sprite/Texture.h"

namespace mb {

Color FramePixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const std::uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// --- uploads ------------------------------------------------------------------------------

// What a texture's renderer slot points at. The slot outlives the renderer when the texture
// does (the picture cache keeps textures to the end): the renderer then only forgets its
// owner, and the texture's release hook frees the slot.
struct SdlRenderer::Uploads {
  struct Slot {
    SDL_Texture* texture;  // null: nothing to upload (no pixels) or the upload failed
    Uploads* owner;
    bool opaque;  // every pixel fully opaque: drawn without blending, which costs less
    SDL_Texture* silhouette = nullptr;  // white with the picture's alpha, made at its first flash
  };

  SDL_Renderer* target;
  std::unordered_set<Slot*> slots;
  long uploads = 0;

  explicit Uploads(SDL_Renderer* t) : target(t) {}
  ~Uploads() {
    for (Slot* slot : slots) {
      if (slot->texture) SDL_DestroyTexture(slot->texture);
      if (slot->silhouette) SDL_DestroyTexture(slot->silhouette);
      slot->texture = nullptr;
      slot->silhouette = nullptr;
      slot->owner = nullptr;
    }
  }

  static void releaseSlot(void* handle) {
    auto* slot = static_cast<Slot*>(handle);
    if (slot->owner) {
      slot->owner->slots.erase(slot);
      if (slot->texture) SDL_DestroyTexture(slot->texture);
      if (slot->silhouette) SDL_DestroyTexture(slot->silhouette);
    }
    delete slot;
  }

  Slot* slotFor(const Texture& picture) {
    auto* slot = static_cast<Slot*>(picture.rendererHandle());
    if (slot && slot->owner == this) return slot;
    SDL_Texture* uploaded = nullptr;
    bool opaque = true;
    if (picture.hasPixels()) {
      uploaded = SDL_CreateTexture(target, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                   picture.width(), picture.height());
      if (uploaded) {
        SDL_UpdateTexture(uploaded, nullptr, picture.pixels().data(), picture.width() * 4);
        SDL_SetTextureScaleMode(uploaded, SDL_ScaleModeLinear);
        const auto& px = picture.pixels();
        for (size_t i = 3; i < px.size() && opaque; i += 4) opaque = px[i] == 255;
        ++uploads;
      } else {
        log("render: cannot upload %s (%dx%d): %s", picture.path().c_str(), picture.width(),
            picture.height(), SDL_GetError());
      }
    }
    auto* fresh = new Slot{uploaded, this, opaque && uploaded, nullptr};
    slots.insert(fresh);
    // The slot is a cache of how the picture is drawn, not part of what it shows, so a
    // texture handed over as const may still carry it.
    const_cast<Texture&>(picture).setRendererHandle(fresh, &Uploads::releaseSlot);
    return fresh;
  }

  // The picture's shape in white: drawn additively with a colour, it lights the picture up
  // evenly whatever its own colours are.
  SDL_Texture* silhouetteFor(const Texture& picture, Slot& slot) {
    if (slot.silhouette || !slot.texture) return slot.silhouette;
    std::vector<std::uint8_t> white = picture.pixels();
    for (size_t i = 0; i + 3 < white.size(); i += 4) white[i] = white[i + 1] = white[i + 2] = 255;
    slot.silhouette = SDL_CreateTexture(target, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                        picture.width(), picture.height());
    if (slot.silhouette) {
      SDL_UpdateTexture(slot.silhouette, nullptr, white.data(), picture.width() * 4);
      SDL_SetTextureScaleMode(slot.silhouette, SDL_ScaleModeLinear);
      ++uploads;
    }
    return slot.silhouette;
  }
};

// --- the frame ----------------------------------------------------------------------------

namespace {
struct Batch {
  RefPtr<Texture> picture;  // kept alive until the next frame, so the frame can be redrawn
  SDL_Texture* texture;
  SDL_BlendMode blend;
  int firstIndex;
  int indexCount;
};
}  // namespace

struct SdlRenderer::Frame {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  std::vector<Batch> batches;
  float scaleX = 1, scaleY = 1;
  Vec2 offset;  // the picture's top-left corner on the output (the bars' width or height)
  int quads = 0;
  void clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
    quads = 0;
  }
};

SdlRenderer::SdlRenderer(SDL_Renderer* target, Size design)
    : target_(target), design_(design), frame_(std::make_unique<Frame>()),
      uploads_(std::make_unique<Uploads>(target)) {
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
  // The batches hold textures; dropping them may run release hooks that reach uploads_.
  frame_->clear();
}

void SdlRenderer::beginFrame() {
  frame_->clear();
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(target_, &w, &h) != 0 || w <= 0 || h <= 0) {
    w = static_cast<int>(design_.width);
    h = static_cast<int>(design_.height);
  }
  // The picture keeps its shape: bars fill what is left of a window of another shape.
  PictureFit fit = fitPicture(design_, {static_cast<float>(w), static_cast<float>(h)});
  frame_->scaleX = frame_->scaleY = fit.scale;
  frame_->offset = {std::round(fit.offset.x), std::round(fit.offset.y)};
}

namespace {

// An upright quad (the map layers, the screens' pictures) that reaches past the output is cut
// to it, its texture coordinates cut with it: SDL's software renderer can read outside a
// texture while it clips such triangles itself, and nothing off screen needs drawing.
// Returns false when nothing of the quad is on the output. Turned quads are left whole.
bool clipToOutput(SDL_Vertex (&v)[4], float width, float height) {
  constexpr float kEps = 0.01f;
  const bool upright =
      (std::fabs(v[0].position.y - v[1].position.y) < kEps && std::fabs(v[1].position.x - v[2].position.x) < kEps &&
       std::fabs(v[2].position.y - v[3].position.y) < kEps && std::fabs(v[3].position.x - v[0].position.x) < kEps);
  if (!upright) return true;
  const float x0 = v[0].position.x, x1 = v[1].position.x, y0 = v[0].position.y, y1 = v[2].position.y;
  const float left = std::min(x0, x1), right = std::max(x0, x1);
  const float top = std::min(y0, y1), bottom = std::max(y0, y1);
  if (right <= 0 || left >= width || bottom <= 0 || top >= height) return false;
  if (left >= 0 && right <= width && top >= 0 && bottom <= height) return true;
  if (std::fabs(x1 - x0) < kEps || std::fabs(y1 - y0) < kEps) return true;
  const SDL_FPoint uv[4] = {v[0].tex_coord, v[1].tex_coord, v[2].tex_coord, v[3].tex_coord};
  for (SDL_Vertex& corner : v) {
    const float x = std::clamp(corner.position.x, 0.0f, width);
    const float y = std::clamp(corner.position.y, 0.0f, height);
    // Where the cut corner lies in the quad, 0..1 from corner 0 toward corners 1 and 3.
    const float s = (x - x0) / (x1 - x0), t = (y - y0) / (y1 - y0);
    corner.position = {x, y};
    corner.tex_coord.x = (1 - s) * (1 - t) * uv[0].x + s * (1 - t) * uv[1].x + s * t * uv[2].x + (1 - s) * t * uv[3].x;
    corner.tex_coord.y = (1 - s) * (1 - t) * uv[0].y + s * (1 - t) * uv[1].y + s * t * uv[2].y + (1 - s) * t * uv[3].y;
  }
  return true;
}

}  // namespace

void SdlRenderer::drawQuad(const Quad& quad) {
  if (quad.color.a == 0 && !quad.additive) return;
  Uploads::Slot* slot = quad.texture ? uploads_->slotFor(*quad.texture) : nullptr;
  SDL_Texture* texture = slot ? slot->texture : nullptr;
  SDL_BlendMode blend = quad.additive                            ? SDL_BLENDMODE_ADD
                        : (slot && slot->opaque && quad.color.a == 255) ? SDL_BLENDMODE_NONE
                                                                         : SDL_BLENDMODE_BLEND;
  const SDL_Color color = {quad.color.r, quad.color.g, quad.color.b, quad.color.a};
  if (!pushQuad(quad, texture, blend, color)) return;
  ++frame_->quads;
  if (quad.flash.a == 0) return;
  // The flash: the same corners again, the picture's white shape added on top.
  SDL_Texture* shape = slot ? uploads_->silhouetteFor(*quad.texture, *slot) : nullptr;
  if (quad.texture && !shape) return;
  const SDL_Color lit = {quad.flash.r, quad.flash.g, quad.flash.b,
                         static_cast<std::uint8_t>(quad.flash.a * quad.color.a / 255)};
  pushQuad(quad, shape, SDL_BLENDMODE_ADD, lit);
}

bool SdlRenderer::pushQuad(const Quad& quad, SDL_Texture* texture, int blendMode, SDL_Color color) {
  Frame& f = *frame_;
  const auto blend = static_cast<SDL_BlendMode>(blendMode);
  if (f.batches.empty() || f.batches.back().texture != texture || f.batches.back().blend != blend) {
    f.batches.push_back({RefPtr<Texture>(const_cast<Texture*>(quad.texture)), texture, blend,
                         static_cast<int>(f.indices.size()), 0});
  }
  // Texture coordinates of the source rectangle's bottom-left, bottom-right, top-right and
  // top-left corners (texture rows run top first).
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (texture) {
    float tw = quad.texture->size().width, th = quad.texture->size().height;
    u0 = quad.source.minX() / tw;
    u1 = quad.source.maxX() / tw;
    v0 = quad.source.minY() / th;
    v1 = quad.source.maxY() / th;
  }
  const SDL_FPoint uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
  SDL_Vertex corner[4];
  for (int i = 0; i < 4; ++i) {
    corner[i].position.x = quad.corners[i].x * f.scaleX;
    corner[i].position.y = (design_.height - quad.corners[i].y) * f.scaleY;
    corner[i].color = color;
    corner[i].tex_coord = uv[i];
  }
  if (!clipToOutput(corner, design_.width * f.scaleX, design_.height * f.scaleY)) return false;
  for (SDL_Vertex& v : corner) {
    v.position.x += f.offset.x;
    v.position.y += f.offset.y;
  }
  const int base = static_cast<int>(f.vertices.size());
  for (const SDL_Vertex& v : corner) f.vertices.push_back(v);
  for (int i : {0, 1, 2, 0, 2, 3}) f.indices.push_back(base + i);
  f.batches.back().indexCount += 6;
  return true;
}

namespace {

// SDL's software renderer can read outside a large texture when it draws textured triangles,
// and crash; quads are therefore drawn here with SDL's copy call, which cuts, turns and flips
// a rectangle of the texture soundly. Every quad the node tree makes is a rectangle, turned,
// scaled or mirrored; only a frame stored turned in its sheet still goes as triangles.
void submitSoftware(SDL_Renderer* target, const std::vector<SDL_Vertex>& vertices,
                    const std::vector<int>& indices, const Batch& b) {
  int tw = 0, th = 0;
  if (b.texture) SDL_QueryTexture(b.texture, nullptr, nullptr, &tw, &th);
  for (int q = 0; q < b.indexCount; q += 6) {
    const SDL_Vertex* v = &vertices[static_cast<size_t>(indices[static_cast<size_t>(b.firstIndex + q)])];
    // Corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left of the picture.
    const SDL_FPoint e1{v[1].position.x - v[0].position.x, v[1].position.y - v[0].position.y};
    const SDL_FPoint down{v[0].position.x - v[3].position.x, v[0].position.y - v[3].position.y};
    const float w = std::hypot(e1.x, e1.y), h = std::hypot(down.x, down.y);
    if (w < 0.01f || h < 0.01f) continue;
    const SDL_Color c = v[0].color;
    const float angle = std::atan2(e1.y, e1.x);
    const SDL_FPoint centre{(v[0].position.x + v[2].position.x) / 2, (v[0].position.y + v[2].position.y) / 2};
    const SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    if (!b.texture) {
      if (std::fabs(e1.y) > 0.01f) {  // a turned plain quad: triangles are safe without a texture
        SDL_RenderGeometry(target, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data() + b.firstIndex + q, 6);
        continue;
      }
      SDL_SetRenderDrawColor(target, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(target, &dst);
      continue;
    }
    if (std::fabs(v[0].tex_coord.x - v[1].tex_coord.x) < 1e-7f) {  // stored turned in its sheet
      SDL_RenderGeometry(target, b.texture, vertices.data(), static_cast<int>(vertices.size()),
                         indices.data() + b.firstIndex + q, 6);
      continue;
    }
    // The copy's own down direction once turned by `angle`; a picture whose down points the
    // other way is mirrored top to bottom.
    const SDL_FPoint copyDown{-std::sin(angle), std::cos(angle)};
    bool flipV = down.x * copyDown.x + down.y * copyDown.y < 0;
    bool flipH = v[1].tex_coord.x < v[0].tex_coord.x;
    if (v[0].tex_coord.y < v[3].tex_coord.y) flipV = !flipV;
    const float u0 = std::min(v[0].tex_coord.x, v[1].tex_coord.x) * static_cast<float>(tw);
    const float u1 = std::max(v[0].tex_coord.x, v[1].tex_coord.x) * static_cast<float>(tw);
    const float t0 = std::min(v[0].tex_coord.y, v[3].tex_coord.y) * static_cast<float>(th);
    const float t1 = std::max(v[0].tex_coord.y, v[3].tex_coord.y) * static_cast<float>(th);
    SDL_Rect src{std::clamp(static_cast<int>(std::lround(u0)), 0, tw - 1),
                 std::clamp(static_cast<int>(std::lround(t0)), 0, th - 1), 0, 0};
    src.w = std::clamp(static_cast<int>(std::lround(u1)) - src.x, 1, tw - src.x);
    src.h = std::clamp(static_cast<int>(std::lround(t1)) - src.y, 1, th - src.y);
    int flip = SDL_FLIP_NONE;
    if (flipH) flip |= SDL_FLIP_HORIZONTAL;
    if (flipV) flip |= SDL_FLIP_VERTICAL;
    SDL_SetTextureColorMod(b.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(b.texture, c.a);
    SDL_RenderCopyExF(target, b.texture, &src, &dst, angle * 180.0 / 3.14159265358979323846, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
  }
  if (b.texture) {
    SDL_SetTextureColorMod(b.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(b.texture, 255);
  }
}

}  // namespace

void SdlRenderer::submit() {
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);
  SDL_RenderClear(target_);
  const Frame& f = *frame_;
  for (const Batch& b : f.batches) {
    if (b.texture) SDL_SetTextureBlendMode(b.texture, b.blend);
    else SDL_SetRenderDrawBlendMode(target_, b.blend);
    if (software_) {
      submitSoftware(target_, f.vertices, f.indices, b);
      continue;
    }
    SDL_RenderGeometry(target_, b.texture, f.vertices.data(), static_cast<int>(f.vertices.size()),
                       f.indices.data() + b.firstIndex, b.indexCount);
  }
}

void SdlRenderer::endFrame() {
  submit();
  stats_.quads = frame_->quads;
  stats_.batches = static_cast<int>(frame_->batches.size());
  stats_.uploads = uploads_->uploads;
  if (presents_) SDL_RenderPresent(target_);
}

bool SdlRenderer::readLastFrame(FramePixels& out) {
  submit();
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(target_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  out.width = w;
  out.height = h;
  out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  if (SDL_RenderReadPixels(target_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) != 0) {
    log("render: cannot read the frame back: %s", SDL_GetError());
    return false;
  }
  // A window's back buffer may carry any alpha; a screenshot is opaque.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
  FramePixels pixels;
  if (!readLastFrame(pixels)) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.rgba.data(), pixels.width, pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) log("screenshot: cannot write %s: %s", path.c_str(), IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace mb
