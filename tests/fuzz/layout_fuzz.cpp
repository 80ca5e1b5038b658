// Feeds arbitrary bytes to the layout reader. Beyond not crashing: a tree that is read must
// survive entering a scene, touches, drawing and leaving again, every named widget must be
// found by its name, and every progress bar must read within 0..100.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "FuzzServices.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/TextureCache.h"
#include "engine/ui/UI.h"

namespace {

void check(mb::Node* root, mb::Node* node) {
  for (mb::Node* child : node->getChildren()) {
    if (auto* widget = dynamic_cast<mb::Widget*>(child)) {
      mb::Widget* found =
          widget->getName().empty() ? widget : mb::findWidgetByName(root, widget->getName());
      if (!found || found->getName() != widget->getName()) __builtin_trap();
      if (auto* bar = dynamic_cast<mb::LoadingBar*>(widget)) {
        if (!(bar->getPercent() >= 0 && bar->getPercent() <= 100)) __builtin_trap();
      }
    }
    check(root, child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzServices();
  mb::LogBook::shared().setEcho(false);
  // Sizes only: the fuzzer is after the reader, not the picture decoders.
  mb::TextureCache::shared().setDecodePixels(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  mb::LogBook::shared().clear();
  mb::Widget* root = mb::LayoutReader::widgetFromText(text, "fuzz.ExportJson");
  if (root) {
    check(root, root);
    mb::Scene* scene = mb::Scene::create();
    scene->addChild(root);
    scene->onEnter();
    mb::EventDispatcher& input = mb::Director::shared().getEventDispatcher();
    const mb::Vec2 points[] = {{0, 0}, {400, 240}, {799, 479}};
    for (const mb::Vec2& p : points) {
      input.dispatchTouch(mb::TouchPhase::Began, 0, p, scene);
      input.dispatchTouch(mb::TouchPhase::Ended, 0, p, scene);
    }
    mb::NullRenderer renderer;
    renderer.beginFrame();
    scene->visit(renderer, mb::Transform::identity(), 1.0f);
    renderer.endFrame();
    scene->onExit();
    scene->cleanup();
  }
  mb::AutoreleasePool::shared().drain();
  return 0;
}
