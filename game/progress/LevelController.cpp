#include "game/progress/LevelController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/GuiText.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/host/AdShow.h"
#include "game/progress/GoldText.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {
using engine::GameObject;
using engine::Ref;

namespace {
WeaponBehavior* WeaponOf(const Ref<GameObject>& go) { return go ? go->GetComponent<WeaponBehavior>() : nullptr; }

// Saved numbers are clamped where they feed arithmetic, so that a damaged or edited save
// cannot overflow an int. The menus write far smaller values: levels 1..50 (a day or wave
// count beyond that), bonuses of a few hundred.
constexpr int kMaxLevel = 1'000'000;  // target 200 000 500 gold, 5 000 300 s
constexpr int kMaxBonus = 1'000'000;  // per bought ammunition or damage key; never negative

int LevelForTarget(int saved) { return std::clamp(saved, 0, kMaxLevel); }

// `value` + the bought bonus under `key`, clamped to [0, kMaxBonus], without overflow.
int WithBonus(int value, const IntKey& key) {
  const std::int64_t sum = std::int64_t{value} + std::clamp(Get(key), 0, kMaxBonus);
  return static_cast<int>(std::min<std::int64_t>(sum, std::numeric_limits<int>::max()));
}

void Grant(const Ref<GameObject>& go, const IntKey* ammoKey, const IntKey* damageKey) {
  WeaponBehavior* w = WeaponOf(go);
  if (!w) return;
  w->inventory.haveWeapon = true;
  if (ammoKey) w->magazine.ammo = WithBonus(w->magazine.ammo, *ammoKey);
  if (damageKey) w->firing.damage = WithBonus(w->firing.damage, *damageKey);
}

// The text element of a banner or pop-up: on the first child of its first child.
engine::Text* NestedText(GameObject* go) {
  if (!go) return nullptr;
  engine::Transform* first = go->transform()->GetChild(0);
  engine::Transform* inner = first ? first->GetChild(0) : nullptr;
  return inner ? inner->gameObject()->GetComponent<engine::Text>() : nullptr;
}
}  // namespace

void LevelController::Awake() { GrantLoadout(); }

void LevelController::GrantLoadout() {
  using namespace keys;
  const int weapon = Get(keys::Weapon);
  const int weapon2 = Get(keys::Weapon2);
  switch (weapon) {  // the first matching row only
    case 2: Grant(M1911, &M1911Ammo, &M1911Damage); break;
    case 3: Grant(Shotgun, &ShotgunAmmo, &ShotgunDamage); break;
    case 4: Grant(MP5, &MP5Ammo, &MP5Damage); break;
    case 5: Grant(AK47, &AK47Ammo, &AK47Damage); break;
    case 6: Grant(MP4, &M4Ammo, &M4Damage); break;
    case 7: Grant(Sniper, &SniperAmmo, &SniperDamage); break;
    default: break;
  }
  if (weapon2 == 1) Grant(Knife, nullptr, &KnifeDamage);
  if (weapon2 == 8) Grant(Bow, &BowAmmo, &BowDamage);
  if (weapon2 == 9) Grant(Katana, nullptr, &KatanaDamage);
  if (weapon2 == 10) Grant(FragGrenade, &GrenadeAmmo, &GrenadeDamage);
  if (weapon2 == 13) Grant(Shield, nullptr, &ShieldDamage);
  if (weapon2 != 13 && weapon == 0)
    for (auto* r : {&M1911, &Shotgun, &MP5, &AK47, &MP4, &Sniper})
      if (WeaponBehavior* w = WeaponOf(*r)) w->inventory.haveWeapon = true;
  if (weapon2 == 0)
    for (auto* r : {&Knife, &Bow, &Katana, &FragGrenade, &Shield, &Baseball})
      if (WeaponBehavior* w = WeaponOf(*r)) w->inventory.haveWeapon = true;
}

void LevelController::Start() {
  Set(keys::ExitMenu, 0);
  Set(keys::GoldLevel, 0);
  Set(keys::EndLevel, 0);
  const int level = Get(keys::Level);
  const int clamped = LevelForTarget(level);
  Set(keys::Gold, clamped * 200 + 500);
  DinoCount = static_cast<float>(clamped * 5 + 300);
  Map = Get(keys::Map);
  Level = level;
  Weapon = Get(keys::Weapon);
  Weapon2 = Get(keys::Weapon2);
  horizontalOffsetAmt = horizontalOffset;
  verticalOffsetAmt = verticalOffset;
  guiTextComponent = GetComponent<engine::GuiText>();
  if (guiTextComponent) guiTextComponent->fontSize = LevelFontSize(fontScale);
  screenWidth_ = engine::Screen::width();
  ShowBanner();
}

bool LevelController::BannerText(std::string& out) {
  // 64 bits: the banner shows the saved number as it is, and "Level" − 40 cannot overflow.
  const std::int64_t level = Get(keys::Level);
  const std::string day = "破坏所有物品 \n \n 天数 ";
  if (Get(keys::SurvivalMode) == 1) out = "SMASH ZOMBIES AND ROBOTS \n \n WAVE " + std::to_string(level);
  else if (level > 50 || Get(keys::NonStopMode) == 1) out = day + std::to_string(level);
  else {
    switch (Get(keys::Map)) {
      case 0: out = day + std::to_string(level) + " 房子"; break;
      case 1: out = day + std::to_string(level - 10) + " 办公室"; break;
      case 2: out = day + std::to_string(level - 20) + " 超市"; break;
      case 3: out = day + std::to_string(level - 30) + " 咖啡厅"; break;
      case 4: out = day + std::to_string(level - 40) + " 博物馆"; break;
      default: return false;  // the scene's own text stays
    }
  }
  return true;
}

