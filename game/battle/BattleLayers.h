#pragma once
// The battle layer's drawing order. The world (map, fighters, missiles, effects, the
// foreground pair) stays below kHud, so nothing of it can cover the bars, the portrait, the
// soul and combo counts, the pause button or the controls, and only it moves with the view
// shake. The end panels and the pause overlay lie over everything.
namespace BattleLayers {
constexpr int kWorldTop = 149;  // the highest z of the world; effects use 100
constexpr int kHud = 150;
constexpr int kOverlay = 151;   // the tollgate caption, the boss bar
constexpr int kControls = 152;  // the attack and skill buttons
constexpr int kJoystick = 153;
constexpr int kCompactControls = 154;  // the controls' compact row, drawn instead of them
constexpr int kPanels = 160;
constexpr int kPause = 161;
}  // namespace BattleLayers
