#pragma once
// The desktop stand-in for the host activity. It logs every command, answers rewarded videos
// after a short on-screen "video" (Watch: success, Skip: failure) or always with success or
// failure, serves channel settings, native-ad records, resource paths and the privacy text
// from an editable settings file (content/devhost.json), shows alerts as toasts and the quit
// dialog, sends host-triggered events on demand and tells the menu the unlock mode.
//
// The overlay that shows all this is a component drawn with the UI module; the host creates it
// (by its registered type name) in the running game. Without a UI module, or headless, the host
// still answers: headless runs never wait for a click (see DevHostOptions::headless).
//
//   engine::DevHostOptions o;
//   o.settings = contentRoot / "devhost.json";
//   o.headless = true;                       // videos succeed, quit is confirmed at once
//   engine::DevHost host(o);
//   config.host = &host;                     // GameConfig; the host outlives the game
#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/host/HostActivity.h"
#include "engine/reflect/Value.h"

namespace engine {

class GameObject;

enum class DevVideoMode { Ask, Succeed, Fail };

// "ask", "succeed", "fail" (as on the command line); nothing for anything else.
std::optional<DevVideoMode> ParseDevVideoMode(std::string_view text);
const char* DevVideoModeName(DevVideoMode mode);

struct DevHostOptions {
  std::filesystem::path settings;  // devhost.json; empty or unreadable: built-in defaults
  // How rewarded videos end. Unset: the settings file's "video", else Ask (Succeed headless).
  std::optional<DevVideoMode> video;
  // The unlock mode sent to the menu, "0" or "2". Unset: the settings file's, else "2".
  std::optional<std::string> unlockMode;
  bool headless = false;  // nobody can click: videos never ask, the quit dialog confirms itself
  bool overlay = true;    // create the on-screen overlay when the UI module is linked
  std::string overlayType = "DevHostOverlay";
  // The scene objects the answers address.
  std::string receiver = "ClientIdeMessage";
  std::string menu = "Menu";
};

class DevHost : public HostActivity {
 public:
  explicit DevHost(DevHostOptions options = {});
  ~DevHost() override;

  void Call(std::string_view method) override;
  void Call(std::string_view method, std::string_view arg) override;
  // Ages the toasts and makes sure the overlay exists in the running game.
  void Poll() override;

  // ---- What the overlay shows ----
  static constexpr std::size_t kLogLines = 14;
  const std::deque<std::string>& commandLog() const { return log_; }  // newest last
  struct Toast {
    std::string text;
    double until = 0;  // seconds of real time
  };
  const std::vector<Toast>& toasts() const { return toasts_; }
  // The reward tag of the video on screen, if one waits for Watch or Skip.
  const std::optional<std::string>& pendingVideo() const { return video_; }
  bool quitDialog() const { return quitDialog_; }
  // The player confirmed quitting (or a headless run was asked to quit): the app ends the run.
  bool quitRequested() const { return quitRequested_; }
  // The privacy policy on screen ("YinSiZhengCe"), if shown.
  const std::optional<std::string>& privacyShown() const { return privacyShown_; }
  const std::string& privacyText() const { return privacyText_; }
  const std::string& unlockMode() const { return unlockMode_; }
  DevVideoMode videoMode() const { return videoMode_; }
  bool headless() const { return options_.headless; }
  bool overlayVisible = false;  // the command log and the buttons; toggled by a key

  // ---- What the overlay's buttons do ----
  void FinishVideo(bool watched);  // Watch (success) or Skip (failure)
  void AnswerQuit(bool quit);
  void ClosePrivacy();
  void SendOperate(std::string_view type);  // "Lucky bag rain", "Random props"
  void SetUnlockMode(std::string mode);     // "0" or "2"; sent to the menu at once
  void SetVideoMode(DevVideoMode mode);
  // A windowed run that fell back to headless: from now on nobody can click.
  void SetHeadless(bool headless);

  // The settings served, as read from the file (or the defaults).
  const Value& channel() const { return channel_; }

 private:
  void LoadSettings();
  void Handle(std::string_view method, std::string_view arg);
  void ShowToast(std::string text);
  void SendNative(std::string_view method, const Value& payload);
  void SendUnlockMode();
  // Relative picture paths of a native-ad payload become file URLs inside the content folder.
  Value ServePictures(Value payload) const;
  std::string PictureUrl(const std::string& path) const;
  static double Now();

  DevHostOptions options_;
  std::filesystem::path contentRoot_;
  DevVideoMode videoMode_ = DevVideoMode::Ask;
  std::string unlockMode_ = "2";
  Value channel_;
  std::string privacyText_;
  Value native_;                               // payload of "callNaviteData"
  std::vector<std::string> nativePlacements_;  // placement codes answered with it
  Value iconNative_;                           // payload of "callIconNaviteData"
  std::vector<std::string> abPaths_;
  std::vector<std::pair<std::string, std::string>> operateOn_;  // request point → operation

  std::deque<std::string> log_;
  std::vector<Toast> toasts_;
  std::optional<std::string> video_;
  bool quitDialog_ = false;
  bool quitRequested_ = false;
  std::optional<std::string> privacyShown_;
  Ref<GameObject> overlay_;
  bool overlayMissingLogged_ = false;
};

}  // namespace engine
