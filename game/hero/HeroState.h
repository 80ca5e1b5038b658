#pragma once
// The hero's state numbers and attack codes. Other subsystems compare them by number (the
// landing rule looks for atkType 15, the damage table is indexed by atkType), so the values
// are fixed.

enum HEROSTATE {
  HERO_READY = 0,       // standing ready
  HERO_ATTACK = 1,      // a ground attack plays (combo, running slash, down-slashes, skills 2..4)
  HERO_AIR_ATTACK = 2,  // an air attack plays (air slash, skill 1)
  HERO_RUN = 3,         // running
  HERO_JUMP = 4,        // airborne
  HERO_HURT = 5,        // hit reaction
  HERO_FALLEN = 6,      // fallen
};

// Values of Hero::atkType: which attack is under way.
namespace HeroAtk {
constexpr int kNone = 0;
constexpr int kRunSlash = 1;
constexpr int kSlash1 = 2;             // combo slashes 1..12 are kSlash1 .. kSlash1 + 11 (2..13)
constexpr int kAirSlash1 = 2;          // air slashes 1..4 are 2..5
constexpr int kDownSlash = 14;         // ground down-slash
constexpr int kJumpDownSlash = 15;     // jump-down slash
constexpr int kMoonSlash = 16;         // skill 1
constexpr int kDownForwardSlash = 17;  // skill 2
constexpr int kSwordEdge = 18;         // skill 3
constexpr int kWindmill = 19;          // skill 4
constexpr int kCount = 20;
}  // namespace HeroAtk
