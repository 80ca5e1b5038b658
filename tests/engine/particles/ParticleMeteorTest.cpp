/*
 * Tests particle emitters by stepping them at a fixed 60 frames a second and checking how many
 * particles live, where they are and what is drawn. Most tests call update() by hand, without a
 * running scene, so their results depend on the number of steps and not on real time. Drawing is
 * checked by visiting a node with a recording renderer and looking at the quads it collected. One
 * test runs the Director's main loop instead, to show that a meteor in a scene is updated and
 * drawn until it is removed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/particles/ParticleMeteor.h"
#include "engine/sprite/TextureCache.h"
#include "tests/support/RecordingRenderer.h"

namespace mb {
namespace {

constexpr float kStep = 1.0f / 60;

using RecordingRenderer = mbtest::RecordingRenderer;

// Visits the node once from the origin, with no parent involved, and returns a copy of the quads,
// so the renderer can go when this returns.
std::vector<Quad> drawn(Node* node) {
  RecordingRenderer r;
  r.beginFrame();
  node->visit(r, Transform::identity(), 1.0f);
  return r.quads;
}

// Particles that neither move nor fade, so where they are tells where they were born.
ParticleSettings stillParticles() {
  // At 60 per second and a step of 1/60 s this gives about one particle per step. With a life of
  // 100 s none is lost within a test, so the count also tells how many were born.
  ParticleSettings s;
  s.maxParticles = 500;
  s.emissionRate = 60;
  s.life = 100;
  s.speed = 0;
  s.positionVar = {0, 0};
  return s;
}

class ParticleTest : public ::testing::Test {};

TEST_F(ParticleTest, CountGrowsWithTimeUpToTheCap) {
  ParticleMeteor* meteor = ParticleMeteor::create();
  ASSERT_NE(meteor, nullptr);
  const ParticleSettings& s = meteor->settings();
  EXPECT_EQ(meteor->particleCount(), 0);
  int last = 0;
  for (int frame = 1; frame <= 30; ++frame) {
    meteor->update(kStep);
    EXPECT_GE(meteor->particleCount(), last);
    last = meteor->particleCount();
  }
  // Half a second at the emission rate, while none has lived out its life yet.
  EXPECT_NEAR(meteor->particleCount(), s.emissionRate * 0.5f, 1.5f);

  // A copy with a life of 50 s and no spread. The 600 steps cover just 10 s, so no particle dies
  // and the cap alone can hold the count down.
  ParticleSettings longLived = s;
  longLived.life = 50;
  longLived.lifeVar = 0;
  ParticleEmitter* capped = ParticleEmitter::create(longLived);
  for (int frame = 0; frame < 600; ++frame) {
    capped->update(kStep);
    // Checked after each step, since going over the cap for a moment would not show in the final
    // count.
    ASSERT_LE(capped->particleCount(), longLived.maxParticles);
  }
  EXPECT_EQ(capped->particleCount(), longLived.maxParticles);
}

TEST_F(ParticleTest, OldParticlesDieSoTheMeteorSettlesBelowTheCap) {
  ParticleMeteor* meteor = ParticleMeteor::create();
  for (int frame = 0; frame < 600; ++frame) meteor->update(kStep);
  const ParticleSettings& s = meteor->settings();
  // In the steady state the count is about rate x mean life.
  EXPECT_LE(meteor->particleCount(), s.maxParticles);
  // The number alive is the births per second times the mean life. The allowed error is what the
  // spread in life could change: rate times lifeVar.
  EXPECT_NEAR(meteor->particleCount(), s.emissionRate * s.life, s.emissionRate * s.lifeVar);
}

TEST_F(ParticleTest, ParticlesStayWhereTheyWereBornWhileTheEmitterMoves) {
  Node* parent = Node::create();
  parent->setPosition(100, 0);
  ParticleEmitter* e = ParticleEmitter::create(stillParticles());
  parent->addChild(e);
  e->setPosition(0, 50);
  for (int frame = 1; frame <= 60; ++frame) {
    // The parent sits at x = 100, so the emitter moves in the world from 100 to 100 + 60 * 5 =
    // 400. Particles must keep the world place of their birth even though the emitter is placed
    // relative to its parent.
    e->setPosition(frame * 5.0f, 50);  // 300 points per second to the right
    e->update(kStep);
  }
  auto positions = e->particlePositions();
  ASSERT_EQ(positions.size(), 60u);
  // In world space, oldest first: a trail from the start to where the emitter is now.
  for (size_t i = 0; i < positions.size(); ++i) {
    EXPECT_NEAR(positions[i].y, 50, 1e-3);
    EXPECT_GE(positions[i].x, 100);
    EXPECT_LE(positions[i].x, 400 + 1e-3);
    // Strictly growing x shows that the births are spread along the path, with no two particles in
    // one spot.
    if (i > 0) {
      EXPECT_GT(positions[i].x, positions[i - 1].x);
    }
  }
  EXPECT_NEAR(positions.back().x, 400, 1e-3);
  // The first particle is born in the first step, while the emitter is between 100 and 105.
  EXPECT_LT(positions.front().x, 110);
}

TEST_F(ParticleTest, MeteorTailTrailsBehindAMovingEmitter) {
  ParticleMeteor* meteor = ParticleMeteor::create();
  for (int frame = 1; frame <= 60; ++frame) {
    meteor->setPosition(frame * 4.0f, 100);
    meteor->update(kStep);
  }
  float head = meteor->getPositionX();
  int behind = 0;
  auto positions = meteor->particlePositions();
  // Each comparison adds 0 or 1. More than nine tenths must lie behind; a few may be ahead because
  // of the scatter.
  for (Vec2 p : positions) behind += p.x < head;
  EXPECT_GT(behind, static_cast<int>(positions.size()) * 9 / 10);
}

TEST_F(ParticleTest, DrawsOneGlowingQuadPerParticleScaledWithTheNode) {
  ParticleMeteor* big = ParticleMeteor::create();
  ParticleMeteor* small = ParticleMeteor::create();
  small->setScale(0.4f);
  // Both get the same steps and, as each emitter starts from the same random state, the same
  // particles. That is what allows their quads to be compared index by index below.
  for (int frame = 0; frame < 20; ++frame) {
    big->update(kStep);
    small->update(kStep);
  }
  auto a = drawn(big), b = drawn(small);
  ASSERT_EQ(static_cast<int>(a.size()), big->particleCount());
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_TRUE(a[i].additive);
    EXPECT_EQ(a[i].texture, big->getTexture());
    // The first two corners differ in x by the quad's width, so the small one's must be 0.4 of the
    // big one's.
    float wa = a[i].corners[1].x - a[i].corners[0].x, wb = b[i].corners[1].x - b[i].corners[0].x;
    EXPECT_NEAR(wb, wa * 0.4f, 1e-3);
    // Orange-red: more red than green, more green than blue.
    EXPECT_GE(a[i].color.r, a[i].color.g);
    EXPECT_GE(a[i].color.g, a[i].color.b);
  }
}

TEST_F(ParticleTest, SoftDotIsABrightCentreFadingToClearEdges) {
  ParticleMeteor* meteor = ParticleMeteor::create();
  Texture* t = meteor->getTexture();
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->hasPixels());
  auto alpha = [&](int x, int y) {
    // Four bytes per pixel, row by row, with alpha as the last of the four.
    return t->pixels()[static_cast<size_t>(y * t->width() + x) * 4 + 3];
  };
  int c = t->width() / 2;
  EXPECT_GT(alpha(c, c), 200);
  EXPECT_EQ(alpha(0, 0), 0);
  // Samples run from the centre to halfway out and then to one pixel from the edge, and alpha must
  // fall at each step.
  EXPECT_GT(alpha(c, c), alpha(c, c / 2));
  EXPECT_GT(alpha(c, c / 2), alpha(c, 1));
  // Shared, and made again once the cache has been emptied.
  EXPECT_EQ(ParticleMeteor::create()->getTexture(), t);
  // The old texture may be gone after this, so t is not used again and the new one is checked only
  // for being there.
  TextureCache::shared().removeAll();
  EXPECT_NE(ParticleMeteor::create()->getTexture(), nullptr);
}

TEST_F(ParticleTest, SameStepsGiveTheSameParticles) {
  auto run = [] {
    ParticleMeteor* m = ParticleMeteor::create();
    std::vector<Vec2> trace;
    for (int frame = 0; frame < 90; ++frame) {
      m->setPosition(std::sin(frame * 0.1f) * 80, frame * 2.0f);
      m->update(kStep);
    }
    trace = m->particlePositions();
    auto quads = drawn(m);
    // Adding a drawn corner to the trace covers size and transform as well as position.
    for (const Quad& q : quads) trace.push_back(q.corners[2]);
    return trace;
  };
  auto first = run(), second = run();
  ASSERT_FALSE(first.empty());
  // Exact equality and not a tolerance: the same steps must repeat to the last bit.
  EXPECT_EQ(first, second);
}

TEST_F(ParticleTest, ItsDrawsDoNotTouchTheGamesGenerator) {
  srand48(1234);
  long expected = lrand48();
  // Seeds again so that the next draw should equal the one noted above. If the emitter took a
  // single number from lrand48(), the sequence would have moved on and the last check would fail.
  srand48(1234);
  ParticleMeteor* m = ParticleMeteor::create();
  for (int frame = 0; frame < 10; ++frame) m->update(kStep);
  EXPECT_EQ(lrand48(), expected);
}

TEST_F(ParticleTest, RunsInTheSceneAndStopsWhenRemoved) {
  Director& director = Director::shared();
  Scene* scene = Scene::create();
  director.runWithScene(scene);
  RecordingRenderer renderer;
  director.setRenderer(&renderer);
  ParticleMeteor* meteor = ParticleMeteor::create();
  // The scene drops its reference on removal, and the count is still read afterwards, so the test
  // needs one of its own.
  meteor->retain();
  scene->addChild(meteor, 100);
  meteor->setPosition(200, 100);
  for (int frame = 0; frame < 30; ++frame) director.mainLoop();
  int alive = meteor->particleCount();
  EXPECT_GT(alive, 30);
  // Thirty frames were drawn, yet there is one quad per living particle: the renderer holds just
  // the latest frame.
  EXPECT_EQ(static_cast<int>(renderer.quads.size()), alive);

  meteor->removeFromParent();
  for (int frame = 0; frame < 30; ++frame) director.mainLoop();
  EXPECT_EQ(meteor->particleCount(), alive);  // no longer updated
  EXPECT_TRUE(renderer.quads.empty());        // no longer drawn
  // The renderer is a local of this test, so the Director must let go of it before it is
  // destroyed.
  director.setRenderer(nullptr);
  meteor->release();
}

TEST_F(ParticleTest, StoppedEmitterLetsItsParticlesPlayOut) {
  ParticleMeteor* m = ParticleMeteor::create();
  for (int frame = 0; frame < 30; ++frame) m->update(kStep);
  m->stopSystem();
  EXPECT_FALSE(m->isActive());
  int before = m->particleCount();
  m->update(kStep);
  EXPECT_LE(m->particleCount(), before);
  // 200 steps are over three seconds, long enough for the last particle to die now that no new
  // ones are born.
  for (int frame = 0; frame < 200; ++frame) m->update(kStep);
  EXPECT_EQ(m->particleCount(), 0);
  // A stopped and empty emitter must be usable again: after the reset a single step brings new
  // particles.
  m->resetSystem();
  m->update(kStep);
  EXPECT_GT(m->particleCount(), 0);
}

TEST_F(ParticleTest, LimitedDurationEndsEmission) {
  ParticleSettings s = stillParticles();
  s.duration = 0.5f;
  ParticleEmitter* e = ParticleEmitter::create(s);
  for (int frame = 0; frame < 60; ++frame) e->update(kStep);
  EXPECT_FALSE(e->isActive());
  // Half a second at 60 per second makes 30 births, and none has died by the end. The margin of
  // one allows for rounding in the summed steps.
  EXPECT_NEAR(e->particleCount(), 30, 1);
}

}  // namespace
}  // namespace mb
