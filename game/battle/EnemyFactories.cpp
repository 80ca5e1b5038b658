/*
 * Maps a kind number to a function that builds that enemy, through a constant table filled with
 * instances of one template.
 */
#include "game/battle/EnemyFactories.h"

#include <array>

#include "game/enemies/BlackNinja.h"
#include "game/enemies/Boss1.h"
#include "game/enemies/Boss2.h"
#include "game/enemies/Boss3.h"
#include "game/enemies/EnemyKind.h"
#include "game/enemies/GirlNinja.h"
#include "game/enemies/ShootNinja.h"
#include "game/enemies/Spider.h"
#include "game/enemies/WhiteNinja.h"

namespace {

// Gives the different classes' create calls one shared signature, so their addresses fit in a
// single array.
template <class Kind>
Enemy* create(int kind, Hero* hero) {
  return Kind::create(kind, hero);
}

// Index = kind number (EnemyKind); index 0 is no kind.
constexpr std::array<EnemyFactory, kEnemyKindCount + 1> kFactories = {
    nullptr,        &create<BlackNinja>, &create<ShootNinja>, &create<Spider>,    &create<Boss1>,
    &create<Boss2>, &create<Boss3>,      &create<WhiteNinja>, &create<GirlNinja>,
};

}  // namespace

EnemyFactory enemyFactoryFor(int kind) {
  // The negative test must precede the cast, which would turn -1 into a huge index; 0 passes and
  // yields the table's own null.
  if (kind < 0 || kind >= static_cast<int>(kFactories.size())) return nullptr;
  return kFactories[static_cast<size_t>(kind)];
}
