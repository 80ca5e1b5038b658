#pragma once
// Every content name the menus and progression screens load or look up: layout files, the
// widget names in them, pictures, sheet frames, sounds and animation files. The screens use
// nothing else, so a check of the content can read the same table the game does.
#include <array>
#include <string>

// Shared by several screens.
struct MenuContent {
  static constexpr const char* kMenuMusic = "music/MainBg.MP3";
  // The dart marker of the map, attribute and skill screens.
  static constexpr const char* kDartFrame = "dartsShow.png";
  static constexpr const char* kDartSound = "music/dartsAnim.mp3";
};

struct LoadingSceneContent {
  static constexpr const char* kLayout = "LoadingScene_1/LoadingScene_1.ExportJson";
  static constexpr const char* kBar = "LoadingBar";
  static constexpr const char* kLogo = "LoadingLogo";  // left as laid out

  // Requested on the background loader in this order; each defines the armature of its name.
  static constexpr std::array<const char*, 27> kAnimationFiles = {
      "enemy/enemy1/enemy1.ExportJson",
      "enemy/enemy2/enemy2.ExportJson",
      "enemy/zhizhu/zhizhu.ExportJson",
      "enemy/BOSS1/BOSS1.ExportJson",
      "enemy/BOSS2/BOSS2.ExportJson",
      "enemy/BOSS3/BOSS3.ExportJson",
      "enemy/enemy7/enemy7.ExportJson",
      "enemy/enemy8/enemy8.ExportJson",
      "hero/hero.ExportJson",
      "effect/enemyBeenHitBlood1/enemyBeenHitBlood1.ExportJson",
      "effect/enemyBeenHitBlood2/enemyBeenHitBlood2.ExportJson",
      "effect/enemyBeenHitBlood3/enemyBeenHitBlood3.ExportJson",
      "effect/enemyBeenHitBlood4/enemyBeenHitBlood4.ExportJson",
      "effect/enemyBeenHitBlood5/enemyBeenHitBlood5.ExportJson",
      "effect/enemyBeenHitBlood6/enemyBeenHitBlood6.ExportJson",
      "effect/enemyShowAir/enemyShowAir.ExportJson",
      "effect/explosionHit/explosionHit.ExportJson",
      "effect/explosionHitHero/explosionHitHero.ExportJson",
      "effect/HeroBeenHitEffect/HeroBeenHitEffect.ExportJson",
      "effect/JumpDown/JumpDown.ExportJson",
      "effect/JumpUp/JumpUp.ExportJson",
      "effect/swordLight/swordLight.ExportJson",
      "effect/TiaoXiaKan/TiaoXiaKan.ExportJson",
      "effect/enemyShowLand/enemyShowLand.ExportJson",
      "effect/daggerAnimation/daggerAnimation.ExportJson",
      "effect/spiderSilk/spiderSilk.ExportJson",
      "effect/BossPortraitAnimation/BossPortraitAnimation.ExportJson",
  };

  // Added to the picture cache one after the other, before the first frame.
  static constexpr std::array<const char*, 12> kPictures = {
      "heroPortrait1.png", "heroPortrait2.png", "heroPortrait3.png", "darts.png",
      "map/map1_1.png",    "map/map1_2.png",    "map/map1_3.png",    "map/map1_4.png",
      "map/map2_1.png",    "map/map2_2.png",    "map/map2_3.png",    "map/map2_4.png",
  };

  struct Sheet {
    const char* descriptor;
    const char* texture;
  };
  // Added to the frame cache in this order, after the texture key is set.
  static constexpr std::array<Sheet, 2> kSheets = {{
      {"normal.plist", "normal.pvr.ccz"},
      {"map/map.plist", "map/map.pvr.ccz"},
  }};

  // The content's own description of itself: {"textureKey": ""} for sheets that are not
  // enciphered, or 32 hex digits (k0 k1 k2 k3, eight digits each) for sheets that are.
  static constexpr const char* kManifest = "manifest.json";
  static constexpr const char* kManifestTextureKey = "textureKey";
};

struct MainMenuContent {
  static constexpr const char* kLayout = "MainMenu_1/MainMenu_1.ExportJson";
  static constexpr const char* kLogo = "logo";
  static constexpr const char* kPlay = "play";
  static constexpr const char* kMusic = "music";
  static constexpr const char* kSound = "sound";
  // Sheet frames of the two switches.
  static constexpr const char* kMusicOnFrame = "music.png";
  static constexpr const char* kMusicOffFrame = "music_ban.png";
  static constexpr const char* kSoundOnFrame = "sound.png";
  static constexpr const char* kSoundOffFrame = "sound_ban.png";
};

struct MapSceneContent {
  static constexpr const char* kLayout = "mapScene_1/mapScene_1.ExportJson";
  static constexpr const char* kReturn = "return";
  static constexpr const char* kSkillButton = "skillButton";
  static constexpr const char* kStatusButton = "statusButton";
  static constexpr const char* kMapButton = "mapButton";
  static constexpr const char* kMap = "map";
  static constexpr const char* kTollgatePrefix = "tollgate";
  static std::string tollgate(int n) { return kTollgatePrefix + std::to_string(n); }
  // Sheet frames of the tollgates' states, and the sound of a tap on a locked one.
  static constexpr const char* kLockFrame = "tollgate_lock.png";
  static constexpr const char* kNextFrame = "tollgate_next.png";
  static constexpr const char* kStarFrame = "star.png";
  static constexpr const char* kStarSlotFrame = "star_slot.png";
  static constexpr const char* kLockedSound = "music/click.mp3";  // the click, played low
};

