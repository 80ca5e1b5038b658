#pragma once
// What every menu screen does with its layout: load it onto the layer, look widgets up,
// write numbers into digit labels and leave through a navigation button. A layout or widget
// that is missing has already been reported by the engine's lookup in one line; here it is
// simply null, and every helper takes null, so a screen with broken content still comes up
// and the player is never left on a dead screen.
#include <string>

#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "game/app/SceneFlow.h"

namespace mb {
class LabelAtlas;
class Node;
}  // namespace mb

// Reads the layout file and adds its root to `layer`; null when it cannot be read.
mb::Widget* addLayout(mb::Node* layer, const std::string& path);

// The widget called `name` of kind T below `root`, or null (also when `root` is null).
template <class T>
T* widgetIn(mb::Node* root, const std::string& name) {
  return root ? mb::findWidgetAs<T>(root, name) : nullptr;
}

// Writes `value` with "%d".
void showNumber(mb::LabelAtlas* label, int value);
// The label's text, "" for none (the state dump).
std::string labelText(const mb::LabelAtlas* label);

void setNodeVisible(mb::Node* node, bool visible);
// A press plays the click sound (while sound is on), then runs `callback`.
void onClick(mb::Widget* widget, mb::Widget::ClickCallback callback);

// A navigation button disables itself, so a second tap during the change does nothing, then
// takes the route named by its own widget name from `from`.
void leaveBy(Screen from, mb::Widget* button);
