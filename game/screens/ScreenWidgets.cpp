/*
 * Null-tolerant glue between screens and their layouts: a press goes through onClick to the
 * screen's handler, which may pass the button on to leaveBy.
 */
#include "game/screens/ScreenWidgets.h"

#include "engine/core/Log.h"
#include "engine/ui/LabelAtlas.h"
#include "game/app/ClickSound.h"

mb::Widget* addLayout(mb::Node* layer, const std::string& path) {
  mb::Widget* root = mb::LayoutReader::widgetFromFile(path);
  if (root && layer) layer->addChild(root);
  return root;
}

void showNumber(mb::LabelAtlas* label, int value) {
  if (label) label->setStringValue(mb::format("%d", value));
}

std::string labelText(const mb::LabelAtlas* label) {
  return label ? label->getStringValue() : std::string();
}

void setNodeVisible(mb::Node* node, bool visible) {
  if (node) node->setVisible(visible);
}

void onClick(mb::Widget* widget, mb::Widget::ClickCallback callback) {
  if (!widget) return;
  // The listener keeps the callback, so whatever it captures must live as long as the widget can
  // be clicked.
  widget->addClickEventListener([callback = std::move(callback)](mb::Widget* sender) {
    playClickSound();
    if (callback) callback(sender);
  });
}

// The widget's name is the route key: the map's "skillButton" becomes followRoute(Screen::Map,
// "skillButton"), so renaming it in the layout changes the route asked for.
void leaveBy(Screen from, mb::Widget* button) {
  if (!button) return;
  button->setEnabled(false);
  followRoute(from, button->getName());
}
