#pragma once
// What the hero's controls need of the battle they fight in. The battle layer implements it;
// the controller finds it as its parent. Kept this small so the controls can be tested in a
// bare scene.
namespace mb {
class Sprite;
}

class BattleField {
 public:
  virtual ~BattleField() = default;
  // Takes a flying sword shot: adds it as a child of the battle layer and appends it to the
  // list of shots whose hits and removal the battle handles.
  virtual void addSwordFly(mb::Sprite* sword) = 0;
};
