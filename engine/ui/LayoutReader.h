#pragma once
// Layout files ("*.ExportJson", described in docs/formats/layout.md) turned into widget trees,
// and the lookup of widgets by name below a root. Bad content never stops the game: a file
// that is missing or malformed yields null and one log line with the file and the reason.
#include <string>
#include <string_view>

#include "engine/ui/Widget.h"

namespace mb {

class LayoutReader {
 public:
  // The root widget of the layout file at a content path, autoreleased, with its file
  // remembered; null (and one log line) when the file cannot be read or is malformed.
  static Widget* widgetFromFile(const std::string& path);
  // The same for a document in memory; `source` stands for the file in messages.
  static Widget* widgetFromText(std::string_view text, const std::string& source);
};

// The first widget named `name` anywhere below `root` (depth first, children in z-order),
// or null and one log line naming the widget and the layout file the tree came from.
Widget* findWidgetByName(Node* root, const std::string& name);

namespace uidetail {
void logWrongKind(const Node* root, const std::string& name, const Widget* found);
}

// The same, cast to the expected kind; a widget of another kind also yields null and a line.
template <class T>
T* findWidgetAs(Node* root, const std::string& name) {
  Widget* widget = findWidgetByName(root, name);
  if (!widget) return nullptr;
  T* typed = dynamic_cast<T*>(widget);
  if (!typed) uidetail::logWrongKind(root, name, widget);
  return typed;
}

}  // namespace mb
