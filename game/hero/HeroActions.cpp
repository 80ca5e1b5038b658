/*
 * Supplies the fixed data behind the hero's actions and the lookups over it. Rows must stand in
 * HeroActionId order, because heroAction uses the id as an index and checks neither its range nor
 * the row's own id. Hero::play takes the guard, state, code and movement from the row, then the
 * sounds are searched for again by state and attack code alone. That works only while no two
 * ground attack rows share a code. The reach table is separate and follows the attack codes, not
 * the rows.
 */
#include "game/hero/HeroActions.h"

namespace {
using A = HeroActionId;
// Used by the Run and Jump rows, which leave the attack code as it was. At -1 it lies outside the
// real codes 0 to 19. Ready, Hurt and Fall store 0 instead, which ends the attack's reach.
constexpr int kKeep = kKeepAtkType;
}  // namespace

// clang-format off
const std::array<HeroAction, static_cast<std::size_t>(HeroActionId::Count)> kHeroActions = {{
  {A::Ready,    "playZhunBei",    HERO_READY, HERO_READY, HERO_READY, 0,  "zhunbei",         {nullptr, nullptr}},
  {A::Slash1,       "playKan1",       HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     2,  "kan1",            {"music/shoutKan1.mp3", "music/kan1.mp3"}},
  {A::Slash2,       "playKan2",       HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     3,  "kan2",            {"music/kan2.mp3", nullptr}},
  {A::Slash3,       "playKan3",       HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     4,  "kan3",            {"music/shoutKan3.mp3", "music/kan3.mp3"}},
  {A::Slash4,       "playKan4",       HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     5,  "kan4",            {"music/kan5.mp3", nullptr}},
  {A::Slash5,       "playKan5",       HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     6,  "kan5",            {"music/shoutKan5.mp3", "music/kan4.mp3"}},
  {A::Slash6,       "playKan6",       HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     7,  "kan6",            {"music/kan5.mp3", nullptr}},
  {A::Slash7,       "playKan7",       HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     8,  "kan7",            {"music/shoutKan7.mp3", "music/kan2.mp3"}},
  {A::Slash8,       "playKan8",       HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     9,  "kan8",            {"music/kan8.mp3", nullptr}},
  {A::Slash9,       "playKan9",       HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     10, "kan9",            {"music/shoutKan9.mp3", "music/kan9.mp3"}},
  {A::Slash10,      "playKan10",      HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     11, "kan10",           {"music/kan10.mp3", nullptr}},
  {A::Slash11,      "playKan11",      HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     12, "kan11",           {"music/shoutKan11.mp3", "music/kan11.mp3"}},
  {A::Slash12,      "playKan12",      HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     13, "kan12",           {"music/kan12.mp3", nullptr}},
  {A::RunSlash,     "playRunKan",     HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     1,  "runkan",          {"music/kan4.mp3", nullptr}},
  {A::DownSlash,     "playXiaKan",     HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     14, "feralswipe",      {"music/skill5.mp3", nullptr}},
  {A::JumpDownSlash, "playTiaoXiaKan", HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     15, "lunarpounce",     {"music/skill6.mp3", nullptr}},
  {A::DownForwardSlash, "playXiaQianKan", HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     17, "savagefang",      {"music/shoutSkill2.mp3", "music/skill2.mp3"}},
  {A::SwordEdge,   "playJianFeng",   HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     18, "soultempest",     {"music/skill3.mp3", nullptr}},
  {A::Windmill,  "playDaFengChe",  HERO_ATTACK,     HERO_ATTACK,     HERO_ATTACK,     19, "rabidcyclone",    {"music/shoutSkill4.mp3", "music/skill4.mp3"}},
  // Guarded by the ground attack state although it enters the air attack state, so it may
  // replace an air slash.
  {A::MoonSlash,    "playMoonKan",    HERO_ATTACK,     HERO_ATTACK,     HERO_AIR_ATTACK, 16, "risingmoonslash", {"music/kan1.mp3", nullptr}},
  {A::AirSlash1,   "playTiaoKan1",   HERO_AIR_ATTACK, HERO_AIR_ATTACK, HERO_AIR_ATTACK, 2,  "kongzhongkan1",   {"music/kan1.mp3", nullptr}},
  {A::AirSlash2,   "playTiaoKan2",   HERO_AIR_ATTACK, HERO_AIR_ATTACK, HERO_AIR_ATTACK, 3,  "kongzhongkan2",   {"music/kan1.mp3", nullptr}},
  {A::AirSlash3,   "playTiaoKan3",   HERO_AIR_ATTACK, HERO_AIR_ATTACK, HERO_AIR_ATTACK, 4,  "kongzhongkan3",   {"music/kan1.mp3", nullptr}},
  {A::AirSlash4,   "playTiaoKan4",   HERO_AIR_ATTACK, HERO_AIR_ATTACK, HERO_AIR_ATTACK, 5,  "kongzhongkan4",   {"music/kan1.mp3", nullptr}},
  {A::Run,        "playRun",        HERO_RUN,     HERO_RUN,     HERO_RUN,     kKeep, "run",          {"music/zou.mp3", nullptr}},
  {A::Jump,       "playTiao",       HERO_JUMP,    HERO_JUMP,    HERO_JUMP,    kKeep, "tiao",         {"music/tiao.mp3", nullptr}},
  // Ground attacks are not interrupted by a hit.
  {A::Hurt,    "playJiZhong",    HERO_HURT, HERO_ATTACK,     HERO_HURT, 0,  "jizhong",         {"music/jizhong.mp3", nullptr}},
  {A::Fall,        "playDao",        HERO_FALLEN,     HERO_FALLEN,     HERO_FALLEN,     0,  "dao",             {"music/heroKill.MP3", nullptr}},
}};

