/*
 * Creates one child node per display up front, then switches pictures by visibility alone, with at
 * most one display visible. changeDisplayWithIndex() and applyPose() both go through
 * showDisplay(), which keeps display_ and the visible node in step.
 */
#include "engine/armature/Bone.h"

#include <cmath>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"

namespace mb {

bool Bone::init(Armature* armature, const BoneData* data) {
  if (!Node::init()) return false;
  armature_ = armature;
  data_ = data;
  setName(data->name);
  DisplayFactory& factory = ArmatureDataManager::shared().displayFactory();
  for (const DisplayData& d : data->displays) {
    Node* node = factory.createDisplay(d);
    if (!node) node = Node::create();
    node->setAnchorPoint(d.anchor);
    node->setPosition(d.offset);
    node->setVisible(false);
    addChild(node);
    displays_.push_back(node);
  }
  // display_ starts at -1 with each node hidden, so a rest display of -1 needs no work.
  showDisplay(data->restDisplay);
  return true;
}

Node* Bone::getDisplayRenderNode() const {
  return display_ >= 0 ? displays_[static_cast<size_t>(display_)] : nullptr;
}

void Bone::showDisplay(int index) {
  if (index == display_) return;
  if (Node* old = getDisplayRenderNode()) old->setVisible(false);
  display_ = index;
  if (Node* now = getDisplayRenderNode()) now->setVisible(true);
}

bool Bone::changeDisplayWithIndex(int index) {
  if (index < -1 || index >= getDisplayCount()) {
    log("Armature %s, bone %s: no display %d", armature_->getArmatureName().c_str(),
        data_->name.c_str(), index);
    return false;
  }
  showDisplay(index);
  return true;
}

void Bone::applyPose(const BonePose& pose) {
  setPosition(pose.transform.x, pose.transform.y);
  setRotation(pose.transform.rotation);
  setScale(pose.transform.scaleX, pose.transform.scaleY);
  // Rounds to the nearest step; the cast alone would turn 254.6 into 254.
  setOpacity(static_cast<std::uint8_t>(std::lround(pose.opacity)));
  // Compares with the last sampled display, not the shown one. If code picks 2 while the movement
  // keeps sampling 0, then 2 stays until the sample changes.
  if (pose.display != animatedDisplay_) {
    animatedDisplay_ = pose.display;
    showDisplay(pose.display);
  }
}

void Bone::drawContent(Renderer& renderer, const Transform& boneWorld, float opacity) {
  // Child bones are among the children too; their visit() draws nothing (the armature draws
  // every bone in its own order), so all children can be visited alike.
  for (Node* child : getChildren()) child->visit(renderer, boneWorld, opacity);
}

}  // namespace mb
