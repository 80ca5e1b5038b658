#include "engine/ui/LayoutReader.h"

#include <type_traits>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/detail/LayoutData.h"

namespace mb {

namespace {

using namespace uidetail;

void applyText(Text* label, const TextSpec& spec) {
  label->setFontName(spec.font);
  label->setFontSize(spec.fontSize);
  label->setTextColor(spec.color);
  label->setString(spec.text);
}

// Makes the widget of one kind with its own fields; the common fields come after. The name
// is given first so that messages about its pictures name the widget.
Widget* makeWidget(const KindSpec& kind, const std::string& name) {
  auto named = [&](auto* widget) {
    widget->setName(name);
    return widget;
  };
  return std::visit(
      [&](const auto& spec) -> Widget* {
        using Spec = std::decay_t<decltype(spec)>;
        if constexpr (std::is_same_v<Spec, PanelSpec>) {
          Layout* panel = named(Layout::create());
          panel->setBackgroundColor(spec.background);
          if (!spec.backgroundPicture.name.empty())
            panel->setBackgroundPicture(spec.backgroundPicture.name, spec.backgroundPicture.source);
          return panel;
        } else if constexpr (std::is_same_v<Spec, ButtonSpec>) {
          Button* button = named(Button::create());
          if (!spec.normal.name.empty()) button->loadTextureNormal(spec.normal.name, spec.normal.source);
          if (!spec.pressed.name.empty()) button->loadTexturePressed(spec.pressed.name, spec.pressed.source);
          if (!spec.disabled.name.empty())
            button->loadTextureDisabled(spec.disabled.name, spec.disabled.source);
          button->setBright(spec.bright);
          button->setZoomOnPress(spec.zoomOnPress);
          applyText(button->titleLabel(), spec.title);
          return button;
        } else if constexpr (std::is_same_v<Spec, ImageSpec>) {
          ImageView* image = named(ImageView::create());
          if (!spec.picture.name.empty()) image->loadTexture(spec.picture.name, spec.picture.source);
          return image;
        } else if constexpr (std::is_same_v<Spec, AtlasSpec>) {
          LabelAtlas* label = named(LabelAtlas::create());
          label->setProperty(spec.text, spec.atlas.name, spec.cell.width, spec.cell.height,
                             spec.startChar, spec.atlas.source);
          return label;
        } else if constexpr (std::is_same_v<Spec, BarSpec>) {
          LoadingBar* bar = named(LoadingBar::create());
          if (!spec.picture.name.empty()) bar->loadTexture(spec.picture.name, spec.picture.source);
          bar->setDirection(spec.direction);
          bar->setPercent(spec.percent);
          return bar;
        } else {
          static_assert(std::is_same_v<Spec, TextSpec>);
          Text* label = named(Text::create());
          applyText(label, spec);
          return label;
        }
      },
      kind);
}

Widget* build(const WidgetSpec& spec) {
  Widget* widget = makeWidget(spec.kind, spec.name);
  if (!widget) return nullptr;
  widget->setTag(spec.tag);
  if (spec.anchor) widget->setAnchorPoint(*spec.anchor);
  if (spec.size) {
    if (auto* image = dynamic_cast<ImageView*>(widget)) image->setStretched(true);
    widget->setContentSize(*spec.size);
  }
  widget->setPosition(spec.position);
  widget->setScale(spec.scale.x, spec.scale.y);
  widget->setRotation(spec.rotation);
  widget->setVisible(spec.visible);
  widget->setOpacity(spec.opacity);
  if (spec.touchEnabled) widget->setTouchEnabled(*spec.touchEnabled);
  widget->setEnabled(spec.enabled);
  for (const WidgetSpec& child : spec.children) {
    if (Widget* made = build(child)) widget->addChild(made, child.zOrder);
  }
  return widget;
}

}  // namespace

Widget* LayoutReader::widgetFromText(std::string_view text, const std::string& source) {
  std::string error;
  std::optional<LayoutData> data = parseLayoutData(text, &error);
  if (!data) {
    log("LayoutReader: \"%s\": %s", source.c_str(), error.c_str());
    return nullptr;
  }
  Widget* root = build(data->root);
  if (!root) {
    log("LayoutReader: \"%s\": the root widget cannot be made", source.c_str());
    return nullptr;
  }
  // A root without a size of its own covers the design area.
  if (!data->root.size && root->getContentSize() == Size{}) root->setContentSize(data->designSize);
  root->setLocalZOrder(data->root.zOrder);
  root->setLayoutFile(source);
  return root;
}

Widget* LayoutReader::widgetFromFile(const std::string& path) {
  FileUtils& files = FileUtils::shared();
  if (!files.exists(path)) {
    log("LayoutReader: \"%s\": file not found", path.c_str());
    return nullptr;
  }
  std::optional<std::string> text = files.readText(path);
  if (!text) {
    log("LayoutReader: \"%s\": cannot be read", path.c_str());
    return nullptr;
  }
  return widgetFromText(*text, path);
}

namespace {

Widget* search(const Node* node, const std::string& name) {
  for (Node* child : node->getChildren()) {
    if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->getName() == name)
      return widget;
    if (Widget* found = search(child, name)) return found;
  }
  return nullptr;
}

// The layout file of the nearest widget at or above `node` that remembers one.
std::string layoutFileOf(const Node* node) {
  for (; node; node = node->getParent()) {
    if (auto* widget = dynamic_cast<const Widget*>(node); widget && !widget->layoutFile().empty())
      return widget->layoutFile();
  }
  return "(no layout file)";
}

}  // namespace

Widget* findWidgetByName(Node* root, const std::string& name) {
  Widget* found = root ? search(root, name) : nullptr;
  if (!found) {
    log("findWidgetByName: no widget \"%s\" in \"%s\"", name.c_str(),
        root ? layoutFileOf(root).c_str() : "(no root)");
  }
  return found;
}

namespace uidetail {
void logWrongKind(const Node* root, const std::string& name, const Widget* found) {
  log("findWidgetByName: widget \"%s\" in \"%s\" is a %s, not the kind asked for", name.c_str(),
      layoutFileOf(root).c_str(), found->kind());
}
}  // namespace uidetail

}  // namespace mb
