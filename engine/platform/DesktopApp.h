#pragma once
// One game in a window: events, devices, the game's frame, drawing, presenting. RunDesktop
// drives it in real time; tests drive Step frame by frame.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/DesktopGuiPainter.h"
#include "engine/platform/DesktopHost.h"
#include "engine/platform/FontLibrary.h"
#include "engine/platform/FrameStats.h"
#include "engine/platform/GlWindow.h"
#include "engine/platform/InputDevices.h"
#include "engine/platform/PlayerSettings.h"
#include "engine/platform/PngCodec.h"
#include "engine/platform/SceneRenderer.h"
#include "engine/platform/SettingsPanel.h"
#include "engine/platform/UiRenderer.h"

union SDL_Event;

namespace engine {

class Game;
class PrefStore;

class DesktopApp {
 public:
  DesktopApp(Game& game, PrefStore& prefs, DesktopOptions options);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // Window, GL, font, renderers, devices, sound. Anything but Ok leaves the game untouched.
  WindowStatus Open();
  // One frame of `dt` seconds: pending events, input, Game::Frame, drawing; `capture` (if
  // given) receives the drawn frame before it is presented. False once a quit was asked.
  bool Step(float dt, RgbaImage* capture = nullptr);
  // Real-time loop until quit or the options' limits; the exit code of RunDesktop.
  int Run();

  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  void RequestScreenshot(std::filesystem::path file) { pendingShot_ = std::move(file); }
  // Where the last screenshot went (empty if none or it failed).
  const std::filesystem::path& lastScreenshot() const { return lastShot_; }
  bool overlay() const { return overlay_; }

  GlWindow& window() { return window_; }
  const FontLibrary& fonts() const { return fonts_; }
  const SceneRenderer& scene() const { return *scene_; }
  const FrameStats& frameStats() const { return stats_; }
  InputDevices& devices() { return *devices_; }
  // The player's settings (read from the saved data when the window opened), the binding
  // table they lie on, and their panel (F10, or a SettingsMenu.Open from content).
  PlayerSettings& settings() { return settings_; }
  const InputBindings& defaultBindings() const { return defaults_; }
  SettingsPanel& settingsPanel() { return *panel_; }
  const std::string& error() const { return error_; }

 private:
  void PumpEvents();
  void HandleEvent(const SDL_Event& e);
  void OnFocus(bool focused);
  void SyncSize();
  void Draw();
  bool WriteShot(const std::filesystem::path& file);
  void SavePrefs(const char* why);
  bool PanelEvent(const SDL_Event& e);
  void SyncPanel();
  void ApplySettings(SettingsChange change);
  Vector2 ToGui(int windowX, int windowY) const;

  Game& game_;
  PrefStore& prefs_;
  DesktopOptions options_;
  GlWindow window_;
  FontLibrary fonts_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<InputDevices> devices_;
  DesktopGuiPainter painter_;
  InputBindings defaults_;
  PlayerSettings settings_;
  std::unique_ptr<SettingsPanel> panel_;
  bool panelShown_ = false;
  bool triggerHeld_[2] = {false, false};
  FrameStats stats_;
  int pixelW_ = 0, pixelH_ = 0;
  bool opened_ = false;
  bool quit_ = false;
  bool overlay_ = false;
  bool minimized_ = false;
  bool shotFailed_ = false;
  std::optional<std::filesystem::path> pendingShot_;
  std::filesystem::path lastShot_;
  std::string error_;
};

}  // namespace engine
