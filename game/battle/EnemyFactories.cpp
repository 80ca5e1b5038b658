/*
 * Maps a kind number to the function that builds that enemy. One template instance per class gives
 * them all the same signature, so they fit in a single array whose order must follow EnemyKind.
 */
#include "game/battle/EnemyFactories.h"

#include <array>

#include "game/enemies/EnemyKind.h"
#include "game/enemies/enemyBlackNinja.h"
#include "game/enemies/enemyBoss1.h"
#include "game/enemies/enemyBoss2.h"
#include "game/enemies/enemyBoss3.h"
#include "game/enemies/enemyGirlNinja.h"
#include "game/enemies/enemyShootNinja.h"
#include "game/enemies/enemyWhiteNinja.h"
#include "game/enemies/enemyZhiZhu.h"

namespace {

template <class Kind>
Enemy* create(int kind, Hero* hero) {
  return Kind::myCraete(kind, hero);
}

// Index = kind number (EnemyKind); index 0 is no kind.
constexpr std::array<EnemyFactory, kEnemyKindCount + 1> kFactories = {
    nullptr,
    &create<enemyBlackNinja>,
    &create<enemyShootNinja>,
    &create<enemyZhiZhu>,
    &create<enemyBoss1>,
    &create<enemyBoss2>,
    &create<enemyBoss3>,
    &create<enemyWhiteNinja>,
    &create<enemyGirlNinja>,
};

}  // namespace

// Kind 0 and numbers out of range both give null, so test the result before calling it.
EnemyFactory enemyFactoryFor(int kind) {
  if (kind < 0 || kind >= static_cast<int>(kFactories.size())) return nullptr;
  return kFactories[static_cast<size_t>(kind)];
}
