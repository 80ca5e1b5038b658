#include "game/effects/EffectNode.h"

#include "engine/actions/Actions.h"

bool setUpEffectNode(mb::Armature& node, const std::string& armature) {
  // Armature::init writes the log line when the armature is not loaded.
  return node.init(armature);
}

void scheduleEffectRemoval(mb::Armature& node, float life) {
  node.runAction(mb::Sequence::create({mb::DelayTime::create(life), mb::RemoveSelf::create()}));
}
