#pragma once
// One bone of an armature node. Bones are nodes nested as the bone tree is (a root bone is a
// child of its armature), so a bone's world transform is its chain of parents' transforms,
// the armature's own scale or mirror included. Each display picture is a child node of its
// bone; one of them (or none) is shown. Bones are drawn by their armature in its bone order,
// not by the usual walk of the node tree.
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/armature/BonePose.h"
#include "engine/core/Node.h"

namespace mb {

class Armature;

class Bone : public Node {
 public:
  using Node::init;

  const std::string& getBoneName() const { return data_->name; }
  const BoneData& getBoneData() const { return *data_; }
  Armature* getArmature() const { return armature_; }
  Bone* getParentBone() const { return parentBone_; }

  // The node of the picture shown now (null when the bone shows none). Its world transform
  // places the picture on screen.
  Node* getDisplayRenderNode() const;
  int getDisplayIndex() const { return display_; }
  int getDisplayCount() const { return static_cast<int>(displays_.size()); }
  // Shows display `index`, or nothing for -1. An index out of range logs one line and changes
  // nothing. The choice holds until the playing movement next switches this bone's picture.
  bool changeDisplayWithIndex(int index);

  // Drawing happens through the armature.
  void visit(Renderer&, const Transform&, float) override {}

  // For the armature: set up from the data, with one node per display (a missing picture
  // becomes an empty node so indices keep their meaning).
  bool init(Armature* armature, const BoneData* data);
  void setParentBone(Bone* parent) { parentBone_ = parent; }
  // Takes a sampled pose. The display changes only when the sampled display does, so a
  // display chosen in code stays until the movement itself switches.
  void applyPose(const BonePose& pose);
  // Forgets the last sampled display, so the next pose sets its display whatever it is.
  void resetAnimatedDisplay() { animatedDisplay_ = kNoDisplay; }
  // Draws the shown display and anything else attached to the bone, except child bones.
  void drawContent(Renderer& renderer, const Transform& boneWorld, float opacity);

 private:
  static constexpr int kNoDisplay = -2;
  void showDisplay(int index);

  Armature* armature_ = nullptr;
  const BoneData* data_ = nullptr;
  Bone* parentBone_ = nullptr;
  std::vector<Node*> displays_;  // children of this bone
  int display_ = -1;
  int animatedDisplay_ = kNoDisplay;
};

}  // namespace mb
