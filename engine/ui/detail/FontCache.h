#pragma once
// Internal to the widgets: the fonts text labels measure and rasterise with, opened once per
// file and pixel size, and the sheets their lines go on. A bare file name that is not content falls
// back to the system's DejaVu folder, so the engine's default font is always at hand.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/ui/TextSheet.h"

typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name

namespace mb {
class Services;
}

namespace mb::uidetail {

inline constexpr char kSystemFontFolder[] = "/usr/share/fonts/truetype/dejavu/";

class FontCache {
 public:
  static FontCache& shared();
  ~FontCache();
  // The font, or null after one log line per file that cannot be opened. The pointer is
  // good until the next call: callers use it at once and do not keep it.
  TTF_Font* font(const std::string& file, int pixelSize);
  std::size_t openFonts() const { return fonts_.size(); }
  // The sheets the lines rasterised with these fonts are placed on.
  TextSheets& sheets() { return sheets_; }

  // A game uses a handful of fonts and sizes; beyond these the cache starts afresh, so odd
  // content cannot make it grow without end.
  static constexpr std::size_t kMaxOpenFonts = 16;
  static constexpr std::size_t kMaxRememberedFailures = 64;

 private:
  friend class mb::Services;
  FontCache() = default;
  std::string locate(const std::string& file) const;
  void closeAll();

  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::set<std::string> failed_;
  TextSheets sheets_;
  bool ready_ = false;
  bool initFailed_ = false;
};

}  // namespace mb::uidetail
