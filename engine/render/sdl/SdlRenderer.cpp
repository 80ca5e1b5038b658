#include "engine/render/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <SDL.h>

#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/PictureFit.h"
#include "engine/core/Ref.h"
#include "engine/platform/OutputFile.h"
#include "engine/render/TextureImage.h"
#include "engine/render/sdl/CellRuns.h"
#include "engine/render/sdl/CoverMask.h"
#include "engine/render/sdl/HiddenPieces.h"
#include "engine/render/sdl/PictureCells.h"
#include "engine/render/sdl/PngBytes.h"

namespace mb {

Color FramePixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const std::uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// --- uploads ------------------------------------------------------------------------------

namespace {

// Pictures of more decoded bytes than this are uploaded in regions (see Slot).
constexpr size_t kRegionalBytes = size_t{32} << 20;

// The regions of one picture a screen's first frame draws that are no larger than this on
// either side go onto one page (see Uploads::pageRegions), at most kPageWidth texels wide.
constexpr int kPagedRegionSide = 256;
constexpr int kPageWidth = 512;

// A texture several regions of one picture share, freed with the last of them.
struct RegionPage {
  SDL_Texture* texture = nullptr;
  long bytes = 0;
  int regions = 0;  // on it now
  ~RegionPage() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

// A channel times an alpha, both 0..255, rounded to the nearest.
std::uint8_t timesAlpha(int channel, int alpha) {
  return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

// Blending of premultiplied colours: the source as it is over the destination let through by
// the source's alpha; added, the source as it is. Alpha as SDL's own blend and add keep it.
SDL_BlendMode premultipliedBlend() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}
SDL_BlendMode premultipliedAdd() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

// Straight RGBA8 to premultiplied, in place: each colour times its own alpha.
void premultiply(std::vector<std::uint8_t>& rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const int a = rgba[i + 3];
    if (a == 255) continue;
    rgba[i] = timesAlpha(rgba[i], a);
    rgba[i + 1] = timesAlpha(rgba[i + 1], a);
    rgba[i + 2] = timesAlpha(rgba[i + 2], a);
  }
}

}  // namespace

// What a texture's renderer slot points at. The slot outlives the renderer when the texture
// does (the picture cache keeps textures to the end): the renderer then only forgets its
// owner, and the texture's release hook frees the slot.
struct SdlRenderer::Uploads {
  struct Slot {
    SDL_Texture* texture = nullptr;  // null: nothing to upload (no pixels) or the upload failed
    Uploads* owner = nullptr;
    bool opaque = false;  // every pixel fully opaque: drawn without blending, which costs less
    SDL_Texture* silhouette = nullptr;  // white with the picture's alpha, made at its first flash
    long silhouetteDrawn = 0;           // the frame that last flashed it
    int cellsX = 0, cellsY = 0;
    std::vector<std::uint8_t> cells;  // CellKind of each cell, rows top first
    // A very large picture (the map sheet's five sets) is uploaded in regions, one for each
    // source rectangle drawn, so only what battles show takes room in the driver. `origin`
    // is a region's place in the picture; the parent slot's own texture stays null.
    bool regional = false;
    Rect origin{};
    std::vector<std::unique_ptr<Slot>> regions{};
    // A region mostly transparent (the map's front layers) is uploaded packed: only its runs
    // of non-empty cells, each with its texel of border. `shift` tells where each cell's
    // texels went; empty when the texture holds the region as it is. A packed region can be
    // drawn only in pieces of cells; any other draw of it uploads it whole again.
    std::vector<CellShift> shift{};
    int textureWidth = 0, textureHeight = 0;  // of its own texture, in texels
    // A small region drawn in the first frame of a screen is moved onto a page its picture's
    // other such regions share, so that they batch: `texture` is then the page's, `pageAt`
    // where the region's texels start on it, and its texture size the page's.
    std::shared_ptr<RegionPage> page{};
    Vec2 pageAt{};
    bool mayPage = false;                   // small, with picture texels all round (see regionFor)
    const TextureImage* picture = nullptr;  // a regional picture's own (it owns the slot)

    bool packed() const { return !shift.empty(); }
    const CellShift& shiftAt(int cx, int cy) const {
      return shift[static_cast<size_t>(cy) * cellsX + cx];
    }

    long driverBytes = 0;  // what its own textures hold in the driver, 4 bytes a texel
    long lastDrawn = 0;    // the renderer's frame that last drew it
    bool evicted = false;  // its texture left the driver while unused: upload it again

    // Takes the region off its page; the page goes with the last region on it (at the end
    // of the next frame, as the last frame may have drawn from it). Returns the bytes freed.
    long leavePage() {
      long freed = 0;
      if (--page->regions == 0) {
        freed = page->bytes;
        if (owner) owner->retiringPages.push_back(page);
      }
      page.reset();
      return freed;
    }

    // Frees its textures and its regions'; returns the bytes they held.
    long destroyTextures() {
      long freed = driverBytes;
      if (page) {
        texture = nullptr;
        freed += leavePage();
      }
      if (texture) SDL_DestroyTexture(texture);
      if (silhouette) SDL_DestroyTexture(silhouette);
      texture = silhouette = nullptr;
      driverBytes = 0;
      for (auto& region : regions) freed += region->destroyTextures();
      return freed;
    }

    // The kind shared by every cell the texel rectangle touches; mixed when they differ.
    CellKind kindOf(float x0, float y0, float x1, float y1) const {
      if (cells.empty()) return opaque ? kOpaqueCell : kMixedCell;
      const int cx0 = std::clamp(static_cast<int>(std::floor(x0)) / kCell, 0, cellsX - 1);
      const int cy0 = std::clamp(static_cast<int>(std::floor(y0)) / kCell, 0, cellsY - 1);
      const int cx1 = std::clamp((static_cast<int>(std::ceil(x1)) - 1) / kCell, 0, cellsX - 1);
      const int cy1 = std::clamp((static_cast<int>(std::ceil(y1)) - 1) / kCell, 0, cellsY - 1);
      const std::uint8_t first = cells[static_cast<size_t>(cy0) * cellsX + cx0];
      for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx)
          if (cells[static_cast<size_t>(cy) * cellsX + cx] != first) return kMixedCell;
      return static_cast<CellKind>(first);
    }
  };

  SDL_Renderer* target;
  // Textures hold their colours times their alpha (see SdlRenderer::premultiplied).
  bool premultiplied = false;
  // Textures go up blue first (see SdlRenderer::bgra).
  bool bgra = false;
  std::uint32_t format() const { return bgra ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32; }
  std::unordered_set<Slot*> slots;
  long uploads = 0;
  long driverBytes = 0;  // held in the driver by every slot's textures
  long mostHeld = 0;     // the most driverBytes reached in the frame being drawn
  long frame = 0;        // frames ended so far

