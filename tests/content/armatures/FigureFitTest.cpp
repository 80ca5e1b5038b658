// The figures fit the bodies the game gives them: placed in their character node as the
// game places them, the feet rest on the bottom of the physics body (so on the floor when
// the body is), the drawn body lies within the hurt box and reaches its top, the art faces
// the way the game's mirroring expects, and the sizes make sense next to each other.
#include <cmath>

#include "GeneratedArmatures.h"

namespace mb::armtest {
namespace {

using FigureFit = GeneratedArmatures;

struct Placed {
  RefPtr<Node> holder;
  RefPtr<Armature> armature;
  Size size;
};

// The character node's space: the armature at its place and scale inside a node at the origin.
Placed place(const Placement& p) {
  Placed out;
  out.holder = RefPtr<Node>(Node::create());
  out.armature = RefPtr<Armature>(Armature::create(p.armature));
  if (!out.armature) return out;
  out.size = out.armature->getContentSize();
  out.armature->setPosition(static_cast<float>(p.px * out.size.width * p.k),
                            static_cast<float>(p.py * out.size.height * p.k));
  out.armature->setScale(static_cast<float>(p.ax), static_cast<float>(p.ay));
  out.holder->addChild(out.armature.get());
  return out;
}

// The box of the body's pictures (not the effects, not what it holds) as posed now, in the
// node's space.
Rect bodyBox(Armature* a) {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (Bone* bone : a->getBones()) {
    Node* d = bone->getDisplayRenderNode();
    if (!d || isEffectBone(bone->getBoneName()) || isHeldBone(bone->getBoneName()) ||
        bone->getDisplayIndex() < 0)
      continue;
    const Rect r = worldBox(d);
    if (!any) x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY(), any = true;
    x0 = std::min(x0, r.minX()), y0 = std::min(y0, r.minY()), x1 = std::max(x1, r.maxX()),
    y1 = std::max(y1, r.maxY());
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

TEST_F(FigureFit, FeetOnTheBodysFloorAndTheBodyInsideItsHurtBox) {
  for (const auto& p : kPlacements) {
    Placed f = place(p);
    ASSERT_TRUE(f.armature) << p.armature;
    f.armature->getAnimation()->play("zhunbei", 0);
    const Rect body = bodyBox(f.armature.get());
    const double w = f.size.width, h = f.size.height;
    const double hw = p.hurt * w / 2, hh = p.hurt * h / 2;
    EXPECT_NEAR(body.minY(), -h / 2, 0.02 * h) << p.armature << ": feet off the floor";
    EXPECT_LE(body.maxY(), hh + 0.02 * h) << p.armature << ": head above the hurt box";
    EXPECT_GE(body.maxY(), hh - 0.08 * h) << p.armature << ": hurt box far above the head";
    EXPECT_GE(body.minX(), -hw - 0.03 * w) << p.armature << ": body behind the hurt box";
    EXPECT_LE(body.maxX(), hw + 0.03 * w) << p.armature << ": body in front of the hurt box";
    // The hurt box is not mostly air beside the body.
    EXPECT_GE(body.size.width, 0.5 * 2 * hw) << p.armature;
  }
}

TEST_F(FigureFit, AFallenFigureLiesOnTheFloor) {
  for (const auto& p : kPlacements) {
    Placed f = place(p);
    ASSERT_TRUE(f.armature) << p.armature;
    const auto& data = f.armature->getArmatureData();
    f.armature->getAnimation()->play("dao", 0);
    f.armature->getAnimation()->advance(
        data.movements[static_cast<std::size_t>(data.movementIndex("dao"))].duration);
    const Rect body = bodyBox(f.armature.get());
    const double h = f.size.height;
    EXPECT_NEAR(body.minY(), -h / 2, 0.06 * h) << p.armature << ": a fallen body floats or sinks";
    // Lying down a fighter is lower than standing (a dead spider lies on its back with its
    // legs in the air).
    if (std::string(p.armature) != "zhizhu") {
      EXPECT_LT(body.maxY(), 0.0 + 0.1 * h) << p.armature;
    }
  }
}

TEST_F(FigureFit, TheArtFacesTheWayTheGameMirrorsIt) {
  for (const auto& p : kPlacements) {
    RefPtr<Armature> a = make(p.armature);
    ASSERT_TRUE(a);
    a->getAnimation()->play("zhunbei", 0);
    const bool spider = std::string(p.armature) == "zhizhu";
    Bone* front = a->getBone(spider ? "fangs" : "handF");
    Bone* back = a->getBone(spider ? "abdomen" : "hip");
    ASSERT_TRUE(front && back) << p.armature;
    // In the armature's own space, before the game's mirroring.
    const float dx = front->convertToWorldSpace({0, 0}).x - back->convertToWorldSpace({0, 0}).x;
    EXPECT_EQ(dx > 0 ? 1 : -1, p.facing) << p.armature << " dx " << dx;
    // And the game's placement makes every kind face +x when its facing flag is set, the
    // girl ninja (whose flag is reversed) excepted.
    const double shown = dx * p.ax;
    const int expected = std::string(p.armature) == "enemy8" ? -1 : 1;
    EXPECT_EQ(shown > 0 ? 1 : -1, expected) << p.armature;
  }
}

TEST_F(FigureFit, SizesMakeSenseNextToEachOther) {
  auto shown = [](const Placement& p) {
    Placed f = place(p);
    f.armature->getAnimation()->play("zhunbei", 0);
    // The battle draws every character node at 0.7.
    return bodyBox(f.armature.get()).size * 0.7f;
  };
  const Size hero = shown(kPlacements[0]);
  RefPtr<Armature> heroNode = make("hero");
  EXPECT_NEAR(heroNode->getContentSize().width, 100, 10);
  EXPECT_NEAR(heroNode->getContentSize().height, 130, 10);
  for (const auto& p : kPlacements) {
    const Size s = shown(p);
    const std::string name = p.armature;
    if (name.rfind("BOSS", 0) == 0) {
      EXPECT_GE(s.height, 1.4 * hero.height) << name << " is not clearly bigger than the hero";
    } else if (name == "zhizhu") {
      EXPECT_GE(s.width, 1.3 * hero.width) << "the spider is not large";
    } else if (name != "hero") {
      EXPECT_NEAR(s.height, hero.height, 0.25 * hero.height)
          << name << " is not of the hero's size";
    }
  }
}

}  // namespace
}  // namespace mb::armtest
