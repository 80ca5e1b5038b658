#pragma once
// The map of screens: which trigger on which screen leads where, and through which
// transition. Screens call followRoute() from their handlers; the table below is the one
// place that says where each button goes.
#include <array>
#include <string>

namespace mb {
class Scene;
}

enum class Screen {
  Loading,
  MainMenu,
  Map,
  Attribute,
  Skill,
  LevelUp,
  ComboUnlock,
  Game,
  Story,
  SoulGain
};

enum class SwitchKind { Replace, Push, Pop };
enum class TransitionKind { None, Fade, PageTurn };

struct Route {
  Screen from;
  const char* trigger;  // the button's widget name, or an event ("loaded", "tollgate")
  SwitchKind kind;
  Screen to;  // ignored for Pop
  TransitionKind transition;
  float seconds;
};

inline constexpr std::array<Route, 28> kRoutes = {{
    {Screen::Loading, "loaded", SwitchKind::Replace, Screen::MainMenu, TransitionKind::Fade, 0.5f},
    {Screen::MainMenu, "play", SwitchKind::Replace, Screen::Map, TransitionKind::PageTurn, 0.5f},
    {Screen::Map, "return", SwitchKind::Replace, Screen::MainMenu, TransitionKind::Fade, 0.5f},
    {Screen::Map, "skillButton", SwitchKind::Replace, Screen::Skill, TransitionKind::None, 0},
    {Screen::Map, "statusButton", SwitchKind::Replace, Screen::Attribute, TransitionKind::None, 0},
    {Screen::Map, "tollgate", SwitchKind::Replace, Screen::Game, TransitionKind::Fade, 0.5f},
    {Screen::Attribute, "back", SwitchKind::Replace, Screen::MainMenu, TransitionKind::Fade, 0.5f},
    {Screen::Attribute, "skillButton", SwitchKind::Replace, Screen::Skill, TransitionKind::None, 0},
    {Screen::Attribute, "mapButton", SwitchKind::Replace, Screen::Map, TransitionKind::None, 0},
    {Screen::Skill, "backButton", SwitchKind::Replace, Screen::MainMenu, TransitionKind::Fade,
     0.5f},
    {Screen::Skill, "statusButton", SwitchKind::Replace, Screen::Attribute, TransitionKind::None,
     0},
    {Screen::Skill, "mapButton", SwitchKind::Replace, Screen::Map, TransitionKind::None, 0},
    {Screen::Skill, "levelupButton", SwitchKind::Push, Screen::LevelUp, TransitionKind::None, 0},
    {Screen::Skill, "comboLock", SwitchKind::Push, Screen::ComboUnlock, TransitionKind::None, 0},
    {Screen::LevelUp, "yesButton", SwitchKind::Pop, Screen::Skill, TransitionKind::None, 0},
    {Screen::LevelUp, "noButton", SwitchKind::Pop, Screen::Skill, TransitionKind::None, 0},
    {Screen::ComboUnlock, "yesButton", SwitchKind::Pop, Screen::Skill, TransitionKind::None, 0},
    {Screen::ComboUnlock, "noButton", SwitchKind::Pop, Screen::Skill, TransitionKind::None, 0},
    {Screen::Game, "pauseMenu", SwitchKind::Replace, Screen::Attribute, TransitionKind::Fade, 0.4f},
    {Screen::Game, "menu", SwitchKind::Replace, Screen::Attribute, TransitionKind::Fade, 0.5f},
    {Screen::Game, "retry", SwitchKind::Replace, Screen::Game, TransitionKind::Fade, 0.5f},
    {Screen::Game, "next", SwitchKind::Replace, Screen::Game, TransitionKind::Fade, 0.5f},
    {Screen::Loading, "story", SwitchKind::Replace, Screen::Story, TransitionKind::Fade, 0.5f},
    {Screen::Story, "skip", SwitchKind::Replace, Screen::MainMenu, TransitionKind::None, 0},
    {Screen::Story, "finished", SwitchKind::Replace, Screen::MainMenu, TransitionKind::None, 0},
    {Screen::Story, "askSoulGain", SwitchKind::Replace, Screen::SoulGain, TransitionKind::Fade,
     0.5f},
    {Screen::SoulGain, "classic", SwitchKind::Replace, Screen::MainMenu, TransitionKind::Fade,
     0.5f},
    {Screen::SoulGain, "relaxed", SwitchKind::Replace, Screen::MainMenu, TransitionKind::Fade,
     0.5f},
}};

// The route for `trigger` on `from`, or null.
const Route* findRoute(Screen from, const std::string& trigger);

// Builds the target screen's scene (with `argument` for the screens that take one: the
// skill row of the level-up dialog) and switches to it as the route says. Logs one line and
// does nothing for an unknown trigger. Returns whether a switch was asked for.
bool followRoute(Screen from, const std::string& trigger, int argument = 0);

// Automation: once the loading screen is done, go straight into the battle of `tollgate`
// (as if it had been tapped on the map) instead of the main menu. 0 clears it.
void setStartTollgate(int tollgate);
// Once the loading screen is done, play the story before the main menu if the player has
// not seen it yet (Global::storySeen), and mark it seen. The host asks for it on a player's
// first launch; automation starts as ever unless it asks too.
void setStoryFirst(bool storyFirst);
// With the story first: when that story is a new save's (the store held nothing yet), the
// story leads to the soul gain question (SoulGainScene) instead of the main menu. Asked once:
// the story does not come first again on that save. Old saves, and runs that do not ask,
// never see the question.
void setAskSoulGainAfterStory(bool ask);

// The screen's scene factory: a new scene with one new layer of the screen's class.
mb::Scene* createScreenScene(Screen screen, int argument = 0);
const char* screenClassName(Screen screen);
