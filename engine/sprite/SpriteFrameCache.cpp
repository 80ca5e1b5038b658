#include "engine/sprite/SpriteFrameCache.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/services/Services.h"
#include "engine/sprite/SheetData.h"
#include "engine/sprite/TextureCache.h"

namespace mb {

namespace {

// A descriptor names its texture relative to its own folder; a name that climbs out of that
// folder or is absolute could point the loader anywhere on the device, so it is refused.
bool staysInFolder(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::shared() { return Services::current().spriteFrames(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
  return addSheet(plistPath, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath,
                                               const std::string& texturePath) {
  return addSheet(plistPath, &texturePath);
}

bool SpriteFrameCache::addSheet(const std::string& plistPath, const std::string* texturePath) {
  if (loadedSheets_.count(plistPath)) return true;
  auto fail = [&](const std::string& why) {
    log("SpriteFrameCache: cannot load \"%s\": %s", plistPath.c_str(), why.c_str());
    return false;
  };
  FileRead file = FileUtils::shared().read(plistPath, FileKind::Sheet);
  if (!file.ok())
    return fail(file.status == FileReadStatus::Missing ? "file not found" : file.reason);
  std::string why;
  auto sheet = parseSheetData(file.bytes, &why);
  if (!sheet) return fail(why);

  std::string textureFile;
  if (texturePath) {
    textureFile = *texturePath;
  } else {
    if (sheet->textureFileName.empty()) return fail("no texture named in \"metadata\"");
    if (!staysInFolder(sheet->textureFileName))
      return fail("texture name \"" + sheet->textureFileName + "\" leaves the sheet's folder");
    textureFile = folderOf(plistPath) + sheet->textureFileName;
  }
  Texture* texture = TextureCache::shared().addImage(textureFile, &why);
  if (!texture) return fail("texture \"" + textureFile + "\": " + why);

  // Every frame is made before any is added, so a bad sheet adds nothing.
  std::vector<RefPtr<SpriteFrame>> made;
  made.reserve(sheet->frames.size());
  for (const SheetFrame& f : sheet->frames) {
    SpriteFrame* frame = SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.sourceSize);
    if (!frame)
      return fail("frame \"" + f.name + "\" lies outside texture \"" + textureFile + "\"");
    made.emplace_back(frame);
  }
  for (size_t i = 0; i < made.size(); ++i) frames_[sheet->frames[i].name] = made[i];
  loadedSheets_.insert(plistPath);
  // The pixels were decoded to check the texture; they are decoded again from its file when
  // it is first drawn, so the sheets of fighters a battle does not show hold none.
  texture->releasePixels();
  return true;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = frames_.find(name);
  if (it == frames_.end()) {
    log("SpriteFrameCache: no frame named \"%s\"", name.c_str());
    return nullptr;
  }
  return it->second.get();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (frame) frames_[name] = frame;
}

void SpriteFrameCache::removeAll() {
  frames_.clear();
  loadedSheets_.clear();
}

}  // namespace mb