  explicit Uploads(SDL_Renderer* t) : target(t) {}
  ~Uploads() {
    for (Slot* slot : slots) {
      slot->destroyTextures();
      slot->owner = nullptr;
    }
    destroyRetired(retired);
    destroyRetired(retiring);
    retiredPages.clear();
    retiringPages.clear();
  }

  // Textures of regions moved onto a page: the last frame's batches may still draw from
  // them (a screenshot draws it again), so they go at the end of the next frame.
  std::vector<SDL_Texture*> retiring, retired;
  std::vector<std::shared_ptr<RegionPage>> retiringPages, retiredPages;
  static void destroyRetired(std::vector<SDL_Texture*>& textures) {
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    textures.clear();
  }
  void rotateRetired() {
    destroyRetired(retired);
    retired.swap(retiring);
    retiredPages.clear();
    retiredPages.swap(retiringPages);
  }

  static void releaseSlot(void* handle) {
    auto* slot = static_cast<Slot*>(handle);
    if (slot->owner) {
      slot->owner->slots.erase(slot);
      slot->owner->driverBytes -= slot->destroyTextures();
    }
    delete slot;
  }

  // Puts w x h straight RGBA8 pixels into `texture` at (x, y), premultiplied and swapped to
  // the texture's order as the renderer uploads: a band of rows at a time, so that no second
  // copy of a whole picture is ever held. False when the driver refuses them.
  bool putPixels(SDL_Texture* texture, const std::uint8_t* rgba, int w, int h, int x = 0,
                 int y = 0) {
    if (!premultiplied && !bgra) {
      const SDL_Rect all{x, y, w, h};
      return SDL_UpdateTexture(texture, &all, rgba, w * 4) == 0;
    }
    constexpr int kBand = 64;
    std::vector<std::uint8_t> band;
    bool taken = true;
    for (int row = 0; row < h; row += kBand) {
      const int rows = std::min(kBand, h - row);
      const std::uint8_t* from = rgba + static_cast<size_t>(row) * w * 4;
      band.assign(from, from + static_cast<size_t>(rows) * w * 4);
      if (premultiplied) premultiply(band);
      if (bgra)
        for (size_t i = 0; i + 3 < band.size(); i += 4) std::swap(band[i], band[i + 2]);
      const SDL_Rect part{x, y + row, w, rows};
      taken = SDL_UpdateTexture(texture, &part, band.data(), w * 4) == 0 && taken;
    }
    return taken;
  }

  // Uploads `rgba` (w x h, rows of `pitch` pixels) into `slot` and classifies its cells;
  // false when the driver refuses it. A region (`mayPack`) mostly transparent goes up with
  // only its non-empty cells. `decoded`, when given, holds `rgba` and is the caller's to
  // lose: once its cells are packed it is freed before the driver's copy is made, so the
  // region decoded whole, its packed copy and the driver's never take room at once.
  bool upload(Slot& slot, const std::uint8_t* rgba, int w, int h, int pitch,
              const TextureImage& picture, bool mayPack = false,
              std::vector<std::uint8_t>* decoded = nullptr) {
    std::vector<std::uint8_t> packedRows;
    if (pitch != w) {
      packedRows.resize(static_cast<size_t>(w) * h * 4);
      for (int y = 0; y < h; ++y)
        std::copy_n(rgba + static_cast<size_t>(y) * pitch * 4, static_cast<size_t>(w) * 4,
                    packedRows.data() + static_cast<size_t>(y) * w * 4);
      rgba = packedRows.data();
    }
    bool opaque = true;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    for (size_t i = 3; i < bytes && opaque; i += 4) opaque = rgba[i] == 255;
    slot.opaque = opaque;
    slot.cellsX = (w + kCell - 1) / kCell;
    slot.cellsY = (h + kCell - 1) / kCell;
    slot.cells.clear();
    slot.shift.clear();
    if (slot.cellsX * slot.cellsY > 1)
      slot.cells = classifyCells(rgba, w, h, slot.cellsX, slot.cellsY);
    std::optional<PackedCells> packed;
    if (mayPack && !opaque && !slot.cells.empty())
      packed = packNonEmptyCells(rgba, w, h, slot.cellsX, slot.cellsY, slot.cells);
    const int tw = packed ? packed->width : w, th = packed ? packed->height : h;
    if (packed && decoded) std::vector<std::uint8_t>().swap(*decoded);
    slot.texture = SDL_CreateTexture(target, format(), SDL_TEXTUREACCESS_STATIC, tw, th);
    if (!slot.texture) {
      log("render: cannot upload %s (%dx%d): %s", picture.path().c_str(), tw, th, SDL_GetError());
      return false;
    }
    putPixels(slot.texture, packed ? packed->rgba.data() : rgba, tw, th);
    SDL_SetTextureScaleMode(slot.texture, SDL_ScaleModeLinear);
    if (packed) slot.shift = std::move(packed->shift);
    slot.textureWidth = tw;
    slot.textureHeight = th;
    ++uploads;
    slot.driverBytes += static_cast<long>(tw) * th * 4;
    driverBytes += static_cast<long>(tw) * th * 4;
    mostHeld = std::max(mostHeld, driverBytes);
    return true;
  }

  // Uploads a packed region whole, for a draw that is not cut into cells (turned, or with
  // the cells shortcut off). False when it cannot.
  bool unpack(const TextureImage& picture, Slot& region) {
    const Rect& o = region.origin;
    const int x = static_cast<int>(o.minX()), y = static_cast<int>(o.minY());
    const int w = static_cast<int>(o.size.width), h = static_cast<int>(o.size.height);
    const std::vector<std::uint8_t> px = picture.regionPixels(x, y, w, h);
    driverBytes -= region.destroyTextures();
    region.shift.clear();
    if (px.empty() || !upload(region, px.data(), w, h, w, picture)) return false;
    releaseAtFrameEnd(picture);
    return true;
  }

  Slot* slotFor(const TextureImage& picture) {
    auto* slot = static_cast<Slot*>(picture.rendererHandle());
    if (slot && slot->owner == this) {
      if (slot->evicted) uploadWhole(*slot, picture);
      slot->lastDrawn = frame;
      return slot;
    }
    auto* fresh = new Slot;
    fresh->owner = this;
    fresh->lastDrawn = frame;
    // A picture read in parts (the large sheets) is uploaded in regions too.
    fresh->regional = picture.readsInParts() ||
                      static_cast<size_t>(picture.width()) * picture.height() * 4 > kRegionalBytes;
    fresh->picture = &picture;
    if (!fresh->regional) uploadWhole(*fresh, picture);
    slots.insert(fresh);
    // The slot is a cache of how the picture is drawn, not part of what it shows, so a
    // texture handed over as const may still carry it.
    const_cast<TextureImage&>(picture).setRendererHandle(fresh, &Uploads::releaseSlot);
    return fresh;
  }

