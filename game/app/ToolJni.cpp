/*
 * Makes the one channel object on demand and joins it to the engine both ways: events go out
 * through the current host bridge, and messages come in through the inbox handler set here.
 */
#include "game/app/ToolJni.h"

#include <string>

#include "engine/host/HostBridge.h"
#include "game/app/GameServices.h"

// The instance belongs to the game's part of the services in use.
ToolJni* ToolJni::init() {
  GameServices& game = GameServices::current();
  if (!game.toolJni) {
    game.toolJni = new ToolJni();
    mb::HostInbox::shared().setHandler([](const std::string& text, int number) {
      ToolJni::init()->deliverMessage(text.c_str(), number);
    });
  }
  return game.toolJni;
}

void ToolJni::forget(ToolJni* made) {
  if (!made) return;
  // The handler goes first, since it reaches the instance through init() and must not run once
  // that is released.
  mb::HostInbox::shared().setHandler(nullptr);
  made->release();
}

void ToolJni::sendMessage(const char* text, int number) {
  mb::HostBridge* bridge = mb::HostBridge::current();
  if (!bridge || !text) return;
  bridge->callStatic(kHostClass, kHostMethod, text, number);
}

void ToolJni::deliverMessage(const char* text, int number) {
  if (messageReceiver) messageReceiver->receiveMessage(text, number);
}
