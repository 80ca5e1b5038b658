#include "tests/quality/MonkeyScript.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "engine/ui/LayoutReader.h"

namespace fs = std::filesystem;

namespace quality {

std::vector<mb::Vec2> layoutHotSpots(const std::string& contentDir) {
  mb::FileUtils::shared().setContentRoot(contentDir);
  mb::TextureCache::shared().setDecodePixels(false);
  // Widgets are placed inside their parents' pictures, whose sizes come from the sheets.
  for (const char* sheet : {"normal", "map/map"})
    mb::SpriteFrameCache::shared().addSpriteFramesWithFile(std::string(sheet) + ".plist",
                                                           std::string(sheet) + ".pvr.ccz");
  std::vector<mb::Vec2> spots;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(contentDir))
    if (entry.path().extension() == ".ExportJson" &&
        entry.path().stem() == entry.path().parent_path().filename())
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());  // the same spots, in the same order, every time
  for (const fs::path& file : files) {
    std::string relative = fs::relative(file, contentDir).string();
    mb::Widget* root = mb::LayoutReader::widgetFromFile(relative);
    if (!root) continue;
    root->retain();
    std::function<void(mb::Node*)> walk = [&](mb::Node* node) {
      auto* widget = dynamic_cast<mb::Widget*>(node);
      bool tollgate = node->getName().rfind("tollgate", 0) == 0;
      // Weights, as copies: a button three, a tollgate spot one, but the first tollgates,
      // open on a fresh save, many, so that the monkey gets into battles and their panels.
      int copies = 0;
      if (tollgate)
        copies = node->getName() == "tollgate1" ? 60 : node->getName() == "tollgate2" ? 10 : 1;
      else if (widget && std::string(widget->kind()) == "Button")
        copies = 3;
      for (int i = 0; i < copies; ++i) spots.push_back(node->getWorldBoundingBox().center());
      for (mb::Node* child : node->getChildren()) walk(child);
    };
    walk(root);
    root->release();
  }
  // Nothing of the layouts or sheets outlives the reading (no frame will drain the pool).
  mb::AutoreleasePool::shared().drain();
  mb::SpriteFrameCache::shared().removeAll();
  mb::TextureCache::shared().removeAll();
  mb::AutoreleasePool::shared().drain();
  return spots;
}

namespace {

class Writer {
 public:
  void touch(long frame, int id, const char* phase, mb::Vec2 p) {
    char line[128];
    std::snprintf(line, sizeof line, "at %ld touch %d %s %.1f %.1f\n", frame, id, phase, p.x, p.y);
    out_ << line;
  }
  void key(long frame, bool press, int code) {
    out_ << "at " << frame << " key " << (press ? "press " : "release ") << code << "\n";
  }
  void raw(const std::string& text) { out_ << text; }
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

}  // namespace

std::string monkeyScript(std::uint32_t seed, long frames, const std::vector<mb::Vec2>& hotSpots) {
  std::mt19937 rng(seed);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto anywhere = [&]() {
    return mb::Vec2(static_cast<float>(uniform(0, 800)), static_cast<float>(uniform(0, 480)));
  };
  auto target = [&]() {
    if (hotSpots.empty() || uniform(0, 1) == 0) return anywhere();
    mb::Vec2 spot =
        hotSpots[static_cast<size_t>(uniform(0, static_cast<int>(hotSpots.size()) - 1))];
    return spot +
           mb::Vec2(static_cast<float>(uniform(-12, 12)), static_cast<float>(uniform(-12, 12)));
  };

  Writer w;
  w.raw("# monkey: seed " + std::to_string(seed) + ", " + std::to_string(frames) + " frames\n");
  w.raw("seed " + std::to_string(seed) + "\nclock 1700000000\n");
  long f = 0;
  while (f < frames) {
    int what = uniform(0, 99);
    if (what < 40) {  // a tap, held for 0 to 10 frames
      mb::Vec2 p = target();
      int finger = uniform(1, 3);
      int hold = uniform(0, 10);
      w.touch(f, finger, "begin", p);
      w.touch(f + hold, finger, "end", p);
      f += hold;
    } else if (what < 55) {  // a drag in a few steps
      mb::Vec2 from = target(), to = anywhere();
      int steps = uniform(1, 8);
      w.touch(f, 1, "begin", from);
      for (int s = 1; s <= steps; ++s) {
        float t = static_cast<float>(s) / static_cast<float>(steps);
        w.touch(f + s * 2, 1, "move", from + (to - from) * t);
      }
      w.touch(f + steps * 2 + 1, 1, "end", to);
      f += steps * 2 + 1;
    } else if (what < 67) {  // the joystick held one way, maybe with attack taps meanwhile
      mb::Vec2 centre(100, 100);
      mb::Vec2 push(static_cast<float>(uniform(-70, 70)), static_cast<float>(uniform(-70, 70)));
      int hold = uniform(10, 120);
      w.touch(f, 4, "begin", centre);
      w.touch(f + 1, 4, "move", centre + push);
      for (int t = 2; t < hold; t += uniform(3, 20)) {
        mb::Vec2 p = target();
        w.touch(f + t, 5, "begin", p);
        w.touch(f + t, 5, "end", p);
      }
      w.touch(f + hold, 4, uniform(0, 4) == 0 ? "cancel" : "end", centre + push);
      f += hold;
    } else if (what < 75) {  // two fingers at once
      mb::Vec2 a = target(), b = target();
      w.touch(f, 2, "begin", a);
      w.touch(f, 3, "begin", b);
      w.touch(f + uniform(0, 4), 3, "end", b);
      w.touch(f + uniform(0, 4), 2, "end", a);
      f += 4;
    } else if (what < 80) {  // a touch the system takes away
      mb::Vec2 p = target();
      w.touch(f, 1, "begin", p);
      w.touch(f + uniform(0, 5), 1, "cancel", p);
    } else if (what < 84) {  // stray events: a move or an end with no begin
      w.touch(f, uniform(6, 9), uniform(0, 1) ? "move" : "end", anywhere());
    } else if (what < 92) {  // the back key (6), press and release
      w.key(f, true, 6);
      w.key(f + uniform(0, 30), false, 6);
    } else if (what < 95) {  // another key
      int code = uniform(0, 300);
      w.key(f, true, code);
      w.key(f + uniform(0, 10), false, code);
    }
    // Random timing: often the next frame, sometimes a pause of a few seconds.
    int gap = uniform(0, 99);
    f += gap < 50 ? uniform(0, 6) : gap < 90 ? uniform(6, 40) : uniform(60, 300);
  }
  w.raw("at " + std::to_string(frames) + " quit\n");
  return w.text();
}

}  // namespace quality
