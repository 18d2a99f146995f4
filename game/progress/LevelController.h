#pragma once
// The level controller of every map scene: turns the choices the menus left in the
// progress store into a running level — loadout, gold target, time limit, start banner,
// on-screen countdown — and decides win and loss. Content, scenarios and messages know it
// as "DinosaurCount".
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class GameObject;
class GuiText;
}  // namespace engine

namespace game {

class LevelController : public engine::Component {
 public:
  float DinoCount = 0;     // seconds left
  float Timepositive = 0;  // seconds since the level scene started
  int Map = 0;
  int Level = 0;
  int Weapon = 0;
  int Weapon2 = 0;
  engine::Ref<engine::GameObject> lose;
  engine::Ref<engine::GameObject> win;
  engine::Ref<engine::GameObject> begin;  // its text is on the first child of its first child
  engine::Ref<engine::GameObject> Knife, M1911, Shotgun, MP5, AK47, MP4, Sniper, Katana, Bow, Shield, FragGrenade,
      Baseball;
  engine::Color textColor{1, 1, 1, 1};
  float horizontalOffset = 0.95f;
  float verticalOffset = 0.075f;
  float horizontalOffsetAmt = 0.78f;
  float verticalOffsetAmt = 0.1f;
  float fontScale = 0.032f;
  engine::Ref<engine::GuiText> guiTextComponent;

  // Loadout, when the component is created.
  void Awake() override;
  // Level set-up, on the first frame.
  void Start() override;
  // Countdown and end checks, every frame.
  void Update() override;

  // The banner text for the current keys, or nothing when the map is unknown.
  static bool BannerText(std::string& out);
  // The unlock rule applied after a win: raises "LevelUnlock" past free-play levels.
  static void ApplyUnlock();

 private:
  void GrantLoadout();
  void ShowBanner();
  void RefreshLayout();
  void Countdown();
  void Show(const engine::Ref<engine::GameObject>& panel);

  int screenWidth_ = 0;
};

}  // namespace game
