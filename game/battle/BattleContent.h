#pragma once
// The content files the battle loads by name (the map frames and the music by tollgate are
// in BattleTables.h).
struct BattleContent {
  static constexpr const char* kHudLayout = "GameScene_1/GameScene_1.ExportJson";
  static constexpr const char* kDefeatLayout = "GameOver_1/GameOver_1.ExportJson";
  static constexpr const char* kWinLayout = "GameWin_1/GameWin_1.ExportJson";
  static constexpr const char* kPauseLayout = "PauseScene_1/PauseScene_1.ExportJson";
  static constexpr const char* kDefeatSound = "music/GameOver.MP3";
  static constexpr const char* kWinSound = "music/GameWin.mp3";
};
