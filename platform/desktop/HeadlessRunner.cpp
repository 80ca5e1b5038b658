#include "platform/desktop/HeadlessRunner.h"

#include "engine/automation/StateDump.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/render/Renderer.h"
#include "platform/desktop/StopSignals.h"

namespace mb::desktop {

int ScriptPlayer::runDue(long frame, bool& quit) {
  Director& director = Director::shared();
  while (next_ < script_.commands.size() && script_.commands[next_].frame <= frame) {
    const ScriptCommand& c = script_.commands[next_++];
    switch (c.kind) {
      case ScriptCommand::Kind::Touch:
        director.handleTouch(c.phase, c.touchId, c.location);
        break;
      case ScriptCommand::Kind::Key:
        director.handleKey(c.pressed, c.keyCode);
        break;
      case ScriptCommand::Kind::Tap: {
        Scene* scene = director.getRunningScene();
        Node* node = scene ? scene->findDescendant(c.argument) : nullptr;
        if (!node) {
          log("script line %d: nothing named '%s' in the running scene", c.line,
              c.argument.c_str());
          return 3;
        }
        Vec2 centre = node->getWorldBoundingBox().center();
        // A finger id the script's own touches are unlikely to use.
        constexpr int kTapFinger = 9999;
        director.handleTouch(TouchPhase::Began, kTapFinger, centre);
        director.handleTouch(TouchPhase::Ended, kTapFinger, centre);
        break;
      }
      case ScriptCommand::Kind::Dump:
        // As with --dump: a dump that cannot be written makes the run a failure, and the
        // rest of the script is not played without it.
        if (!writeStateDump(c.argument)) {
          log("script line %d: the dump %s could not be written", c.line, c.argument.c_str());
          return 1;
        }
        break;
      case ScriptCommand::Kind::Screenshot:
        // Without a renderer (headless) there are no pixels and the command is skipped; with
        // one, a picture that cannot be written fails the run like a dump.
        if (renderer_ && !renderer_->saveScreenshot(c.argument)) {
          log("script line %d: the screenshot %s could not be written", c.line, c.argument.c_str());
          return 1;
        }
        break;
      case ScriptCommand::Kind::Quit:
        quit = true;
        return 0;
      case ScriptCommand::Kind::Device:
        if (device_ && !device_(c.argument)) {
          log("script line %d: cannot make the device event '%s'", c.line, c.argument.c_str());
          return 2;
        }
        break;
    }
  }
  return 0;
}

RunResult runHeadless(const Options& options, ScriptPlayer& player, Renderer& renderer,
                      const FrameHook& beforeFrame) {
  Director& director = Director::shared();
  director.setRenderer(&renderer);
  RunResult result;
  for (long frame = 0; stopSignal() == 0; ++frame) {
    bool quit = false;
    result.status = player.runDue(frame, quit);
    if (result.status != 0 || quit) break;
    if (options.frames >= 0 && frame >= options.frames) break;
    if (options.frames < 0 && player.finished() && !beforeFrame) break;
    if (beforeFrame && !beforeFrame()) break;
    director.mainLoop();
    if (!director.stoppedBecause().empty()) {
      result.status = kCannotGoOnStatus;
      break;
    }
  }
  return result;
}

}  // namespace mb::desktop