  void uploadWhole(Slot& slot, const TextureImage& picture) {
    slot.evicted = false;
    if (!picture.hasPixels()) return;
    makeRoom();
    const auto& px = picture.pixels();
    // The renderer has its own copy now; the decoded one is freed when it can be decoded
    // again from its file.
    if (!px.empty() &&
        upload(slot, px.data(), picture.width(), picture.height(), picture.width(), picture))
      const_cast<TextureImage&>(picture).releasePixels();
  }

  // Textures that no frame has drawn for a few seconds leave the driver, so the screens
  // before this one (the loading screen's pictures, the map sets of earlier battles, the
  // menus' frames) hold nothing there. One that comes back is uploaded again, decoded anew
  // from its file. An idle texture is in none of the last frame's batches, which a
  // screenshot draws again.
  // When the scene shown is replaced, what the first frame after it does not draw goes at
  // that frame's end: the old screen's pictures make no room for the new one's.
  static constexpr long kIdleFrames = 180;
  // A flash lasts a few frames: its silhouette (a whole copy of the sheet) goes after a
  // second without one, and is made again, decoding the sheet anew, at the next.
  static constexpr long kFlashIdleFrames = 60;
  long replacedAt = -1;   // the first frame after the scene was replaced, until swept
  long roomMadeFor = -1;  // the replacement the frame's first upload already made room for
  void endFrame() {
    rotateRetired();
    const long drawn = frame++;
    long stale = frame - kIdleFrames;  // a texture last drawn before this frame goes
    if (replacedAt >= 0 && drawn >= replacedAt) {
      stale = std::max(stale, replacedAt);
      replacedAt = -1;
      for (Slot* slot : slots)
        if (slot->regional) pageRegions(*slot, drawn);
    } else if (frame % 30 != 0) {
      return;
    }
    sweep(stale);
  }

  // The first picture uploaded after the scene shown was replaced waits for what this frame
  // has not drawn so far to leave the driver: the old screen's pictures make room for the new
  // one's instead of sharing the driver with them for a frame. A picture both screens show
  // that the frame draws after it goes up again, once.
  void makeRoom() {
    if (replacedAt < 0 || roomMadeFor == replacedAt) return;
    roomMadeFor = replacedAt;
    sweep(frame);
  }

  // Textures last drawn before the frame `stale` leave the driver; a silhouette goes after a
  // second without a flash.
  void sweep(long stale) {
    for (Slot* slot : slots) {
      std::erase_if(slot->regions, [&](const std::unique_ptr<Slot>& region) {
        if (region->lastDrawn >= stale) return false;
        driverBytes -= region->destroyTextures();
        return true;
      });
      if (!slot->regional && slot->texture && slot->lastDrawn < stale) {
        driverBytes -= slot->destroyTextures();
        slot->evicted = true;
      } else if (slot->silhouette && slot->silhouetteDrawn < frame - kFlashIdleFrames) {
        SDL_DestroyTexture(slot->silhouette);
        slot->silhouette = nullptr;
        const long bytes = static_cast<long>(slot->textureWidth) * slot->textureHeight * 4;
        slot->driverBytes -= bytes;
        driverBytes -= bytes;
      }
    }
  }

