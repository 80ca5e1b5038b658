#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/render/Renderer.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RecordingRenderer.h"

using namespace mb;
using mbtest::Counted;

namespace {

class DirectorTest : public mbtest::EngineTest {};

// Counts live instances across the class, so a test can tell that a scene was really destroyed and
// not merely left the stack. Each test that reads the count sets it to zero first.
struct CountedScene : Scene {
  static inline int alive = 0;
  static CountedScene* create() { return makeAutoreleased<CountedScene>(); }
  CountedScene() { ++alive; }
  ~CountedScene() override { --alive; }
};

TEST_F(DirectorTest, SceneChangeTakesEffectAtTheStartOfTheNextFrame) {
  CountedScene::alive = 0;
  Director& d = Director::shared();
  CountedScene* first = CountedScene::create();
  d.runWithScene(first);
  // Even the first scene waits for a frame to begin; until then there is no running scene.
  EXPECT_EQ(d.getRunningScene(), nullptr);
  frames(1);
  EXPECT_EQ(d.getRunningScene(), first);
  EXPECT_TRUE(first->isRunning());
  CountedScene* second = CountedScene::create();
  d.replaceScene(second);
  EXPECT_EQ(d.getRunningScene(), first);
  frames(1);
  EXPECT_EQ(d.getRunningScene(), second);
  EXPECT_EQ(CountedScene::alive, 1);  // the old scene was released with the change
}

// The hard case for deferral: the callback belongs to a node of the very scene it replaces.
// Releasing that scene on the spot would destroy the node and the running callback under its own
// feet.
TEST_F(DirectorTest, SceneReplacedFromInsideATimerCallback) {
  CountedScene::alive = 0;
  Director& d = Director::shared();
  CountedScene* first = CountedScene::create();
  d.runWithScene(first);
  frames(1);
  Node* n = Counted::create();
  first->addChild(n);
  int after = 0;
  CountedScene* second = nullptr;
  n->schedule("go", 0.1f, [&](float) {
    second = CountedScene::create();
    d.replaceScene(second);
    ++after;  // the callback goes on safely: nothing is released yet
    EXPECT_EQ(d.getRunningScene(), first);
    EXPECT_TRUE(n->isRunning());
  });
  // At 60 frames a second 0.1 s is six frames, so the timer fires in the sixth and the change
  // takes effect in the seventh.
  frames(6);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(d.getRunningScene(), first);
  frames(1);
  EXPECT_EQ(d.getRunningScene(), second);
  EXPECT_EQ(CountedScene::alive, 1);
  // Twelve frames are two more intervals, enough for a surviving timer to raise the count.
  frames(12);
  EXPECT_EQ(after, 1);  // the old scene's timer died with it
}

TEST_F(DirectorTest, PushCoversAndPausesThenPopUncoversTheSameScene) {
  Director& d = Director::shared();
  Scene* below = runScene();
  Node* n = Node::create();
  below->addChild(n);
  int ticks = 0;
  n->scheduleEveryFrame("t", [&](float) { ++ticks; });
  Scene* dialog = Scene::create();
  d.pushScene(dialog);
  frames(1);
  EXPECT_EQ(d.sceneStack().size(), 2u);
  EXPECT_EQ(d.getRunningScene(), dialog);
  EXPECT_FALSE(below->isRunning());
  // Taken after the push has gone through, so ticks from before the cover do not blur the
  // comparison.
  int before = ticks;
  frames(10);
  EXPECT_EQ(ticks, before);
  d.popScene();
  frames(1);
  EXPECT_EQ(d.getRunningScene(), below);
  EXPECT_TRUE(n->isRunning());
  frames(2);
  EXPECT_GT(ticks, before);  // its timers kept and resumed
}

// Popping the last scene would leave nothing to run, so the request is dropped and the scene
// stays.
TEST_F(DirectorTest, PopWithOneSceneIsRefused) {
  Director& d = Director::shared();
  Scene* only = runScene();
  d.popScene();
  frames(1);
  EXPECT_EQ(d.getRunningScene(), only);
}

TEST_F(DirectorTest, StoppedAnimationRunsNoFrame) {
  Director& d = Director::shared();
  Scene* s = runScene();
  int ticks = 0;
  s->scheduleEveryFrame("t", [&](float) { ++ticks; });
  d.stopAnimation();
  auto frameBefore = d.frameCount();
  // While stopped, mainLoop returns false and leaves both the frame count and the timers alone; a
  // single call after startAnimation runs exactly one frame.
  EXPECT_FALSE(d.mainLoop());
  EXPECT_EQ(d.frameCount(), frameBefore);
  EXPECT_EQ(ticks, 0);
  d.startAnimation();
  EXPECT_TRUE(d.mainLoop());
  EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorTest, FadeGoesThroughBlackAndHandsOver) {
  Director& d = Director::shared();
  Scene* old = runScene();
  Scene* next = Scene::create();
  auto* fade = TransitionFade::create(0.5f, next);
  d.replaceScene(fade);
  frames(1);
  EXPECT_EQ(d.getRunningScene(), fade);
  EXPECT_FALSE(old->isRunning());
  // Under a transition only the incoming scene is running; the old one has already exited, though
  // it can still be drawn. Input is off until the hand-over, so no touch reaches either scene
  // halfway.
  EXPECT_TRUE(next->isRunning());
  EXPECT_FALSE(d.getEventDispatcher().isEnabled());
  // Half a second is 30 frames. One has run, so 14 more make 15, the middle; the tolerance of 0.04
  // allows for one frame, 1/30. The 16 after that reach frame 31, when the transition has given
  // way to the next scene.
  frames(14);
  EXPECT_NEAR(fade->progress(), 0.5f, 0.04f);
  frames(16);
  EXPECT_EQ(d.getRunningScene(), next);
  EXPECT_TRUE(d.getEventDispatcher().isEnabled());
  EXPECT_EQ(d.sceneStack().size(), 1u);
}

// Records the black curtain's alpha over the fade.
struct CurtainRecorder : Renderer {
  // Below the range of a real alpha, so -1 means that no curtain was drawn in this frame.
  int lastAlpha = -1;
  void beginFrame() override { lastAlpha = -1; }
  void drawQuad(const Quad& q) override {
    // The curtain is recognised as a quad without a texture and with no red. Should several match
    // in one frame, the last one drawn counts.
    if (!q.texture && q.color.r == 0) lastAlpha = q.color.a;
  }
  void endFrame() override {}
};

TEST_F(DirectorTest, FadeCurtainRisesToOpaqueAtTheMiddle) {
  Director& d = Director::shared();
  runScene();
  CurtainRecorder rec;
  d.setRenderer(&rec);
  d.replaceScene(TransitionFade::create(0.5f, Scene::create()));
  std::vector<int> alphas;
  for (int i = 0; i < 31; ++i) {
    frames(1);
    alphas.push_back(rec.lastAlpha);
  }
  d.setRenderer(nullptr);
  EXPECT_LT(alphas.front(), 40);
  // The peak must be fully opaque, or the switch between the scenes would show through.
  EXPECT_EQ(*std::max_element(alphas.begin(), alphas.end()), 255);
  EXPECT_EQ(alphas.back(), -1);  // the transition is over: no curtain
}

// Counts the renderer's word that the scene shown was replaced, by the frame it came in.
struct ReplacementRecorder : NullRenderer {
  std::vector<int> at;
  // Frames begun since the recorder was attached. A replacement announced before the first
  // beginFrame is therefore noted as frame 0.
  int frame = 0;
  void beginFrame() override { ++frame; }
  void screenReplaced() override { at.push_back(frame); }
};

// A replaced scene is gone for good, so the renderer hears of it; a covered one comes back,
// so a push or a pop says nothing. A fade speaks at its middle, from where the old scene is
// no longer drawn, and again as it hands over; a page turn, which draws both to its end,
// only as it hands over.
TEST_F(DirectorTest, TheRendererHearsWhenTheSceneShownIsReplacedForGood) {
  Director& d = Director::shared();
  runScene();
  ReplacementRecorder rec;
  d.setRenderer(&rec);
  d.replaceScene(Scene::create());
  frames(1);
  EXPECT_EQ(rec.at, std::vector<int>{0}) << "before the first frame of the new scene";
  d.pushScene(Scene::create());
  frames(2);
  d.popScene();
  frames(2);
  EXPECT_EQ(rec.at.size(), 1u) << "covering and uncovering replace nothing";
  Scene* next = Scene::create();
  const int fadeFrom = rec.frame;
  d.replaceScene(TransitionFade::create(0.5f, next));
  frames(10);
  EXPECT_EQ(rec.at.size(), 1u) << "the old scene is still drawn";
  frames(25);
  ASSERT_EQ(d.getRunningScene(), next);
  ASSERT_EQ(rec.at.size(), 3u);
  EXPECT_EQ(rec.at[1], fadeFrom + 15) << "the 15th of its 30 frames, the first at its middle";
  EXPECT_GT(rec.at[2], rec.at[1]) << "and again as it hands over";

  Scene* turned = Scene::create();
  d.replaceScene(TransitionPageTurn::create(0.5f, turned));
  frames(20);
  EXPECT_EQ(rec.at.size(), 3u) << "a page turn draws both scenes to its end";
  frames(15);
  d.setRenderer(nullptr);
  ASSERT_EQ(d.getRunningScene(), turned);
  EXPECT_EQ(rec.at.size(), 4u);
}

TEST_F(DirectorTest, PageTurnHandsOverAfterItsDuration) {
  Director& d = Director::shared();
  runScene();
  Scene* next = Scene::create();
  d.replaceScene(TransitionPageTurn::create(0.5f, next, false));
  // Attaching the renderer after asking for the page turn is early enough, because the transition
  // does not start until the next frame.
  NullRenderer r;
  d.setRenderer(&r);
  frames(31);
  d.setRenderer(nullptr);
  EXPECT_EQ(d.getRunningScene(), next);
}

// A node that counts its draws.
class DrawCounter : public Node {
 public:
  int draws = 0;
  void draw(Renderer&, const Transform&, float) override { ++draws; }
};

// The null renderer a headless run uses begins and ends every frame but has the scene left
// unwalked; the one tests use sees every quad.
TEST_F(DirectorTest, ANullRendererThatDrawsNoSceneStillCountsItsFrames) {
  Director& d = Director::shared();
  runScene();
  auto* counter = makeAutoreleased<DrawCounter>();
  d.getRunningScene()->addChild(counter);
  for (bool drawScene : {true, false}) {
    // Both passes share one node, so the count starts again. Five frames give five draws when the
    // scene is walked and none when it is not, while the renderer counts five frames either way.
    counter->draws = 0;
    NullRenderer r(drawScene);
    d.setRenderer(&r);
    frames(5);
    d.setRenderer(nullptr);
    EXPECT_EQ(r.frames(), 5);
    EXPECT_EQ(counter->draws, drawScene ? 5 : 0);
  }
}

// Three counted scenes are made: the old one, the one fading in and the third. Cutting the fade
// short must let go of both scenes the transition was holding, which leaves only the third alive.
TEST_F(DirectorTest, ReplacingDuringATransitionReleasesBothScenes) {
  CountedScene::alive = 0;
  Director& d = Director::shared();
  d.runWithScene(CountedScene::create());
  frames(1);
  d.replaceScene(TransitionFade::create(0.5f, CountedScene::create()));
  frames(5);
  CountedScene* third = CountedScene::create();
  d.replaceScene(third);
  frames(1);
  EXPECT_EQ(d.getRunningScene(), third);
  EXPECT_EQ(CountedScene::alive, 1);
}

TEST_F(DirectorTest, FrameStartHooksRunBeforeTheFrame) {
  Director& d = Director::shared();
  Scene* s = runScene();
  std::vector<std::string> seen;
  int id = d.addFrameStartHook([&] { seen.push_back("hook"); });
  s->scheduleEveryFrame("t", [&](float) { seen.push_back("update"); });
  frames(2);
  d.removeFrameStartHook(id);
  frames(1);
  // The hook leads each of the first two frames; the third, after its removal by id, adds only the
  // update.
  EXPECT_EQ(seen, (std::vector<std::string>{"hook", "update", "hook", "update", "update"}));
}

}  // namespace

