#pragma once
// Turns a screen description (content/layouts/data/screens/*.json, written for people) into
// the engine's layout document (docs/formats/layout.md). The description names each widget
// by its kind ("button": "play"), takes looks from shared styles (button frames, digit
// atlases, colours) and may repeat a widget template over a grid or a table of points, so
// the 44 tollgates or the twelve combo buttons are one entry each. See docs/content-layouts.md.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace mb::content::layouts {

// Reads a shared data file named in a description ("@tollgatePath.json"); throws when it
// cannot.
using IncludeLoader = std::function<nlohmann::json(const std::string& name)>;

// The engine document for `screen`, with `styles` the shared style table. Throws
// std::runtime_error naming the widget and the reason on any mistake: an unknown key or
// style, a name used twice, widgets of an "apart" group whose rectangles overlap.
nlohmann::json compileLayout(const nlohmann::json& screen, const nlohmann::json& styles,
                             const IncludeLoader& include);

// The content path the description writes: its "file", which must be
// "<stem>/<stem>.ExportJson" for the description file "<stem>.json".
std::string layoutOutputPath(const nlohmann::json& screen, const std::string& descriptionStem);

}  // namespace mb::content::layouts
