#include "engine/render/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <unordered_set>

#include "engine/core/Log.h"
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
  };

  SDL_Renderer* target;
  std::unordered_set<Slot*> slots;
  long uploads = 0;

  explicit Uploads(SDL_Renderer* t) : target(t) {}
  ~Uploads() {
    for (Slot* slot : slots) {
      if (slot->texture) SDL_DestroyTexture(slot->texture);
      slot->texture = nullptr;
      slot->owner = nullptr;
    }
  }

  static void releaseSlot(void* handle) {
    auto* slot = static_cast<Slot*>(handle);
    if (slot->owner) {
      slot->owner->slots.erase(slot);
      if (slot->texture) SDL_DestroyTexture(slot->texture);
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
    auto* fresh = new Slot{uploaded, this, opaque && uploaded};
    slots.insert(fresh);
    // The slot is a cache of how the picture is drawn, not part of what it shows, so a
    // texture handed over as const may still carry it.
    const_cast<Texture&>(picture).setRendererHandle(fresh, &Uploads::releaseSlot);
    return fresh;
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
      uploads_(std::make_unique<Uploads>(target)) {}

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
  frame_->scaleX = static_cast<float>(w) / design_.width;
  frame_->scaleY = static_cast<float>(h) / design_.height;
}

void SdlRenderer::drawQuad(const Quad& quad) {
  if (quad.color.a == 0 && !quad.additive) return;
  Frame& f = *frame_;
  Uploads::Slot* slot = quad.texture ? uploads_->slotFor(*quad.texture) : nullptr;
  SDL_Texture* texture = slot ? slot->texture : nullptr;
  SDL_BlendMode blend = quad.additive                            ? SDL_BLENDMODE_ADD
                        : (slot && slot->opaque && quad.color.a == 255) ? SDL_BLENDMODE_NONE
                                                                         : SDL_BLENDMODE_BLEND;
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
  const SDL_Color color = {quad.color.r, quad.color.g, quad.color.b, quad.color.a};
  const int base = static_cast<int>(f.vertices.size());
  for (int i = 0; i < 4; ++i) {
    SDL_Vertex v;
    v.position.x = quad.corners[i].x * f.scaleX;
    v.position.y = (design_.height - quad.corners[i].y) * f.scaleY;
    v.color = color;
    v.tex_coord = uv[i];
    f.vertices.push_back(v);
  }
  for (int i : {0, 1, 2, 0, 2, 3}) f.indices.push_back(base + i);
  f.batches.back().indexCount += 6;
  ++f.quads;
}

void SdlRenderer::submit() {
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);
  SDL_RenderClear(target_);
  const Frame& f = *frame_;
  for (const Batch& b : f.batches) {
    if (b.texture) SDL_SetTextureBlendMode(b.texture, b.blend);
    else SDL_SetRenderDrawBlendMode(target_, b.blend);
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