// A node that draws one quad of its colour.
struct Painter : Node {
  Color color;
  static Painter* create(Color c) {
    Painter* p = makeAutoreleased<Painter>();
    p->color = c;
    return p;
  }
  void draw(Renderer& renderer, const Transform&, float) override {
    Quad q;
    q.color = color;
    renderer.drawQuad(q);
  }
};

// A pushed dialog hides the scene below unless it lets it be seen: then the scene below is
// drawn first, as it stands, and the dialog over it; popping the dialog changes nothing else.
TEST_F(DirectorTest, APushedSceneThatShowsTheSceneBelowIsDrawnOverIt) {
  Director& d = Director::shared();
  mbtest::RecordingRenderer rec;
  d.setRenderer(&rec);
  Scene* menu = Scene::create();
  menu->addChild(Painter::create({255, 0, 0, 255}));
  d.runWithScene(menu);
  frames(1);
  for (bool shows : {false, true}) {
    SCOPED_TRACE(shows);
    Scene* dialog = Scene::create();
    dialog->addChild(Painter::create({0, 0, 255, 255}));
    dialog->setShowsSceneBelow(shows);
    d.pushScene(dialog);
    frames(1);
    std::vector<int> reds;
    for (const Quad& q : rec.quads) reds.push_back(q.color.r);
    EXPECT_EQ(reds, shows ? (std::vector<int>{255, 0}) : (std::vector<int>{0}));
    EXPECT_FALSE(menu->isRunning()) << "the scene below is drawn, not run";
    d.popScene();
    frames(1);
    EXPECT_EQ(d.getRunningScene(), menu);
  }
  d.setRenderer(nullptr);
}
