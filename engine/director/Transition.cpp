#include "engine/director/Transition.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace mb {

namespace {
void drawCurtain(Renderer& renderer, const Transform& world, Rect area, Color color) {
  Quad q;
  q.color = color;
  q.corners[0] = world.apply({area.minX(), area.minY()});
  q.corners[1] = world.apply({area.maxX(), area.minY()});
  q.corners[2] = world.apply({area.maxX(), area.maxY()});
  q.corners[3] = world.apply({area.minX(), area.maxY()});
  renderer.drawQuad(q);
}
}  // namespace

TransitionScene::~TransitionScene() {
  if (in_) in_->release();
  if (out_) out_->release();
}

bool TransitionScene::initTransition(float seconds, Scene* incoming) {
  if (!incoming || !Scene::init()) return false;
  in_ = incoming;
  in_->retain();
  duration_ = std::max(0.0f, seconds);
  frames_ = Scheduler::framesFor(duration_);
  return true;
}

float TransitionScene::progress() const {
  return std::min(1.0f, static_cast<float>(elapsed_) / static_cast<float>(frames_));
}

std::string TransitionScene::layerClassName() const { return in_ ? in_->layerClassName() : ""; }

void TransitionScene::start(Scene* outgoing) {
  if (outgoing == this) return;
  if (out_) out_->release();
  out_ = outgoing;
  if (out_) out_->retain();
}

void TransitionScene::onEnter() {
  Scene::onEnter();
  // The incoming scene runs from the start, so it is already alive as it fades in.
  if (in_ && !in_->isRunning()) {
    in_->enterContext(context());
    in_->onEnter();
  }
  scheduleEveryFrame("transition", [this](float) {
    if (finished_) return;
    if (++elapsed_ >= frames_) finish();
  });
}

void TransitionScene::finish() {
  finished_ = true;
  Director::shared().replaceScene(in_);
}

void TransitionScene::onExit() {
  Scene::onExit();
  // Handing over keeps the incoming scene running; being replaced mid-way stops it.
  if (!finished_ && in_ && in_->isRunning()) in_->onExit();
}

void TransitionScene::cleanup() {
  Scene::cleanup();
  if (!finished_ && in_) in_->cleanup();
  if (out_) {
    out_->cleanup();
    out_->release();
    out_ = nullptr;
  }
}

void TransitionScene::visit(Renderer& renderer, const Transform& parentWorld, float parentOpacity) {
  drawScenes(renderer, parentWorld, parentOpacity, progress());
}

void TransitionFade::drawScenes(Renderer& renderer, const Transform& world, float opacity,
                                float t) {
  Size size = Director::shared().getVisibleSize();
  // First half: the old scene darkens; second half: the new one comes out of black.
  Scene* shown = t < 0.5f ? outScene() : inScene();
  float black = t < 0.5f ? t * 2 : (1 - t) * 2;
  // From the middle on the old scene is never drawn again: its pictures may go before the
  // new scene's are uploaded.
  if (t >= 0.5f && !outGone_) {
    outGone_ = true;
    renderer.screenReplaced();
  }
  if (shown) shown->visit(renderer, world, opacity);
  auto alpha = static_cast<std::uint8_t>(std::lround(std::clamp(black, 0.0f, 1.0f) * 255.0f));
  drawCurtain(renderer, world, {0, 0, size.width, size.height}, {0, 0, 0, alpha});
}

bool TransitionPageTurn::init(float seconds, Scene* scene, bool backwards) {
  // The game only turns pages forward; a backward turn is drawn the same way.
  (void)backwards;
  return initTransition(seconds, scene);
}

void TransitionPageTurn::drawScenes(Renderer& renderer, const Transform& world, float opacity,
                                    float t) {
  Size size = Director::shared().getVisibleSize();
  if (inScene()) inScene()->visit(renderer, world, opacity);
  if (!outScene() || t >= 1.0f) return;
  // The old page folds over toward the left edge: its visible width shrinks with an eased
  // curve while its free edge lifts, and the fold casts a shadow onto the new page.
  float eased = 1.0f - std::cos(t * kPi * 0.5f);
  float width = std::max(0.001f, 1.0f - eased);
  float lift = std::sin(t * kPi) * 0.08f;
  Transform fold;
  fold.a = width;
  fold.b = lift * width;
  fold.c = 0;
  fold.d = 1.0f - lift * 0.5f;
  fold.ty = size.height * lift * 0.25f;
  outScene()->visit(renderer, world * fold, opacity);
  float edge = size.width * width;
  auto shade = static_cast<std::uint8_t>(std::clamp(120.0f * std::sin(t * kPi), 0.0f, 255.0f));
  drawCurtain(renderer, world, {edge, 0, std::min(40.0f, size.width - edge), size.height},
              {0, 0, 0, shade});
  drawCurtain(renderer, world * fold, {size.width - 24, 0, 24, size.height},
              {255, 255, 255, static_cast<std::uint8_t>(shade / 2)});
}

}  // namespace mb
