/*
 * Builds the dump's "screen" entry from whatever scene is running when it is asked for: it finds
 * that scene's layer, records its class, then merges in what the layer reports through
 * DumpedScreen.
 */
#include "game/screens/ScreenDump.h"

#include "engine/automation/StateDump.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"

void registerScreenDump() { mb::DumpRegistry::shared().add("screen", dumpRunningScreen); }

nlohmann::json dumpRunningScreen() {
  nlohmann::json out = nlohmann::json::object();
  mb::Scene* scene = mb::Director::shared().getRunningScene();
  // During a transition the screen that counts is the one coming in.
  if (auto* transition = dynamic_cast<mb::TransitionScene*>(scene)) scene = transition->inScene();
  mb::Node* layer = scene ? scene->layer() : nullptr;
  out["class"] = layer ? layer->className() : "";
  // Null for a missing layer or one that is no DumpedScreen; the result is then just "class".
  if (auto* dumped = dynamic_cast<const DumpedScreen*>(layer)) {
    nlohmann::json own = dumped->dumpState();
    for (auto it = own.begin(); it != own.end(); ++it) out[it.key()] = it.value();
  }
  return out;
}