  // The region of a regional picture that holds `source` with a texel of border around it
  // (so linear filtering at its edge reads the picture's own neighbours), uploaded the first
  // time it is asked for (packed when `mayPack` and it is mostly empty). Null when the
  // picture has no pixels.
  Slot* regionFor(const TextureImage& picture, Slot& slot, const Rect& source, bool mayPack) {
    for (auto& region : slot.regions) {
      const Rect& o = region->origin;
      if (source.minX() >= o.minX() && source.minY() >= o.minY() && source.maxX() <= o.maxX() &&
          source.maxY() <= o.maxY()) {
        region->lastDrawn = frame;
        return region.get();
      }
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(source.minX())) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(source.minY())) - 1);
    const int x1 = std::min(picture.width(), static_cast<int>(std::ceil(source.maxX())) + 1);
    const int y1 = std::min(picture.height(), static_cast<int>(std::ceil(source.maxY())) + 1);
    if (x1 <= x0 || y1 <= y0) return nullptr;
    makeRoom();
    // A picture read in parts decodes only this region; others copy it out of their pixels.
    std::vector<std::uint8_t> px = picture.regionPixels(x0, y0, x1 - x0, y1 - y0);
    if (px.empty()) return nullptr;
    auto region = std::make_unique<Slot>();
    region->owner = this;
    region->lastDrawn = frame;
    region->origin = Rect(static_cast<float>(x0), static_cast<float>(y0),
                          static_cast<float>(x1 - x0), static_cast<float>(y1 - y0));
    if (!upload(*region, px.data(), x1 - x0, y1 - y0, x1 - x0, picture, mayPack, &px))
      return nullptr;
    // A small region with picture texels all round it (so that a page neighbour is never
    // sampled) may go onto a page at the end of a screen's first frame.
    const bool bordered = x0 == static_cast<int>(std::floor(source.minX())) - 1 &&
                          y0 == static_cast<int>(std::floor(source.minY())) - 1 &&
                          x1 == static_cast<int>(std::ceil(source.maxX())) + 1 &&
                          y1 == static_cast<int>(std::ceil(source.maxY())) + 1;
    region->mayPage =
        bordered && !region->packed() && x1 - x0 <= kPagedRegionSide && y1 - y0 <= kPagedRegionSide;
    // Decoded whole pixels (or what reading regions needs) go at the end of the frame, once
    // every region the frame needs is in.
    releaseAtFrameEnd(picture);
    slot.regions.push_back(std::move(region));
    return slot.regions.back().get();
  }

  // The small regions of `slot` the screen's first frame (`drawn`) drew go onto one page,
  // packed in shelves, read again from the picture, their own textures retired: the frames
  // of one sheet a screen shows then reach the driver as one texture, and batch. The page
  // is as large as they need, so it holds what they held. Nothing moves when they are on
  // one page already.
  void pageRegions(Slot& slot, long drawn) {
    std::vector<Slot*> moving;
    bool onePage = true;
    for (auto& region : slot.regions) {
      if (!region->mayPage || !region->texture || region->lastDrawn < drawn) continue;
      onePage = onePage && region->page && (moving.empty() || moving[0]->page == region->page);
      moving.push_back(region.get());
    }
    if (moving.size() < 2 || onePage) return;
    std::stable_sort(moving.begin(), moving.end(), [](const Slot* a, const Slot* b) {
      return a->origin.size.height > b->origin.size.height;
    });
    std::vector<SDL_Point> at(moving.size());
    int x = 0, y = 0, shelf = 0, width = 0;
    for (size_t i = 0; i < moving.size(); ++i) {
      const int w = static_cast<int>(moving[i]->origin.size.width);
      const int h = static_cast<int>(moving[i]->origin.size.height);
      if (x + w > kPageWidth) {
        x = 0;
        y += shelf;
        shelf = 0;
      }
      at[i] = {x, y};
      x += w;
      shelf = std::max(shelf, h);
      width = std::max(width, x);
    }
    const int height = y + shelf;
    auto page = std::make_shared<RegionPage>();
    page->texture = SDL_CreateTexture(target, format(), SDL_TEXTUREACCESS_STATIC, width, height);
    if (page->texture) {
      SDL_SetTextureScaleMode(page->texture, SDL_ScaleModeLinear);
      page->bytes = static_cast<long>(width) * height * 4;
      driverBytes += page->bytes;
      ++uploads;
    }
    for (size_t i = 0; i < moving.size() && page->texture; ++i) {
      Slot& region = *moving[i];
      const int w = static_cast<int>(region.origin.size.width);
      const int h = static_cast<int>(region.origin.size.height);
      const std::vector<std::uint8_t> px = slot.picture->regionPixels(
          static_cast<int>(region.origin.minX()), static_cast<int>(region.origin.minY()), w, h);
      if (!px.empty() && putPixels(page->texture, px.data(), w, h, at[i].x, at[i].y)) {
        // Its own texture, or its place on an earlier page, which goes with its last region.
        if (region.page)
          driverBytes -= region.leavePage();
        else
          retiring.push_back(region.texture);
        driverBytes -= region.driverBytes;
        region.driverBytes = 0;
        region.texture = page->texture;
        region.page = page;
        ++page->regions;
        region.pageAt = {static_cast<float>(at[i].x), static_cast<float>(at[i].y)};
        region.textureWidth = width;
        region.textureHeight = height;
      }
    }
    if (page->regions == 0) driverBytes -= page->bytes;  // none could be read again
    const_cast<TextureImage*>(slot.picture)->releasePixels();
  }

  // Pictures whose regions were uploaded this frame; their pixels are freed at its end.
  std::vector<RefPtr<TextureImage>> released;
  void releaseAtFrameEnd(const TextureImage& picture) {
    if (std::none_of(released.begin(), released.end(),
                     [&](const RefPtr<TextureImage>& p) { return p.get() == &picture; }))
      released.emplace_back(const_cast<TextureImage*>(&picture));
  }
  void releaseUploaded() {
    for (auto& picture : released) picture->releasePixels();
    released.clear();
  }

  // The picture's shape in white: drawn additively with a colour, it lights the picture up
  // evenly whatever its own colours are.
  SDL_Texture* silhouetteFor(const TextureImage& picture, Slot& slot) {
    slot.silhouetteDrawn = frame;
    if (slot.silhouette || !slot.texture) return slot.silhouette;
    const std::vector<std::uint8_t>& rgba = picture.pixels();
    const int w = picture.width(), h = picture.height();
    if (rgba.size() < static_cast<size_t>(w) * h * 4) return nullptr;  // nothing to shape
    slot.silhouette = SDL_CreateTexture(target, format(), SDL_TEXTUREACCESS_STATIC, w, h);
    if (slot.silhouette) {
      // A band of rows at a time, as the pictures go up: white, in either colour order.
      constexpr int kBand = 64;
      std::vector<std::uint8_t> white;
      for (int row = 0; row < h; row += kBand) {
        const int rows = std::min(kBand, h - row);
        const std::uint8_t* from = rgba.data() + static_cast<size_t>(row) * w * 4;
        white.assign(from, from + static_cast<size_t>(rows) * w * 4);
        for (size_t i = 0; i + 3 < white.size(); i += 4)
          white[i] = white[i + 1] = white[i + 2] = premultiplied ? white[i + 3] : 255;
        const SDL_Rect band{0, row, w, rows};
        SDL_UpdateTexture(slot.silhouette, &band, white.data(), w * 4);
      }
      SDL_SetTextureScaleMode(slot.silhouette, SDL_ScaleModeLinear);
      ++uploads;
      slot.driverBytes += static_cast<long>(picture.width()) * picture.height() * 4;
      driverBytes += static_cast<long>(picture.width()) * picture.height() * 4;
      mostHeld = std::max(mostHeld, driverBytes);
    }
    const_cast<TextureImage&>(picture).releasePixels();
    return slot.silhouette;
  }
};

// --- the frame ----------------------------------------------------------------------------

namespace {
struct Batch {
  RefPtr<TextureImage> picture;  // kept alive until the next frame, so the frame can be redrawn
  SDL_Texture* texture;
  SDL_BlendMode blend;
  bool nearest;
  int firstIndex;
  int indexCount;
};

// A quad drawn this frame, as the repeat test compares it: what it shows, where, and the box
// it covers on the output.
struct Drawn {
  const TextureImage* texture;
  Rect source;
  SDL_FPoint corners[4];
  SDL_Color color;
  bool additive;
  Color flash;
  float minX, minY, maxX, maxY;

  bool sameAs(const Drawn& o) const {
    if (texture != o.texture || additive != o.additive || !(source == o.source) ||
        !(flash == o.flash))
      return false;
    if (color.r != o.color.r || color.g != o.color.g || color.b != o.color.b ||
        color.a != o.color.a)
      return false;
    for (int i = 0; i < 4; ++i)
      if (corners[i].x != o.corners[i].x || corners[i].y != o.corners[i].y) return false;
    return true;
  }
  bool overlaps(const Drawn& o) const {
    return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY;
  }
};

// How far back a repeat is looked for: the scrolling pairs repeat the quad just before.
constexpr size_t kRepeatWindow = 16;
}  // namespace

