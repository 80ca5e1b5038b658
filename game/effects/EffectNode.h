#pragma once
// The shape shared by the game's small skeletal-animation nodes: a static factory that runs
// the set-up and hands the node to the autorelease pool. A one-shot effect also starts its
// removal timer at set-up; its creator adds it to a parent, places it and plays its first
// movement (playWithIndex(0)). The timer does not wait for the movement: the node goes when
// its life is over, even if the movement loops or is longer.
//
// A node whose armature is not loaded cannot be shown, so its set-up fails with one log line
// and the factory yields null.
#include <string>

#include "engine/armature/Armature.h"

// Sets `node` up from the armature `armature`; false when it is not loaded.
bool setUpEffectNode(mb::Armature& node, const std::string& armature);
// Makes `node` remove itself from its parent `life` seconds from now.
void scheduleEffectRemoval(mb::Armature& node, float life);

// A one-shot effect: Self names its armature (kArmature) and life in seconds (kLife).
template <class Self>
class OneShotEffect : public mb::Armature {
 public:
  static Self* create() { return mb::makeAutoreleased<Self>(); }
  bool init() override {
    if (!setUpEffectNode(*this, Self::kArmature)) return false;
    scheduleEffectRemoval(*this, Self::kLife);
    return true;
  }
};

// A node that stays until its owner removes it: Self names its armature (kArmature).
template <class Self>
class LastingAnimation : public mb::Armature {
 public:
  static Self* create() { return mb::makeAutoreleased<Self>(); }
  bool init() override { return setUpEffectNode(*this, Self::kArmature); }
};
