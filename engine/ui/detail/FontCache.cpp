#include "engine/ui/detail/FontCache.h"

#include <SDL_ttf.h>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/services/Services.h"

namespace mb::uidetail {

FontCache& FontCache::shared() { return Services::current().fonts(); }

FontCache::~FontCache() { closeAll(); }

void FontCache::closeAll() {
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  fonts_.clear();
}

std::string FontCache::locate(const std::string& file) const {
  // The font library opens the file itself; it is checked as every read file is first.
  std::string content = FileUtils::shared().fullPath(file);
  if (checkFile(content, FileKind::Font).ok()) return content;
  // Only a plain file name may come from the system folder: a path stays a content path.
  if (file.find('/') == std::string::npos) {
    std::string system = std::string(kSystemFontFolder) + file;
    if (checkFile(system, FileKind::Font).ok()) return system;
  }
  return {};
}

TTF_Font* FontCache::font(const std::string& file, int pixelSize) {
  auto key = std::make_pair(file, pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (failed_.count(file)) return nullptr;
  if (!ready_ && !initFailed_) {
    // The font library needs no video: text can be measured in headless runs.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
      initFailed_ = true;
      log("Text: the font library cannot start: %s", TTF_GetError());
    } else {
      ready_ = true;
    }
  }
  if (!ready_) return nullptr;
  std::string path = locate(file);
  TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
  if (!font) {
    if (failed_.size() >= kMaxRememberedFailures) failed_.clear();
    failed_.insert(file);
    log("Text: font \"%s\": %s", file.c_str(), path.empty() ? "not found" : TTF_GetError());
    return nullptr;
  }
  if (fonts_.size() >= kMaxOpenFonts) closeAll();
  fonts_[key] = font;
  return font;
}

}  // namespace mb::uidetail