struct SdlRenderer::Frame {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  std::vector<Batch> batches;
  std::vector<Drawn> drawn;
  // What the target shows: the last frame drawn on it, as submitted, and the uploads made
  // by then (a texture made since may sit where an old one was).
  struct Shown {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<Batch> batches;
    int outputWidth = 0, outputHeight = 0;
    long uploads = 0;
  } shown;
  float scaleX = 1, scaleY = 1;
  Vec2 offset;  // the picture's top-left corner on the output (the bars' width or height)
  int outputWidth = 0, outputHeight = 0;
  int quads = 0;
  int skipped = 0;
  long filled = 0, blended = 0, hidden = 0;
  long linear = 0, linearBlended = 0, plain = 0;
  // Counts a piece of `area` pixels drawn by `b` in the frame's fill.
  void count(const Batch& b, long area) {
    filled += area;
    const bool blends = b.blend != SDL_BLENDMODE_NONE;
    if (blends) blended += area;
    if (!b.texture) {
      plain += area;
    } else if (!b.nearest) {
      linear += area;
      if (blends) linearBlended += area;
    }
  }
  CellRuns cellRuns;          // cuts a large quad into runs of cells
  std::vector<CellRun> runs;  // of the quad being drawn
  CoverMask cover;            // what the opaque pieces after the one looked at paint over
  // What settling the frame works in (see settleFrame).
  struct Settling {
    std::vector<const Batch*> batchOf;  // of each piece
    std::vector<bool> opaque;           // of each piece
    std::vector<ShownPiece> shown;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<Batch> batches;
  } settling;
  void clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
    drawn.clear();
    quads = skipped = 0;
    filled = blended = hidden = 0;
    linear = linearBlended = plain = 0;
  }
  // True when `q` repeats a quad drawn earlier this frame that nothing drawn since covers
  // any part of: drawing it again would only blend the same texels over themselves.
  bool repeats(const Drawn& q) const {
    const size_t stop = drawn.size() > kRepeatWindow ? drawn.size() - kRepeatWindow : 0;
    for (size_t i = drawn.size(); i-- > stop;) {
      if (drawn[i].sameAs(q)) return true;
      if (drawn[i].overlaps(q)) return false;
    }
    return false;
  }
};

struct SdlRenderer::Piece {
  SDL_Vertex corner[4];
  const TextureImage* picture;
  SDL_Texture* texture;
  SDL_BlendMode blend;
  bool nearest;
};

SdlRenderer::SdlRenderer(SDL_Renderer* target, Size design)
    : target_(target),
      design_(design),
      frame_(std::make_unique<Frame>()),
      uploads_(std::make_unique<Uploads>(target)) {
  // "1" turns every shortcut off; a list such as "dedupe,nearest" only those named.
  if (const char* reference = std::getenv("MB_RENDER_REFERENCE")) {
    const std::string off = reference;
    if (off == "1") shortcuts_ = DrawShortcuts::reference();
    if (off.find("dedupe") != std::string::npos) shortcuts_.dedupe = false;
    if (off.find("opaque") != std::string::npos) shortcuts_.opaque = false;
    if (off.find("tiles") != std::string::npos) shortcuts_.tiles = false;
    if (off.find("nearest") != std::string::npos) shortcuts_.nearest = false;
    if (off.find("hidden") != std::string::npos) shortcuts_.hidden = false;
  }
  SDL_RendererInfo info{};
  const bool known = SDL_GetRendererInfo(target, &info) == 0;
  software_ = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  const char* alpha = std::getenv("MB_RENDER_ALPHA");
  premultiplied_ = !software_ && alpha && std::string(alpha) == "premultiplied" &&
                   takesPremultipliedBlends(target);
  uploads_->premultiplied = premultiplied_;
  const char* order = std::getenv("MB_RENDER_FORMAT");
  openGl_ = known && info.name && std::string(info.name) == "opengl";
  uploads_->bgra = openGl_ && !(order && std::string(order) == "rgba");
  bgra_ = uploads_->bgra;
}

bool SdlRenderer::takesPremultipliedBlends(SDL_Renderer* target) {
  SDL_Texture* probe =
      SDL_CreateTexture(target, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
  if (!probe) return false;
  const bool takes = SDL_SetTextureBlendMode(probe, premultipliedBlend()) == 0 &&
                     SDL_SetTextureBlendMode(probe, premultipliedAdd()) == 0;
  SDL_DestroyTexture(probe);
  return takes;
}

void SdlRenderer::askForColourOnlyWindows() {
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

void SdlRenderer::askForFixedFunctionDrawing() {
  // A hint of default priority: the environment's SDL_RENDER_OPENGL_SHADERS wins over it.
  SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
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
  frame_->outputWidth = w;
  frame_->outputHeight = h;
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
  const bool upright = (std::fabs(v[0].position.y - v[1].position.y) < kEps &&
                        std::fabs(v[1].position.x - v[2].position.x) < kEps &&
                        std::fabs(v[2].position.y - v[3].position.y) < kEps &&
                        std::fabs(v[3].position.x - v[0].position.x) < kEps);
  if (!upright) return true;
  const float x0 = v[0].position.x, x1 = v[1].position.x, y0 = v[0].position.y,
              y1 = v[2].position.y;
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
    corner.tex_coord.x = (1 - s) * (1 - t) * uv[0].x + s * (1 - t) * uv[1].x + s * t * uv[2].x +
                         (1 - s) * t * uv[3].x;
    corner.tex_coord.y = (1 - s) * (1 - t) * uv[0].y + s * (1 - t) * uv[1].y + s * t * uv[2].y +
                         (1 - s) * t * uv[3].y;
  }
  return true;
}

}  // namespace

