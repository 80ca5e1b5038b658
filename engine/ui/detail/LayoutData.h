#pragma once
// Internal to the layout reader: a layout document checked and read into plain data, before
// any widget exists. Reading everything first means a bad file yields exactly one reason and
// no half-built tree.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TextureSource.h"

namespace mb::uidetail {

inline constexpr char kLayoutFormatName[] = "moonblade-layout";
inline constexpr int kLayoutFormatVersion = 1;
// Limits that keep a broken or hostile file from costing unbounded time or memory.
inline constexpr std::size_t kMaxLayoutBytes = 4u << 20;
inline constexpr int kMaxLayoutDepth = 32;
inline constexpr std::size_t kMaxLayoutWidgets = 10000;
inline constexpr float kMaxCoordinate = 1.0e6f;

struct PictureDesc {
  std::string name;  // empty: none
  TextureSource source = TextureSource::File;
};

struct PanelDesc {
  Color background{0, 0, 0, 0};
  PictureDesc backgroundPicture;
};
struct TextDesc {
  std::string text;
  std::string font;  // empty: the default font
  float fontSize = 20.0f;
  Color color{255, 255, 255, 255};
};
struct ButtonDesc {
  PictureDesc normal, pressed, disabled;
  bool bright = true;
  float zoomOnPress = 1.0f;
  TextDesc title;
};
struct ImageDesc {
  PictureDesc picture;
};
struct AtlasDesc {
  PictureDesc atlas;
  Size cell;
  char startChar = '0';
  std::string text;
};
struct BarDesc {
  PictureDesc picture;
  LoadingBarDirection direction = LoadingBarDirection::LeftToRight;
  float percent = 100.0f;
};

using KindDesc = std::variant<PanelDesc, ButtonDesc, ImageDesc, AtlasDesc, BarDesc, TextDesc>;

struct WidgetDesc {
  KindDesc kind;
  std::string name;
  int tag = -1;
  Vec2 position;
  std::optional<Vec2> anchor;  // absent: the kind's own default
  std::optional<Size> size;    // absent: the picture's or text's size
  Vec2 scale{1, 1};
  float rotation = 0;
  bool visible = true;
  std::uint8_t opacity = 255;
  int zOrder = 0;
  std::optional<bool> touchEnabled;  // absent: the kind's own default
  bool enabled = true;
  std::vector<WidgetDesc> children;
};

struct LayoutData {
  Size designSize;
  WidgetDesc root;
};

// Reads a whole document; on failure returns nothing and one line saying where and why.
std::optional<LayoutData> parseLayoutData(std::string_view text, std::string* error);

}  // namespace mb::uidetail
