/*
 * Turns the part list of one animation file into its sprite sheet. Each part is drawn to an image
 * of its own, the image sizes are packed onto one texture, the pixels are copied to their packed
 * places, and the texture and the plist that names the frames are written last. Images, sizes,
 * packed positions and the part list share one index, so they must stay in the same order.
 */
#include "content/armatures/src/PartSheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/src/art/CairoImage.h"
#include "content/src/art/Painter.h"
#include "engine/sprite/SheetWriter.h"

namespace mb::content::armatures {
namespace {}  // namespace

Image renderPart(const PartDesc& part) {
  const double R = part.resolution;
  // Rounded up so a fractional edge still gets its pixel: a box 10.5 wide at resolution 1.5 is
  // 15.75, so 16 pixels. Recipe.cpp rounds the same way when it works out the anchors, and the two
  // must agree.
  const int w = std::max(1, static_cast<int>(std::ceil((part.box[2] - part.box[0]) * R)));
  const int h = std::max(1, static_cast<int>(std::ceil((part.box[3] - part.box[1]) * R)));
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, part.clear ? 4 : w, part.clear ? 4 : h);
  cairo_t* cr = cairo_create(surface);
  if (!part.clear) {
    // Shapes are written in the bone's space, y up, in design units.
    cairo_matrix_t m;
    // Maps the box's top left corner to pixel (0, 0) and flips y, as cairo's y runs down. With R =
    // 2 and box [-10, 0, 10, 30], point (-10, 30) lands on (0, 0) and (10, 0) on (40, 60).
    cairo_matrix_init(&m, R, 0, 0, -R, -part.box[0] * R, part.box[3] * R);
    cairo_set_matrix(cr, &m);
    static const nlohmann::json kNoSymbols = nlohmann::json::object();
    Painter painter(kNoSymbols, part.palette);
    painter.draw(cr, part.shapes, part.box[2] - part.box[0], part.box[3] - part.box[1], nullptr);
  }
  // Cairo keeps an error in the context, so one check after the drawing covers it. It is read
  // before the context goes and thrown only after both cairo objects are released.
  const cairo_status_t status = cairo_status(cr);
  Image image = mb::content::imageFromSurface(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(part.name + ": cairo: " + cairo_status_to_string(status));
  return image;
}

std::string sheetPlistName(const ArmatureDesc& desc) { return desc.name + ".plist"; }
std::string sheetTextureName(const ArmatureDesc& desc) { return desc.name + ".pvr.ccz"; }

void writePartSheet(const ArmatureDesc& desc, const std::filesystem::path& folder) {
  std::vector<Image> images;
  std::vector<Size> sizes;
  for (const auto& part : desc.parts) {
    try {
      images.push_back(renderPart(part));
    } catch (const std::exception& e) {
      throw std::runtime_error(part.name + ": " + e.what());
    }
    sizes.emplace_back(static_cast<float>(images.back().width),
                       static_cast<float>(images.back().height));
  }
  // The sheet is uploaded whole, so it is packed as small as it goes.
  const auto packed = packSheetTight(sizes, 2048, 2);
  if (!packed) throw std::runtime_error(desc.name + ": the parts do not fit on one sheet");
  const int tw = static_cast<int>(packed->size.width), th = static_cast<int>(packed->size.height);
  std::vector<std::uint8_t> texture(static_cast<std::size_t>(tw) * th * 4, 0);
  std::vector<SheetFrame> frames;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const Image& im = images[i];
    const int ox = static_cast<int>(packed->positions[i].x),
              oy = static_cast<int>(packed->positions[i].y);
    // Copied row by row, since a picture and the sheet have different widths; a pixel is four
    // bytes.
    for (int y = 0; y < im.height; ++y)
      std::copy_n(im.rgba.data() + static_cast<std::size_t>(y) * im.width * 4,
                  static_cast<std::size_t>(im.width) * 4,
                  texture.data() + (static_cast<std::size_t>(oy + y) * tw + ox) * 4);
    SheetFrame frame;
    frame.name = desc.parts[i].name;
    frame.rect = Rect(static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(im.width),
                      static_cast<float>(im.height));
    frame.sourceSize = Size(static_cast<float>(im.width), static_cast<float>(im.height));
    frames.push_back(frame);
  }
  std::filesystem::create_directories(folder);
  const std::string texturePath = (folder / sheetTextureName(desc)).string();
  if (!writeTextureContainer(texturePath, tw, th, texture))
    throw std::runtime_error("cannot write " + texturePath);
  const std::string plistPath = (folder / sheetPlistName(desc)).string();
  if (!writeSpritePlist(plistPath, sheetTextureName(desc), packed->size, frames))
    throw std::runtime_error("cannot write " + plistPath);
}

}  // namespace mb::content::armatures