namespace {

bool near(float a, float b) { return std::fabs(a - b) < 0.01f; }
bool atWholePixel(float a) { return near(a, std::round(a)); }

// Corners 0..3 make an axis-aligned rectangle with corner 0 and 1 on one row (a picture not
// turned on screen nor stored turned in its sheet).
bool isUpright(const SDL_Vertex* v) {
  return near(v[0].position.y, v[1].position.y) && near(v[1].position.x, v[2].position.x) &&
         near(v[2].position.y, v[3].position.y) && near(v[3].position.x, v[0].position.x);
}

// Corners 0..3 make a parallelogram: the picture drawn through an affine transform (turned,
// sheared, scaled), as every node's drawing is.
bool isParallelogram(const SDL_Vertex* v) {
  return near(v[0].position.x + v[2].position.x, v[1].position.x + v[3].position.x) &&
         near(v[0].position.y + v[2].position.y, v[1].position.y + v[3].position.y);
}

float quadArea(const SDL_Vertex* v) {
  float twice = 0;
  for (int i = 0; i < 4; ++i) {
    const SDL_FPoint& a = v[i].position;
    const SDL_FPoint& b = v[(i + 1) % 4].position;
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

}  // namespace

// What the parts of drawQuad share about the quad being drawn.
struct SdlRenderer::QuadDraw {
  Uploads::Slot* slot = nullptr;  // the picture's slot, or its region's; null for a plain quad
  Rect src;                       // the source in the slot's own texture's texels
  SDL_Texture* texture = nullptr;
  Piece whole{};          // the quad as one piece, on the output
  bool covering = false;  // drawn over what is under it, neither see-through nor added
  bool upright = false;   // its corners make an axis-aligned rectangle on the output
  bool split = false;     // cut into runs of cells
  float tw = 1, th = 1;   // the texture's size in texels
};

namespace {

SDL_BlendMode blendFor(const Quad& quad, bool covering, CellKind kind) {
  if (quad.additive) return SDL_BLENDMODE_ADD;
  return covering && kind == kOpaqueCell ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

}  // namespace

void SdlRenderer::drawQuad(const Quad& quad) {
  if (quad.color.a == 0 && !quad.additive) return;
  QuadDraw d;
  if (!findSource(quad, d)) return;
  placeCorners(quad, d);
  if (shortcuts_.dedupe && repeatsEarlierQuad(quad, d)) return;
  if (!chooseCut(quad, d)) return;
  if (d.split)
    drawCellRuns(quad, d);
  else
    drawWhole(quad, d);
  ++frame_->quads;
  if (quad.flash.a != 0) drawFlash(quad, d);
}

bool SdlRenderer::findSource(const Quad& quad, QuadDraw& d) {
  d.slot = quad.texture ? uploads_->slotFor(*quad.texture) : nullptr;
  d.src = quad.source;
  if (d.slot && d.slot->regional) {
    // With the cells shortcut, a mostly empty region goes up packed.
    d.slot = uploads_->regionFor(*quad.texture, *d.slot, quad.source, shortcuts_.tiles);
    if (!d.slot || !d.slot->texture) return false;  // its upload failed: nothing to draw from
    // A region's texels are offset from the picture's.
    d.src.origin.x -= d.slot->origin.minX();
    d.src.origin.y -= d.slot->origin.minY();
  }
  d.texture = d.slot ? d.slot->texture : nullptr;
  return true;
}

void SdlRenderer::placeCorners(const Quad& quad, QuadDraw& d) const {
  const Frame& f = *frame_;
  const SDL_Color color = {quad.color.r, quad.color.g, quad.color.b, quad.color.a};
  d.whole.picture = quad.texture;
  for (int i = 0; i < 4; ++i) {
    d.whole.corner[i].position.x = quad.corners[i].x * f.scaleX;
    d.whole.corner[i].position.y = (design_.height - quad.corners[i].y) * f.scaleY;
    d.whole.corner[i].color = color;
  }
}

bool SdlRenderer::repeatsEarlierQuad(const Quad& quad, const QuadDraw& d) {
  Frame& f = *frame_;
  Drawn drawn{quad.texture,  quad.source, {},    d.whole.corner[0].color,
              quad.additive, quad.flash,  1e30f, 1e30f,
              -1e30f,        -1e30f};
  for (int i = 0; i < 4; ++i) {
    drawn.corners[i] = d.whole.corner[i].position;
    drawn.minX = std::min(drawn.minX, drawn.corners[i].x);
    drawn.minY = std::min(drawn.minY, drawn.corners[i].y);
    drawn.maxX = std::max(drawn.maxX, drawn.corners[i].x);
    drawn.maxY = std::max(drawn.maxY, drawn.corners[i].y);
  }
  // Glows add up, so only covering quads can be left out when repeated.
  if (!quad.additive && f.repeats(drawn)) {
    ++f.skipped;
    return true;
  }
  f.drawn.push_back(drawn);
  return false;
}

namespace {

// Drawn 1:1 and at whole pixels: nearest sampling reads the very texels linear sampling does.
bool drawnOneToOne(const SDL_Vertex* c, const Rect& src) {
  return near(std::fabs(c[1].position.x - c[0].position.x), src.size.width) &&
         near(std::fabs(c[0].position.y - c[3].position.y), src.size.height) &&
         atWholePixel(c[0].position.x) && atWholePixel(c[0].position.y) &&
         atWholePixel(src.minX()) && atWholePixel(src.minY());
}

// Texture coordinates of the source rectangle's bottom-left, bottom-right, top-right and
// top-left corners (texture rows run top first), in a texture of tw x th texels; the whole
// of 0..1 without a texture.
void setTextureCoordinates(SDL_Vertex* corner, const Rect& src, bool textured, float tw, float th) {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (textured) {
    u0 = src.minX() / tw;
    u1 = src.maxX() / tw;
    v0 = src.minY() / th;
    v1 = src.maxY() / th;
  }
  const SDL_FPoint uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
  for (int i = 0; i < 4; ++i) corner[i].tex_coord = uv[i];
}

}  // namespace

bool SdlRenderer::chooseCut(const Quad& quad, QuadDraw& d) {
  const bool upright = d.texture && isUpright(d.whole.corner);
  const bool oneToOne = upright && drawnOneToOne(d.whole.corner, d.src);
  d.whole.nearest = shortcuts_.nearest && oneToOne;
  d.covering = !quad.additive && quad.color.a == 255;
  // SDL's software renderer copies each piece as its own rectangle, rounded to whole pixels,
  // so there only a picture drawn 1:1 is cut without a seam. A GL target cuts an upright
  // picture, and a packed region drawn through any affine transform (the old page of a page
  // turn), whose pieces share their corners exactly: it then needs no whole copy uploaded
  // beside it. Other turned pictures (the fighters' bones) are drawn whole, as one quad.
  const bool cuttable =
      software_ ? oneToOne
                : d.texture && (upright || (d.slot->packed() && isParallelogram(d.whole.corner)));
  d.split = shortcuts_.tiles && cuttable && !d.slot->cells.empty() &&
            d.src.size.width * d.src.size.height >= 4.0f * kCell * kCell;
  d.upright = upright;
  if (!d.split && d.slot && d.slot->packed()) {
    if (!uploads_->unpack(*quad.texture, *d.slot)) return false;
    d.texture = d.slot->texture;
  }
  d.whole.texture = d.texture;
  // The texture's size in texels: a region's own, packed or not.
  d.tw = d.slot ? static_cast<float>(d.slot->textureWidth) : 1;
  d.th = d.slot ? static_cast<float>(d.slot->textureHeight) : 1;
  Rect onTexture = d.src;  // a region on a page lies where the page put it
  if (d.slot) onTexture.origin = onTexture.origin + d.slot->pageAt;
  setTextureCoordinates(d.whole.corner, onTexture, d.texture != nullptr, d.tw, d.th);
  return true;
}

void SdlRenderer::drawWhole(const Quad& quad, QuadDraw& d) {
  CellKind kind = kMixedCell;
  if (d.slot && d.slot->opaque)
    kind = kOpaqueCell;  // the whole texture is opaque
  else if (d.texture && shortcuts_.opaque)
    kind = d.slot->kindOf(d.src.minX(), d.src.minY(), d.src.maxX(), d.src.maxY());
  if (d.texture)
    d.whole.blend = blendFor(quad, d.covering, kind);
  else
    d.whole.blend = quad.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  emit(d.whole);
}

void SdlRenderer::drawCellRuns(const Quad& quad, const QuadDraw& d) {
  Frame& f = *frame_;
  const float sx0 = d.src.minX(), sy0 = d.src.minY(), sx1 = d.src.maxX(), sy1 = d.src.maxY();
  const CellGrid grid{d.slot->cellsX, d.slot->cellsY, &d.slot->cells, &d.slot->shift};
  f.cellRuns.find(grid, sx0, sy0, sx1, sy1, d.covering, f.runs);
  // Where texel (x, y) lands: from corner 3, where texel (sx0, sy0) does, a step of `across`
  // a texel right and of `down` a texel down (of which, upright, only x and y are taken).
  const SDL_Vertex* c = d.whole.corner;
  const SDL_FPoint o = c[3].position;
  SDL_FPoint across = {(c[1].position.x - c[0].position.x) / (sx1 - sx0),
                       (c[1].position.y - c[0].position.y) / (sx1 - sx0)};
  SDL_FPoint down = {(c[0].position.x - c[3].position.x) / (sy1 - sy0),
                     (c[0].position.y - c[3].position.y) / (sy1 - sy0)};
  if (d.upright) across.y = down.x = 0;
  const auto at = [&](float x, float y) {
    return SDL_FPoint{o.x + (x - sx0) * across.x + (y - sy0) * down.x,
                      o.y + (x - sx0) * across.y + (y - sy0) * down.y};
  };
  for (const CellRun& run : f.runs) {
    // The run's texels, its first and last cells cut to the source.
    const float x0 = std::max(sx0, static_cast<float>(run.cx0 * kCell));
    const float x1 = std::min(sx1, static_cast<float>(run.end * kCell));
    Piece p = d.whole;
    const SDL_FPoint corners[4] = {at(x0, run.y1), at(x1, run.y1), at(x1, run.y0), at(x0, run.y0)};
    // A piece lies in one run of non-empty cells, which a packed texture keeps together.
    const float dx = run.shift.dx + d.slot->pageAt.x, dy = run.shift.dy + d.slot->pageAt.y;
    const float t0 = (x0 + dx) / d.tw, t1 = (x1 + dx) / d.tw;
    const float r0 = (run.y0 + dy) / d.th, r1 = (run.y1 + dy) / d.th;
    const SDL_FPoint tex[4] = {{t0, r1}, {t1, r1}, {t1, r0}, {t0, r0}};
    for (int i = 0; i < 4; ++i) {
      p.corner[i].position = corners[i];
      p.corner[i].tex_coord = tex[i];
    }
    p.blend = blendFor(quad, d.covering, run.kind);
    emit(p);
  }
}

void SdlRenderer::drawFlash(const Quad& quad, const QuadDraw& d) {
  // The flash: the same corners again, the picture's white shape added on top.
  // (A region of a very large picture has no silhouette: only fighters flash.)
  const bool region = d.slot && d.slot->origin.size.width > 0;
  SDL_Texture* shape =
      d.slot && !region ? uploads_->silhouetteFor(*quad.texture, *d.slot) : nullptr;
  if (quad.texture && !shape) return;
  const SDL_Color lit = {quad.flash.r, quad.flash.g, quad.flash.b,
                         static_cast<std::uint8_t>(quad.flash.a * quad.color.a / 255)};
  Piece flash = d.whole;
  flash.texture = shape;
  flash.blend = SDL_BLENDMODE_ADD;
  for (SDL_Vertex& v : flash.corner) v.color = lit;
  if (shortcuts_.dedupe) {
    // Covers the picture's spot, so the picture drawn again after it is no repeat.
    Frame& f = *frame_;
    f.drawn.push_back(f.drawn.back());
    f.drawn.back().additive = true;
  }
  emit(flash);
}

void SdlRenderer::emit(const Piece& piece) {
  Frame& f = *frame_;
  SDL_Vertex corner[4];
  std::copy(std::begin(piece.corner), std::end(piece.corner), corner);
  if (!clipToOutput(corner, design_.width * f.scaleX, design_.height * f.scaleY)) return;
  for (SDL_Vertex& v : corner) {
    v.position.x += f.offset.x;
    v.position.y += f.offset.y;
    if (premultiplied_ && v.color.a != 255) {
      v.color.r = timesAlpha(v.color.r, v.color.a);
      v.color.g = timesAlpha(v.color.g, v.color.a);
      v.color.b = timesAlpha(v.color.b, v.color.a);
    }
  }
  if (f.batches.empty() || f.batches.back().texture != piece.texture ||
      f.batches.back().blend != piece.blend || f.batches.back().nearest != piece.nearest) {
    f.batches.push_back({RefPtr<TextureImage>(const_cast<TextureImage*>(piece.picture)),
                         piece.texture, piece.blend, piece.nearest,
                         static_cast<int>(f.indices.size()), 0});
  }
  const int base = static_cast<int>(f.vertices.size());
  for (const SDL_Vertex& v : corner) f.vertices.push_back(v);
  for (int i : {0, 1, 2, 0, 2, 3}) f.indices.push_back(base + i);
  f.batches.back().indexCount += 6;
}

void SdlRenderer::settleFrame() {
  Frame& f = *frame_;
  const size_t pieces = f.vertices.size() / 4;
  // The software renderer rounds each copy to whole pixels, so its pieces are taken as drawn.
  const bool leaveOut = shortcuts_.hidden && !software_;
  // The buffers are the frame's, kept from frame to frame so that settling does not grow them
  // anew each frame.
  Frame::Settling& s = f.settling;
  s.batchOf.resize(leaveOut ? pieces : 0);
  s.opaque.resize(leaveOut ? pieces : 0);
  long before = 0;
  for (const Batch& b : f.batches)
    for (int i = b.firstIndex / 6; i < (b.firstIndex + b.indexCount) / 6; ++i) {
      const size_t piece = static_cast<size_t>(i);
      const long area = std::lround(quadArea(&f.vertices[4 * piece]));
      before += area;
      f.count(b, area);
      if (!leaveOut) continue;
      s.batchOf[piece] = &b;
      s.opaque[piece] = b.blend == SDL_BLENDMODE_NONE;
    }
  if (!leaveOut) return;

  f.cover.reset(f.outputWidth, f.outputHeight);
  showOnlyUncovered(f.vertices, s.opaque, f.cover, s.shown);
  // What shows, batched again: leaving pieces out can join batches.
  s.vertices.clear();
  s.indices.clear();
  s.batches.clear();
  f.filled = f.blended = f.linear = f.linearBlended = f.plain = 0;
  for (const ShownPiece& piece : s.shown) {
    const Batch& from = *s.batchOf[piece.from];
    if (s.batches.empty() || s.batches.back().texture != from.texture ||
        s.batches.back().blend != from.blend || s.batches.back().nearest != from.nearest)
      s.batches.push_back({from.picture, from.texture, from.blend, from.nearest,
                           static_cast<int>(s.indices.size()), 0});
    const int base = static_cast<int>(s.vertices.size());
    for (const SDL_Vertex& c : piece.corner) s.vertices.push_back(c);
    for (int j : {0, 1, 2, 0, 2, 3}) s.indices.push_back(base + j);
    s.batches.back().indexCount += 6;
    f.count(from, std::lround(quadArea(piece.corner)));
  }
  f.hidden = std::max(0L, before - f.filled);
  f.vertices.swap(s.vertices);
  f.indices.swap(s.indices);
  f.batches.swap(s.batches);
  s.batches.clear();  // the frame's batches hold its pictures now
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
    const SDL_Vertex* v = &vertices[static_cast<size_t>(
        indices[static_cast<size_t>(b.firstIndex) + static_cast<size_t>(q)])];
    // Corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left of the picture.
    const SDL_FPoint e1{v[1].position.x - v[0].position.x, v[1].position.y - v[0].position.y};
    const SDL_FPoint down{v[0].position.x - v[3].position.x, v[0].position.y - v[3].position.y};
    const float w = std::hypot(e1.x, e1.y), h = std::hypot(down.x, down.y);
    if (w < 0.01f || h < 0.01f) continue;
    const SDL_Color c = v[0].color;
    const float angle = std::atan2(e1.y, e1.x);
    const SDL_FPoint centre{(v[0].position.x + v[2].position.x) / 2,
                            (v[0].position.y + v[2].position.y) / 2};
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
    SDL_RenderCopyExF(target, b.texture, &src, &dst, angle * 180.0 / 3.14159265358979323846,
                      nullptr, static_cast<SDL_RendererFlip>(flip));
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
  if (openGl_) {
    // SDL's OpenGL renderer on the fixed-function pipeline turns GL's texturing off when it
    // makes or fills a texture, yet takes it to be on still: the textured draws after an
    // upload would come out in their vertex colours alone (white) until a draw without a
    // texture. This one, of no area, makes it turn texturing on again for the next.
    static constexpr SDL_Vertex kNothing[3] = {};
    SDL_RenderGeometry(target_, nullptr, kNothing, 3, nullptr, 0);
  }
  const Frame& f = *frame_;
  for (const Batch& b : f.batches) {
    if (b.texture) {
      // A texture's sampling is its own state, not queued with the draws: what is queued
      // goes out before it changes.
      const SDL_ScaleMode want = b.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
      SDL_ScaleMode now = SDL_ScaleModeLinear;
      if (SDL_GetTextureScaleMode(b.texture, &now) == 0 && now != want) {
        SDL_RenderFlush(target_);
        SDL_SetTextureScaleMode(b.texture, want);
      }
    }
    SDL_BlendMode blend = b.blend;
    if (premultiplied_ && blend == SDL_BLENDMODE_BLEND) blend = premultipliedBlend();
    if (premultiplied_ && blend == SDL_BLENDMODE_ADD) blend = premultipliedAdd();
    if (b.texture)
      SDL_SetTextureBlendMode(b.texture, blend);
    else
      SDL_SetRenderDrawBlendMode(target_, blend);
    if (software_) {
      submitSoftware(target_, f.vertices, f.indices, b);
      continue;
    }
    SDL_RenderGeometry(target_, b.texture, f.vertices.data(), static_cast<int>(f.vertices.size()),
                       f.indices.data() + b.firstIndex, b.indexCount);
  }
}

namespace {

bool sameBatches(const std::vector<Batch>& a, const std::vector<Batch>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Batch& x, const Batch& y) {
    return x.texture == y.texture && x.blend == y.blend && x.nearest == y.nearest &&
           x.firstIndex == y.firstIndex && x.indexCount == y.indexCount;
  });
}

bool sameVertices(const std::vector<SDL_Vertex>& a, const std::vector<SDL_Vertex>& b) {
  static_assert(sizeof(SDL_Vertex) == 5 * sizeof(float), "SDL_Vertex has no padding");
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(SDL_Vertex)) == 0);
}

}  // namespace