void LevelController::ShowBanner() {
  if (!begin) return;
  if (Get(keys::FREEMODE) == 0) {
    begin->SetActive(true);
    std::string text;
    if (BannerText(text))
      if (engine::Text* t = NestedText(begin.get())) t->text = text;
  } else {
    begin->SetActive(true);
    if (engine::Text* t = NestedText(begin.get())) t->text = "自由模式";
  }
}

void LevelController::RefreshLayout() {
  LayoutLevelText(guiTextComponent.get(), textColor, horizontalOffsetAmt, verticalOffsetAmt, fontScale);
}

void LevelController::Show(const Ref<GameObject>& panel) {
  if (panel) panel->SetActive(true);
}

void LevelController::ApplyUnlock() {
  const std::int64_t level = Get(keys::Level);  // "Level" + 1 in 64 bits: INT_MAX does not wrap
  int unlock = Get(keys::LevelUnlock);
  if (unlock < level + 1 && unlock <= 50 && Get(keys::NonStopMode) == 0) {
    ++unlock;
    Set(keys::LevelUnlock, unlock);
    if (unlock == 10 || unlock == 20 || unlock == 30 || unlock == 40 || unlock == 50) {
      ++unlock;
      Set(keys::LevelUnlock, unlock);
    }
  }
}

void LevelController::Countdown() {
  const float dt = engine::Time::deltaTime();
  DinoCount -= dt;
  const int minutes = static_cast<int>(std::floor(DinoCount / 60.0f));
  const int seconds = static_cast<int>(std::floor(DinoCount - static_cast<float>(minutes) * 60.0f));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
  if (guiTextComponent) guiTextComponent->text = std::string("时间: ") + buf;
  RefreshLayout();
  if (DinoCount < 30 && guiTextComponent) guiTextComponent->color = engine::Color(1, 0, 0, 1);
  // One outcome per level: a target met in the frame the time runs out is met in time, so
  // that frame is a win, not a loss followed by a win.
  const bool won = Get(keys::GoldLevel) >= Get(keys::Gold);
  if (DinoCount <= 0) {
    DinoCount = 0;
    if (!won) {
      Set(keys::EndLevel, 1);
      Show(lose);
      AdShow::AdLost();
      engine::Log::Debug("失败");
    }
  }
  if (won) {
    Set(keys::EndLevel, 1);
    ApplyUnlock();
    Show(win);
    AdShow::AdWin();
    engine::Log::Debug("胜利");
  }
}

void LevelController::Update() {
  Timepositive += engine::Time::deltaTime();
  const bool freePlay = Get(keys::FREEMODE) == 1;
  const bool survival = Get(keys::SurvivalMode) == 1;
  if (Get(keys::EndLevel) == 0 && Get(keys::FREEMODE) == 0 && Get(keys::SurvivalMode) == 0) Countdown();
  // Read again: the countdown may have just ended the level, and the text of that frame is
  // then blank rather than a negative time.
  const int endLevel = Get(keys::EndLevel);
  if ((endLevel == 0 && (freePlay || survival)) || endLevel == 1) {
    if (guiTextComponent) guiTextComponent->text = "";
    RefreshLayout();
  }
  if (survival && Get(keys::GoldLevel) >= Get(keys::Gold)) {
    Set(keys::EndLevel, 1);
    Show(win);
  }
}

TOVAK_REGISTER_AS(LevelController, engine::Component, "DinosaurCount") {
  t.Field("DinoCount", &LevelController::DinoCount);
  t.Field("lose", &LevelController::lose);
  t.Field("win", &LevelController::win);
  t.Field("begin", &LevelController::begin);
  t.Field("Knife", &LevelController::Knife);
  t.Field("M1911", &LevelController::M1911);
  t.Field("Shotgun", &LevelController::Shotgun);
  t.Field("MP5", &LevelController::MP5);
  t.Field("AK47", &LevelController::AK47);
  t.Field("MP4", &LevelController::MP4);
  t.Field("Sniper", &LevelController::Sniper);
  t.Field("Katana", &LevelController::Katana);
  t.Field("Bow", &LevelController::Bow);
  t.Field("Shield", &LevelController::Shield);
  t.Field("FragGrenade", &LevelController::FragGrenade);
  t.Field("Baseball", &LevelController::Baseball);
  t.Field("textColor", &LevelController::textColor);
  t.Field("horizontalOffset", &LevelController::horizontalOffset);
  t.Field("verticalOffset", &LevelController::verticalOffset);
  t.Field("horizontalOffsetAmt", &LevelController::horizontalOffsetAmt);
  t.Field("verticalOffsetAmt", &LevelController::verticalOffsetAmt);
  t.Field("fontScale", &LevelController::fontScale);
  // Runtime state: the level's clock, the choices read from the progress store, the text it finds.
  t.State("Timepositive", &LevelController::Timepositive);
  t.State("Map", &LevelController::Map);
  t.State("Level", &LevelController::Level);
  t.State("Weapon", &LevelController::Weapon);
  t.State("Weapon2", &LevelController::Weapon2);
  t.State("guiTextComponent", &LevelController::guiTextComponent);
}

}  // namespace game
