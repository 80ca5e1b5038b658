#pragma once
// A node that shows one armature: its bones as child nodes, each showing one of its display
// pictures, posed by the movement playing. The data is shared with every other node of the
// same armature (see ArmatureDataManager).
//
// The content size is the bounding box of the displays in the first frame of the first
// movement (the rest pose when there are no movements). The skeleton's origin sits at the
// node's position; getDisplayBox() gives where the box lies around it.
//
// Once in the running scene the node advances its animation one frame per frame by itself;
// headless code may call getAnimation()->advance() directly.
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/Bone.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace mb {

class Armature : public Node {
 public:
  using Node::init;

  // A node of the loaded armature `name`; null (with one log line) when none is loaded.
  static Armature* create(const std::string& name);
  bool init(const std::string& name);
  Armature();
  ~Armature() override;

  ArmatureAnimation* getAnimation() { return &animation_; }
  const std::string& getArmatureName() const { return data_->name; }
  const ArmatureData& getArmatureData() const { return *data_; }

  // The bone called `name`, or null.
  Bone* getBone(const std::string& name) const;
  // In the order of the data's bones.
  const std::vector<Bone*>& getBones() const { return bones_; }
  // The rectangle, in this node's space, whose size is the content size.
  const Rect& getDisplayBox() const { return displayBox_; }

  // Lights every bone up with `color` (additively, its alpha the strength), fading out
  // over `seconds` of the armature's own frames. Only drawing sees it.
  void flash(Color color, float seconds);
  // The flash as drawn this frame (alpha 0 when none).
  Color currentFlash() const;

  void onEnter() override;
  void draw(Renderer& renderer, const Transform& world, float opacity) override;

 private:
  // The bones' transforms relative to `base`, with their visibility and opacity, parents
  // first; filled into the scratch lists below.
  void poseBones(const Transform& base, float opacity);
  Rect measureFirstFrame();

  std::shared_ptr<const ArmatureData> data_;
  std::vector<Bone*> bones_;  // owned as children
  ArmatureAnimation animation_;
  Rect displayBox_;
  std::vector<Transform> boneWorld_;
  std::vector<float> boneOpacity_;
  std::vector<char> boneVisible_;
  Color flash_{0, 0, 0, 0};
  float flashSeconds_ = 0;
  float flashLeft_ = 0;
};

}  // namespace mb
