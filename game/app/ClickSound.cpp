/*
 * Gates the click effect on Global's soundOn at each call.
 */
#include "game/app/ClickSound.h"

#include "engine/audio/AudioEngine.h"
#include "game/app/Global.h"

void playClickSound() {
  if (Global::init()->soundOn) mb::AudioEngine::shared().playEffect(kClickSound);
}
