/*
 * Builds, once, the table of layout files and the widgets expected in each, with their kinds and
 * tags. Rows with names of their own are written out literally, while numbered families are
 * appended by a helper to the widget list of a layout held in a local variable. Each finished
 * layout is then added to one vector, which callers reach only as a constant reference.
 */
#include "ExpectedWidgets.h"

namespace mb::content::test {

namespace {

// "prefix1" .. "prefixN" (with the number as the tag when `tagged`).
void numbered(std::vector<ExpectedWidget>& out, const std::string& prefix,
              const std::string& suffix, int first, int last, Kind kind, bool tagged) {
  // Both ends are included, and a first above last adds nothing. The number goes between prefix
  // and suffix: "skill", "Button", 1, 4 gives skill1Button to skill4Button, tagged 1 to 4, or all
  // -1 when not tagged.
  for (int n = first; n <= last; ++n)
    out.push_back({prefix + std::to_string(n) + suffix, kind, tagged ? n : -1});
}

std::vector<ExpectedLayout> build() {
  using K = Kind;
  std::vector<ExpectedLayout> all;
  // Rows that give only a name and a kind keep the default tag of -1, so they state no expectation
  // about the tag.
  all.push_back({"GameScene_1/GameScene_1.ExportJson",
                 {{"hpBar", K::Bar},
                  {"bloodBar", K::Bar},
                  {"soul", K::Digits},
                  {"comboPic", K::Image},
                  {"comboNum", K::Digits},
                  {"heroPortrait", K::Image},
                  {"pauseButton", K::Button}}});
  // Tag 0 is a real expectation here, unlike -1, and stays distinct from the tags 1 to 4 of the
  // skill buttons added below.
  ExpectedLayout controller{"ControllerScene/ControllerScene.ExportJson",
                            {{"attack", K::Button, 0}}};
  numbered(controller.widgets, "skill", "Button", 1, 4, K::Button, true);
  // The empty suffix gives skill1 to skill4, which differ from the buttons' names only by the
  // missing "Button".
  numbered(controller.widgets, "skill", "", 1, 4, K::Bar, false);
  // push_back copies the layout, so the numbered rows must be in it by now; anything added to the
  // local afterwards would not reach the table.
  all.push_back(controller);
  all.push_back(
      {"GameOver_1/GameOver_1.ExportJson",
       {{"bloodBar", K::Bar}, {"bg", K::Image}, {"menu", K::Button}, {"retry", K::Button}}});
  all.push_back({"GameWin_1/GameWin_1.ExportJson",
                 {{"star1", K::Image},
                  {"star2", K::Image},
                  {"star3", K::Image},
                  {"menu", K::Button},
                  {"next", K::Button},
                  {"retry", K::Button},
                  {"enemyKillNum", K::Digits},
                  {"maxComboNum", K::Digits},
                  {"soulCatchNum", K::Digits}}});
  all.push_back(
      {"PauseScene_1/PauseScene_1.ExportJson", {{"resume", K::Button}, {"menu", K::Button}}});
  all.push_back({"LoadingScene_1/LoadingScene_1.ExportJson",
                 {{"LoadingBar", K::Bar}, {"LoadingLogo", K::Image}}});
  all.push_back(
      {"MainMenu_1/MainMenu_1.ExportJson",
       {{"logo", K::Image}, {"play", K::Button}, {"music", K::Image}, {"sound", K::Image}}});
  ExpectedLayout map{"mapScene_1/mapScene_1.ExportJson",
                     {{"return", K::Button},
                      {"skillButton", K::Button},
                      {"statusButton", K::Button},
                      {"mapButton", K::Button},
                      {"map", K::Image}}};
  // Adds 44 rows to the five above, 49 in all.
  numbered(map.widgets, "tollgate", "", 1, 44, K::Image, false);
  all.push_back(map);
  all.push_back({"AttributeScene_1/AttributeScene_1.ExportJson",
                 {{"back", K::Button},
                  {"statusButton", K::Button},
                  {"skillButton", K::Button},
                  {"mapButton", K::Button},
                  {"life", K::Digits},
                  {"blood", K::Digits},
                  {"atk", K::Digits},
                  {"soul", K::Digits},
                  {"statusLan", K::Image},
                  {"heroShow", K::Image},
                  {"lifeAddButton", K::Button},
                  {"bloodAddButton", K::Button},
                  {"atkAddButton", K::Button}}});
  ExpectedLayout skill{"SkillScene_1/SkillScene_1.ExportJson",
                       {{"backButton", K::Button},
                        {"statusButton", K::Button},
                        {"mapButton", K::Button},
                        {"skillButtonUI", K::Button},
                        {"soulNum", K::Digits}}};
  numbered(skill.widgets, "skill", "Button", 1, 6, K::Button, true);
  numbered(skill.widgets, "levellabel", "", 1, 6, K::Digits, false);
  numbered(skill.widgets, "levelupButton", "", 1, 6, K::Button, true);
  numbered(skill.widgets, "comboButton", "", 1, 12, K::Button, true);
  // Starts at 6, so there are seven locks, comboLock6 to comboLock12. Each carries the same tag as
  // the comboButton of its number, so a tag is unique within a family of names but not within the
  // layout.
  numbered(skill.widgets, "comboLock", "", 6, 12, K::Button, true);
  all.push_back(skill);
  all.push_back({"LevelUpScene_1/LevelUpScene_1.ExportJson",
                 {{"yesButton", K::Button},
                  {"noButton", K::Button},
                  {"levelNumLeft", K::Digits},
                  {"damageNumLeft", K::Digits},
                  {"cdNumLeft", K::Digits},
                  {"levelNumright", K::Digits},
                  {"damageNumRight", K::Digits},
                  {"cdNumRight", K::Digits},
                  {"costNum", K::Digits},
                  {"lvRight", K::Image},
                  {"next", K::Image}}});
  all.push_back({"SoulGainScene_1/SoulGainScene_1.ExportJson",
                 {{"classic", K::Button}, {"relaxed", K::Button}}});
  all.push_back({"ComboUnLockScene_1/ComboUnLockScene_1.ExportJson",
                 {{"comboNum", K::Digits},
                  {"costNum", K::Digits},
                  {"yesButton", K::Button},
                  {"noButton", K::Button}}});
  return all;
}

}  // namespace

const std::vector<ExpectedLayout>& expectedLayouts() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and callers in other static initialisers don't depend on initialisation order.
  static const std::vector<ExpectedLayout> table = build();
  return table;
}

}  // namespace mb::content::test
