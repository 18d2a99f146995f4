/*
 * Holds the command strings that ClientIdeSystem passes unchanged to the host's Call. The text on
 * the right is what the host matches, so changing a spelling changes the command sent, while
 * renaming a constant does not.
 */
#pragma once
// The command set the host activity accepts: one constant per command name.
#include <string_view>

namespace game {

struct ClientIde {
  static constexpr std::string_view Interstitial = "ADInterstitial";
  static constexpr std::string_view Video = "ADShowVideo";
  static constexpr std::string_view NativeNt = "ADShowNativeNt";
  static constexpr std::string_view Native = "ADShowNative";
  static constexpr std::string_view iconNative = "showIconNavtive";
  static constexpr std::string_view HideNative = "ADHideNative";
  static constexpr std::string_view Quit = "ADShowQuit";
  static constexpr std::string_view MoreExciting = "ADShowMoreExciting";
  static constexpr std::string_view Yscl = "YinSiZhengCe";
  static constexpr std::string_view YsclVal = "YinSiZhengCeVal";
  static constexpr std::string_view Alert = "ADShowAlert";
  static constexpr std::string_view Toast = "ADShowTost";
  // The same text as Prefixed builds from the plain name: "Test" plus "ADShowNative" gives
  // "TestADShowNative".
  static constexpr std::string_view TestNative = "TestADShowNative";
  static constexpr std::string_view TestInterstitial = "TestADInterstitial";
  // IsVideo in ClientIdeSystem.cpp tests for this name and Video; other names never store a video
  // callback.
  static constexpr std::string_view TestVideo = "TestADShowVideo";
  static constexpr std::string_view Ready = "onReady";
  static constexpr std::string_view ChannelInfo = "onChannelInfo";
  static constexpr std::string_view Logout = "onLogout";
  static constexpr std::string_view ABPath = "onAbPath";
  static constexpr std::string_view ReqOperate = "onReqOperate";
  static constexpr std::string_view onSideBar = "onShowSideCardView";
  static constexpr std::string_view EnterGame = "onEnterGame";
};

}  // namespace game
