#pragma once
// What the game tells its host: which screen has just been built and what happened in a
// battle. Texts and numbers are fixed by the host's code.
#include <array>

enum class HostEvent {
  EnterMainMenu,
  EnterStatus,
  EnterSkill,
  EnterMap,
  EnterGame,
  Pause,
  Resume,
  GameOver,  // both end panels, won or lost: the host is not told which
  Exit,      // the back key on the main menu; quitting is the host's decision
};

struct HostEventInfo {
  HostEvent event;
  const char* text;
  int number;
};

inline constexpr std::array<HostEventInfo, 9> kHostEvents = {{
    {HostEvent::EnterMainMenu, "Enter MainMenu", 0},
    {HostEvent::EnterStatus, "Enter Status", 1},
    {HostEvent::EnterSkill, "Enter Skill", 2},
    {HostEvent::EnterMap, "Enter Map", 3},
    {HostEvent::EnterGame, "Enter Game", 4},
    {HostEvent::Pause, "Pause", 5},
    {HostEvent::Resume, "Resume", 6},
    {HostEvent::GameOver, "Game Over", 7},
    {HostEvent::Exit, "Exit", 8},
}};

const HostEventInfo& hostEventInfo(HostEvent event);
// Sends the event's text and number to the host through ToolJni.
void sendHostEvent(HostEvent event);
