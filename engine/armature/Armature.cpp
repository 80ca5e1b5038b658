/*
 * Builds a node's bones from the shared armature data, keeps them posed and draws them as one
 * skeleton. Set-up creates and links the bones, measures the first frame for the content size and
 * ends in the rest pose. From then on the animation poses the bones, and drawing combines their
 * transforms down the tree into scratch lists before drawing them one by one. The per-bone lists
 * share the index of the data's bones.
 */
#include "engine/armature/Armature.h"

#include <algorithm>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"

namespace mb {

namespace {
const char* const kUpdateKey = "armature.animation";
}

Armature* Armature::create(const std::string& name) { return makeAutoreleased<Armature>(name); }

Armature::Armature() : animation_(*this) {}

Armature::~Armature() = default;

bool Armature::init(const std::string& name) {
  if (!Node::init()) return false;
  data_ = ArmatureDataManager::shared().getArmatureData(name);
  if (!data_) {
    log("Armature::create: no armature \"%s\" is loaded", name.c_str());
    return false;
  }
  bones_.resize(data_->bones.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    bones_[i] = makeAutoreleased<Bone>(this, &data_->bones[i]);
    if (!bones_[i]) return false;
  }
  // Parents first, so each bone goes under a parent already in place.
  for (int i : data_->parentsFirst) {
    Bone* bone = bones_[static_cast<size_t>(i)];
    int parent = data_->bones[static_cast<size_t>(i)].parent;
    Node* home = parent < 0 ? static_cast<Node*>(this) : bones_[static_cast<size_t>(parent)];
    bone->setParentBone(parent < 0 ? nullptr : bones_[static_cast<size_t>(parent)]);
    home->addChild(bone, data_->bones[static_cast<size_t>(i)].z);
  }
  boneWorld_.resize(bones_.size());
  boneOpacity_.resize(bones_.size());
  boneVisible_.resize(bones_.size());
  // Needs the scratch lists sized above and leaves the bones in the first frame's pose.
  // applyRestPose() then replaces that pose and sizes the list of shown poses that starting a
  // movement writes into.
  displayBox_ = measureFirstFrame();
  setContentSize(displayBox_.size);
  animation_.applyRestPose();
  return true;
}

Bone* Armature::getBone(const std::string& name) const {
  int index = data_->boneIndex(name);
  return index < 0 ? nullptr : bones_[static_cast<size_t>(index)];
}

void Armature::onEnter() {
  Node::onEnter();
  // Scheduled here rather than at set-up so that a node cleaned up and added again runs.
  if (!isScheduled(kUpdateKey))
    scheduleEveryFrame(kUpdateKey, [this](float dt) {
      animation_.update(dt);
      flashLeft_ = std::max(0.0f, flashLeft_ - dt);
    });
}

void Armature::flash(Color color, float seconds) {
  flash_ = color;
  // The floor keeps currentFlash() from dividing by zero; a flash of 0 seconds is gone after the
  // next 1/60 s update.
  flashSeconds_ = std::max(seconds, 1e-3f);
  flashLeft_ = flashSeconds_;
}

Color Armature::currentFlash() const {
  if (flashLeft_ <= 0) return {0, 0, 0, 0};
  // Eased out: bright at once, then quickly fading.
  const float t = flashLeft_ / flashSeconds_;
  Color c = flash_;
  // At half time t is 0.5, so an alpha of 200 draws as 50.
  c.a = static_cast<std::uint8_t>(static_cast<float>(flash_.a) * t * t);
  return c;
}

void Armature::poseBones(const Transform& base, float opacity) {
  for (int i : data_->parentsFirst) {
    auto b = static_cast<size_t>(i);
    int parent = data_->bones[b].parent;
    // For a root bone this wraps to a huge index, so it is used only behind the parent < 0 tests.
    auto p = static_cast<size_t>(parent);
    const Bone* bone = bones_[b];
    boneWorld_[b] = (parent < 0 ? base : boneWorld_[p]) * bone->nodeToParentTransform();
    boneOpacity_[b] = (parent < 0 ? opacity : boneOpacity_[p]) * (bone->getOpacity() / 255.0f);
    // A hidden bone hides its whole subtree.
    boneVisible_[b] = (parent < 0 || boneVisible_[p]) && bone->isVisible();
  }
}

Rect Armature::measureFirstFrame() {
  std::vector<BonePose> pose;
  animation_.samplePose(0, 0.0f, pose);
  for (size_t i = 0; i < bones_.size(); ++i) {
    bones_[i]->resetAnimatedDisplay();
    bones_[i]->applyPose(pose[i]);
  }
  poseBones(Transform::identity(), 1.0f);
  // The first box seeds the bounds, so the origin is not pulled in: x ranges 10..30 and 20..50
  // give x 10 and width 40. With nothing to show the result is an empty rectangle at the origin.
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (size_t i = 0; i < bones_.size(); ++i) {
    Node* display = bones_[i]->getDisplayRenderNode();
    if (!display || !boneVisible_[i]) continue;
    const Size& size = display->getContentSize();
    Rect box = (boneWorld_[i] * display->nodeToParentTransform())
                   .applyToRect({0, 0, size.width, size.height});
    if (!any) {
      x0 = box.minX(), y0 = box.minY(), x1 = box.maxX(), y1 = box.maxY();
      any = true;
    } else {
      x0 = std::min(x0, box.minX()), y0 = std::min(y0, box.minY());
      x1 = std::max(x1, box.maxX()), y1 = std::max(y1, box.maxY());
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void Armature::draw(Renderer& renderer, const Transform& world, float opacity) {
  poseBones(world, opacity);
  const Color lit = currentFlash();
  FlashingRenderer flashing(renderer, lit);
  Renderer& target = lit.a > 0 ? static_cast<Renderer&>(flashing) : renderer;
  // The order is by z across the whole skeleton, so a child can be drawn before its parent.
  for (int i : data_->drawOrder) {
    auto b = static_cast<size_t>(i);
    if (boneVisible_[b]) bones_[b]->drawContent(target, boneWorld_[b], boneOpacity_[b]);
  }
}

}  // namespace mb