struct AttributeSceneContent {
  static constexpr const char* kLayout = "AttributeScene_1/AttributeScene_1.ExportJson";
  static constexpr const char* kBack = "back";
  static constexpr const char* kStatusButton = "statusButton";
  static constexpr const char* kSkillButton = "skillButton";
  static constexpr const char* kMapButton = "mapButton";
  static constexpr const char* kSoul = "soul";
  // The attribute labels are named in Global's purchase table ("life", "blood", "atk").
  static constexpr const char* kStatusBar = "statusLan";
  // Each purchase's offer is the label "<attribute label>Offer"; the short-of-soul caption.
  static constexpr const char* kOfferSuffix = "Offer";
  static constexpr const char* kShortCaption = "shortCaption";
  // The greyed look of an add button, "<button>Greyed", shown while the button is hidden.
  static constexpr const char* kGreyedSuffix = "Greyed";
  static constexpr const char* kHeroShow = "heroShow";
  static constexpr const char* kLifeAdd = "lifeAddButton";
  static constexpr const char* kBloodAdd = "bloodAddButton";
  static constexpr const char* kAtkAdd = "atkAddButton";
};

struct SkillSceneContent {
  static constexpr const char* kLayout = "SkillScene_1/SkillScene_1.ExportJson";
  static constexpr const char* kBackButton = "backButton";
  static constexpr const char* kStatusButton = "statusButton";
  static constexpr const char* kMapButton = "mapButton";
  static constexpr const char* kSkillMarker = "skillButtonUI";
  static constexpr const char* kSoulNum = "soulNum";
  static constexpr const char* kSwordFrame = "swordFly.png";
  static constexpr const char* kLevelUpPrefix = "levelupButton";
  static constexpr const char* kComboLockPrefix = "comboLock";
  static std::string skillButton(int row) { return "skill" + std::to_string(row) + "Button"; }
  static std::string levelLabel(int row) { return "levellabel" + std::to_string(row); }
  static std::string levelUpButton(int row) { return kLevelUpPrefix + std::to_string(row); }
  static std::string levelPrice(int row) { return "levelPrice" + std::to_string(row); }
  static constexpr const char* kComboPrice = "comboPrice";
  static std::string comboButton(int step) { return "comboButton" + std::to_string(step); }
  static std::string comboLock(int step) { return kComboLockPrefix + std::to_string(step); }
};

struct LevelUpSceneContent {
  static constexpr const char* kLayout = "LevelUpScene_1/LevelUpScene_1.ExportJson";
  static constexpr const char* kYes = "yesButton";
  static constexpr const char* kNo = "noButton";
  static constexpr const char* kLevelLeft = "levelNumLeft";
  static constexpr const char* kDamageLeft = "damageNumLeft";
  static constexpr const char* kCdLeft = "cdNumLeft";
  static constexpr const char* kLevelRight = "levelNumright";
  static constexpr const char* kDamageRight = "damageNumRight";
  static constexpr const char* kCdRight = "cdNumRight";
  static constexpr const char* kCdSecondsLeft = "cdSecondsLeft";
  static constexpr const char* kCdSecondsRight = "cdSecondsRight";
  static constexpr const char* kShortCaption = "shortCaption";
  static constexpr const char* kCost = "costNum";
  static constexpr const char* kLvRight = "lvRight";
  static constexpr const char* kNext = "next";
};

struct ComboUnlockSceneContent {
  static constexpr const char* kLayout = "ComboUnLockScene_1/ComboUnLockScene_1.ExportJson";
  static constexpr const char* kShortCaption = "shortCaption";
  static constexpr const char* kComboNum = "comboNum";
  static constexpr const char* kCost = "costNum";
  static constexpr const char* kYes = "yesButton";
  static constexpr const char* kNo = "noButton";
};

struct SoulGainSceneContent {
  static constexpr const char* kLayout = "SoulGainScene_1/SoulGainScene_1.ExportJson";
  static constexpr const char* kClassic = "classic";
  static constexpr const char* kRelaxed = "relaxed";
  static constexpr const char* kNote = "choiceNote";  // where to change it: shown with Options
};

struct StorySceneContent {
  static constexpr int kPictureCount = 52;
  // The prefix ends in a zero, so the names run StoryShow_01.jpg .. StoryShow_09.jpg, then
  // StoryShow_010.jpg .. StoryShow_052.jpg.
  static constexpr const char* kPicturePrefix = "StoryShow/StoryShow_0";
  static constexpr const char* kPictureSuffix = ".jpg";
  static std::string picture(int k) { return kPicturePrefix + std::to_string(k) + kPictureSuffix; }
  static constexpr const char* kSkipButton = "skipButton.png";
  static constexpr const char* kMusic = "music/storyBg.mp3";
};
