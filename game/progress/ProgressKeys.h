#pragma once
// The progress keys: every persistent value of the game and most of what passes from one
// scene to the next lives in the preference store under these names. This is the single
// place that names them, with their kind and the value a read returns when the key was
// never written. Code reads and writes the store directly with them:
//   Prefs::GetInt(keys::Level.name, keys::Level.absent)   or   Get(keys::Level)
#include <string>
#include <string_view>

#include "engine/prefs/Prefs.h"

namespace game {

struct IntKey {
  std::string_view name;
  int absent = 0;
};
struct FloatKey {
  std::string_view name;
  float absent = 0.0f;
};
struct StringKey {
  std::string_view name;
  std::string_view absent = "";
};

// Reads with the key's own absent value; writes without flushing (the level flow relies on
// the store's flush on pause and quit; the meta-game calls engine::Prefs::Save itself).
inline int Get(IntKey k) { return engine::Prefs::GetInt(k.name, k.absent); }
inline float Get(FloatKey k) { return engine::Prefs::GetFloat(k.name, k.absent); }
inline std::string Get(StringKey k) { return engine::Prefs::GetString(k.name, k.absent); }
inline void Set(IntKey k, int v) { engine::Prefs::SetInt(k.name, v); }
inline void Set(FloatKey k, float v) { engine::Prefs::SetFloat(k.name, v); }
inline void Set(StringKey k, std::string_view v) { engine::Prefs::SetString(k.name, v); }

namespace keys {
// ---- Level flow ----
inline constexpr IntKey Level{"Level"};
inline constexpr IntKey Map{"Map"};
inline constexpr IntKey LevelUnlock{"LevelUnlock"};
inline constexpr IntKey FirstRun{"FirstRun"};
inline constexpr IntKey EndLevel{"EndLevel"};
inline constexpr IntKey ExitMenu{"ExitMenu"};
inline constexpr IntKey Gold{"Gold"};
inline constexpr IntKey GoldLevel{"GoldLevel"};

// ---- Modes and enemy options ----
inline constexpr IntKey FREEMODE{"FREEMODE"};
inline constexpr IntKey NonStopMode{"NonStopMode"};
inline constexpr IntKey SurvivalMode{"SurvivalMode"};
inline constexpr IntKey Easy{"Easy"};
inline constexpr IntKey Robot{"Robot"};
inline constexpr IntKey Morvek{"Morvek"};
inline constexpr IntKey Easy1{"Easy1"};
inline constexpr IntKey Robot1{"Robot1"};
inline constexpr IntKey Morvek1{"Morvek1"};
inline constexpr IntKey Morveknumber{"Morveknumber"};
inline constexpr IntKey Morvekinitwave{"Morvekinitwave"};
inline constexpr IntKey Kid{"Kid"};
inline constexpr IntKey Page{"Page"};
inline constexpr IntKey Slender{"Slender"};

// ---- Weapons ----
inline constexpr IntKey Weapon{"Weapon"};
inline constexpr IntKey Weapon2{"Weapon2"};
// Bought in the legacy weapons menu (1 once bought).
inline constexpr IntKey Shotgun{"Shotgun"};
inline constexpr IntKey MP5{"MP5"};
inline constexpr IntKey AK47{"AK47"};
inline constexpr IntKey M4{"M4"};
inline constexpr IntKey Sniper{"Sniper"};
inline constexpr IntKey Bow{"Bow"};
inline constexpr IntKey Katana{"Katana"};
inline constexpr IntKey Grenade{"Grenade"};
inline constexpr IntKey Shield{"Shield"};
inline constexpr IntKey Soldier{"Soldier"};
// Bought extra ammunition, added at level start.
inline constexpr IntKey M1911Ammo{"M1911Ammo"};
inline constexpr IntKey ShotgunAmmo{"ShotgunAmmo"};
inline constexpr IntKey MP5Ammo{"MP5Ammo"};
inline constexpr IntKey AK47Ammo{"AK47Ammo"};
inline constexpr IntKey M4Ammo{"M4Ammo"};
inline constexpr IntKey SniperAmmo{"SniperAmmo"};
inline constexpr IntKey BowAmmo{"BowAmmo"};
inline constexpr IntKey GrenadeAmmo{"GrenadeAmmo"};
// Bought extra damage, added at level start.
inline constexpr IntKey M1911Damage{"M1911Damage"};
inline constexpr IntKey ShotgunDamage{"ShotgunDamage"};
inline constexpr IntKey MP5Damage{"MP5Damage"};
inline constexpr IntKey AK47Damage{"AK47Damage"};
inline constexpr IntKey M4Damage{"M4Damage"};
inline constexpr IntKey SniperDamage{"SniperDamage"};
inline constexpr IntKey KnifeDamage{"KnifeDamage"};
inline constexpr IntKey BowDamage{"BowDamage"};
inline constexpr IntKey KatanaDamage{"KatanaDamage"};
inline constexpr IntKey GrenadeDamage{"GrenadeDamage"};
inline constexpr IntKey ShieldDamage{"ShieldDamage"};
// "ShowVideo0" … "ShowVideo8": weapon slot unlocked by a rewarded video.
inline std::string ShowVideo(int slot) { return "ShowVideo" + std::to_string(slot); }

// ---- Meta-game ----
inline constexpr IntKey TovakCoins{"TovakCoins"};
inline constexpr IntKey Brawns{"Brawns"};
inline constexpr StringKey BrawnsTime{"BrawnsTime"};
inline constexpr IntKey FirstTovakValue{"FirstTovakValue"};
inline constexpr IntKey TovakLevel{"TovakLevel"};
inline constexpr IntKey checkDayCount{"checkDayCount"};
inline constexpr StringKey checkDay{"checkDay"};
inline std::string CheckInRecord(int day) { return "CheckInRecord" + std::to_string(day); }
inline constexpr StringKey SignInArr{"SignInArr"};
inline std::string GirdBox(int cell) { return "GirdBox" + std::to_string(cell); }
inline std::string TovakItemSkin(int id) { return "TovakItemSkin" + std::to_string(id); }
inline constexpr IntKey CurrentTovakSkinNum{"CurrentTovakSkinNum"};
inline std::string WyndleItemSkin(int id) { return "WyndleItemSkin" + std::to_string(id); }
inline constexpr IntKey CurrentWyndleSkinNum{"CurrentWyndleSkinNum"};
inline std::string RunItemSkin(int id) { return "RunItemSkin" + std::to_string(id); }
inline std::string RunItemWear(int id) { return "RunItemWear" + std::to_string(id); }
inline constexpr IntKey CurrentSkinNum{"CurrentSkinNum"};
inline constexpr IntKey CurrentWearNum{"CurrentWearNum", -1};  // −1: nothing worn
inline std::string Buy(int chapter) { return "buy" + std::to_string(chapter); }
inline constexpr FloatKey GameMusicValue{"GameMusicValue", 1.0f};
inline constexpr FloatKey GameSoundValue{"GameSoundValue", 1.0f};
inline constexpr StringKey AgreePrivacy{"Agree to the privacy policy"};

// ---- Other ----
inline constexpr IntKey MusicTrack{"MusicTrack"};
inline constexpr IntKey GameType{"Game Type"};
}  // namespace keys

}  // namespace game