// The position is the attack code, so entries must follow HeroAtk: the running slash is at 1
// although its action row comes after the twelve slashes. Air slashes 1..4 share codes 2..5 with
// ground slashes 1..4, so changing one of those entries alters both attacks. Slash 11, code 12, is
// the tallest at twice the hero's height.
const std::array<AtkReach, HeroAtk::kCount> kAtkReach = {{
  {0.0f, 0.0f},  // none
  {1.6f, 1.0f},  // running slash
  {1.4f, 1.0f}, {1.4f, 1.0f}, {1.4f, 1.0f},  // slashes 1..3, air slashes 1..3
  {1.6f, 1.0f},  // slash 4, air slash 4
  {1.6f, 1.2f},  // slash 5
  {1.4f, 1.0f},  // slash 6
  {1.6f, 1.0f},  // slash 7
  {1.6f, 1.2f},  // slash 8
  {1.8f, 1.2f},  // slash 9
  {2.5f, 1.2f},  // slash 10
  {1.6f, 2.0f},  // slash 11
  {1.6f, 1.5f},  // slash 12
  {1.4f, 1.2f},  // ground down-slash
  {1.5f, 1.0f},  // jump-down slash
  {1.5f, 1.2f},  // skill 1
  {1.5f, 1.0f},  // skill 2
  {1.2f, 1.0f},  // skill 3
  {1.5f, 1.0f},  // skill 4
}};
// clang-format on

const HeroAction& heroAction(HeroActionId id) { return kHeroActions[static_cast<std::size_t>(id)]; }

// Either match refuses the action. Hurt is the row with two different guards: it is refused in
// HERO_HURT and HERO_ATTACK but accepted in HERO_RUN. The other rows repeat one state, so their
// second test adds nothing.
bool guardedBy(const HeroAction& action, HEROSTATE state) {
  return state == action.guard || state == action.alsoGuard;
}

// The first matching row wins, so row order matters for states with several rows. HERO_AIR_ATTACK
// stops at MoonSlash, ahead of the air slashes; a new sound given to an air slash row alone would
// not be heard.
std::vector<const char*> heroSoundsFor(HEROSTATE state, int atkType) {
  // A ground attack sounds by its attack code; every other state has one sound whatever the
  // code (all air attacks share the light slash).
  for (const HeroAction& action : kHeroActions) {
    // Compares the state the action enters, not its guards, which differ for MoonSlash and Hurt.
    if (action.state != state) continue;
    // With code 4, the rows of slashes 1 and 2 (codes 2 and 3) are passed over and Slash3 supplies
    // its shout and slash.
    if (state == HERO_ATTACK && action.atkType != atkType) continue;
    // Holds only pointers to string literals, which live as long as the program, so the caller has
    // nothing to free.
    std::vector<const char*> sounds;
    // Skipping null entries spares the caller a test and keeps the shout ahead of the slash. Ready
    // has two nulls and so yields an empty list.
    for (const char* s : action.sounds)
      if (s) sounds.push_back(s);
    return sounds;
  }
  // Each named state has a row, so among them only HERO_ATTACK gets here, with a code no ground
  // attack uses, such as 0 or 16.
  return {};
}