bool SdlRenderer::showsLastFrame() const {
  const Frame& f = *frame_;
  const Frame::Shown& shown = f.shown;
  return shownValid_ && shown.outputWidth == f.outputWidth &&
         shown.outputHeight == f.outputHeight && shown.uploads == uploads_->uploads &&
         f.indices == shown.indices && sameVertices(f.vertices, shown.vertices) &&
         sameBatches(f.batches, shown.batches);
}

void SdlRenderer::noteShown() {
  Frame& f = *frame_;
  Frame::Shown& shown = f.shown;
  shown.vertices = f.vertices;
  shown.indices = f.indices;
  shown.batches = f.batches;
  shown.outputWidth = f.outputWidth;
  shown.outputHeight = f.outputHeight;
  shown.uploads = uploads_->uploads;
  shownValid_ = true;
}

void SdlRenderer::endFrame() {
  settleFrame();
  const bool again = skipsUnchanged_ && showsLastFrame();
  if (again) {
    ++stats_.unchanged;
  } else {
    submit();
    if (skipsUnchanged_) noteShown();
  }
  uploads_->releaseUploaded();
  uploads_->endFrame();
  stats_.quads = frame_->quads;
  stats_.batches = static_cast<int>(frame_->batches.size());
  stats_.pieces = static_cast<int>(frame_->vertices.size() / 4);
  stats_.uploads = uploads_->uploads;
  stats_.bytesUploaded = uploads_->driverBytes;
  stats_.mostBytesHeld = std::max(uploads_->mostHeld, uploads_->driverBytes);
  uploads_->mostHeld = uploads_->driverBytes;
  stats_.skipped = frame_->skipped;
  stats_.pixelsFilled = frame_->filled;
  stats_.pixelsBlended = frame_->blended;
  stats_.pixelsLinear = frame_->linear;
  stats_.pixelsLinearBlended = frame_->linearBlended;
  stats_.pixelsPlain = frame_->plain;
  stats_.pixelsHidden = frame_->hidden;
  if (presents_ && !again) SDL_RenderPresent(target_);
}

void SdlRenderer::screenReplaced() { uploads_->replacedAt = uploads_->frame; }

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
  std::string png, error;
  if (!encodePng(pixels, png, error)) {
    log("screenshot: cannot encode %s: %s", path.c_str(), error.c_str());
    return false;
  }
  if (OutputResult written = writeOutput(path, png); !written.ok()) {
    log("screenshot: cannot write %s: %s", path.c_str(), written.reason.c_str());
    return false;
  }
  return true;
}

}  // namespace mb
