/*
 * Turns layout text into a tree of widgets and finds widgets in such a tree by name. A file is
 * read to bytes, parsed into a description, and built recursively: makeWidget() sets what belongs
 * to one kind, then build() applies the common fields and adds the children. The root remembers
 * its source, which the lookup functions later use to name the layout in their log lines. Read and
 * parse failures are logged and give a null result.
 */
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

// Shared by text widgets and button titles, so both take the same four fields.
void applyText(Text* label, const TextDesc& desc) {
  label->setFontName(desc.font);
  label->setFontSize(desc.fontSize);
  label->setTextColor(desc.color);
  label->setString(desc.text);
}

// Makes the widget of one kind with its own fields; the common fields come after. The name
// is given first so that messages about its pictures name the widget.
Widget* makeWidget(const KindDesc& kind, const std::string& name) {
  // Generic so that each branch gets its own widget type back and can go on to call that type's
  // methods.
  auto named = [&](auto* widget) {
    widget->setName(name);
    return widget;
  };
  // The results of the picture loads are not looked at: a widget whose picture cannot be had is
  // still made and takes its place in the tree.
  return std::visit(
      [&](const auto& desc) -> Widget* {
        using Desc = std::decay_t<decltype(desc)>;
        if constexpr (std::is_same_v<Desc, PanelDesc>) {
          Layout* panel = named(Layout::create());
          panel->setBackgroundColor(desc.background);
          if (!desc.backgroundPicture.name.empty())
            panel->setBackgroundPicture(desc.backgroundPicture.name, desc.backgroundPicture.source);
          return panel;
        } else if constexpr (std::is_same_v<Desc, ButtonDesc>) {
          Button* button = named(Button::create());
          if (!desc.normal.name.empty())
            button->loadTextureNormal(desc.normal.name, desc.normal.source);
          if (!desc.pressed.name.empty())
            button->loadTexturePressed(desc.pressed.name, desc.pressed.source);
          if (!desc.disabled.name.empty())
            button->loadTextureDisabled(desc.disabled.name, desc.disabled.source);
          button->setBright(desc.bright);
          button->setZoomOnPress(desc.zoomOnPress);
          applyText(button->titleLabel(), desc.title);
          return button;
        } else if constexpr (std::is_same_v<Desc, ImageDesc>) {
          ImageView* image = named(ImageView::create());
          if (!desc.picture.name.empty())
            image->loadTexture(desc.picture.name, desc.picture.source);
          return image;
        } else if constexpr (std::is_same_v<Desc, AtlasDesc>) {
          LabelAtlas* label = named(LabelAtlas::create());
          label->setProperty(desc.text, desc.atlas.name, desc.cell.width, desc.cell.height,
                             desc.startChar, desc.atlas.source);
          return label;
        } else if constexpr (std::is_same_v<Desc, BarDesc>) {
          LoadingBar* bar = named(LoadingBar::create());
          if (!desc.picture.name.empty()) bar->loadTexture(desc.picture.name, desc.picture.source);
          bar->setDirection(desc.direction);
          bar->setPercent(desc.percent);
          return bar;
        } else {
          // The last branch takes whatever the others did not, so a new kind added to the variant
          // stops the build here until it has a branch of its own.
          static_assert(std::is_same_v<Desc, TextDesc>);
          Text* label = named(Text::create());
          applyText(label, desc);
          return label;
        }
      },
      kind);
}

// Runs after the kind's own fields are set, and the order matters for size: loading a button's
// normal picture or an image sets the content size, which the layout's explicit size must then
// override.
Widget* build(const WidgetDesc& desc) {
  Widget* widget = makeWidget(desc.kind, desc.name);
  if (!widget) return nullptr;
  widget->setTag(desc.tag);
  // Without an anchor in the layout the widget keeps its own default, which for a panel is its
  // lower-left corner.
  if (desc.anchor) widget->setAnchorPoint(*desc.anchor);
  if (desc.size) {
    // An unstretched image would take the new picture's size at its next loadTexture(), losing the
    // size given here.
    if (auto* image = dynamic_cast<ImageView*>(widget)) image->setStretched(true);
    widget->setContentSize(*desc.size);
  }
  widget->setPosition(desc.position);
  widget->setScale(desc.scale.x, desc.scale.y);
  widget->setRotation(desc.rotation);
  widget->setVisible(desc.visible);
  widget->setOpacity(desc.opacity);
  // Applied only when the layout states it, so that a button otherwise keeps the touch it turned
  // on in init().
  if (desc.touchEnabled) widget->setTouchEnabled(*desc.touchEnabled);
  widget->setEnabled(desc.enabled);
  for (const WidgetDesc& child : desc.children) {
    // The child's order is passed here because build() does not set it on the widget itself.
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
  // Nothing adds the root to a parent here, so its order is set directly instead of through
  // addChild().
  root->setLocalZOrder(data->root.zOrder);
  // Set on the root alone; layoutFileOf() reaches it from a descendant by climbing the parents.
  root->setLayoutFile(source);
  return root;
}

Widget* LayoutReader::widgetFromFile(const std::string& path) {
  FileRead file = FileUtils::shared().read(path, FileKind::Layout);
  if (!file.ok()) {
    log("LayoutReader: \"%s\": %s", path.c_str(),
        file.status == FileReadStatus::Missing ? "file not found" : file.reason.c_str());
    return nullptr;
  }
  // The path becomes the source name, used in parse messages and remembered by the root.
  return widgetFromText(file.bytes, path);
}

namespace {

// Depth first, testing a child before its descendants, so with duplicate names the first in that
// order wins. The starting node itself is not tested.
Widget* search(const Node* node, const std::string& name) {
  for (Node* child : node->getChildren()) {
    if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->getName() == name)
      return widget;
    // Goes down through nodes that are not widgets too, so widgets beneath them are still found.
    if (Widget* found = search(child, name)) return found;
  }
  return nullptr;
}

// The layout file of the nearest widget at or above `node` that remembers one.
std::string layoutFileOf(const Node* node) {
  // Starts at the node itself, so a layout placed inside another reports its own file rather than
  // the outer one. A null node skips the loop and gives the placeholder.
  for (; node; node = node->getParent()) {
    if (auto* widget = dynamic_cast<const Widget*>(node); widget && !widget->layoutFile().empty())
      return widget->layoutFile();
  }
  return "(no layout file)";
}

}  // namespace

// Searches below the root only: asking for the root's own name gives null unless a descendant
// shares it. A null root is accepted and logged as a miss.
Widget* findWidgetByName(Node* root, const std::string& name) {
  Widget* found = root ? search(root, name) : nullptr;
  if (!found) {
    log("findWidgetByName: no widget \"%s\" in \"%s\"", name.c_str(),
        root ? layoutFileOf(root).c_str() : "(no root)");
  }
  return found;
}

namespace uidetail {
// Needs a widget that was found, since its kind goes into the message; the root may be null.
void logWrongKind(const Node* root, const std::string& name, const Widget* found) {
  log("findWidgetByName: widget \"%s\" in \"%s\" is a %s, not the kind asked for", name.c_str(),
      layoutFileOf(root).c_str(), found->kind());
}
}  // namespace uidetail

}  // namespace mb
