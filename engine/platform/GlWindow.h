#pragma once
// The game's window with its OpenGL 3.3 core context (SDL2 + epoxy): resizable, fullscreen
// on request (desktop resolution), vsync when the driver allows it.
#include <string>

struct SDL_Window;

namespace engine {

enum class WindowStatus {
  Ok,
  NoDisplay,  // no video device, or only a driver that shows nothing (offscreen, dummy)
  NoGl,       // a display, but no OpenGL 3.3 core context on it
};

struct WindowRequest {
  std::string title = "Tovak";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  // tests: never shown
};

class GlWindow {
 public:
  GlWindow() = default;
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // Starts SDL video (and game controllers) and opens the window. A video driver that shows
  // nothing counts as no display unless SDL_VIDEODRIVER asked for it by name (CI renders
  // offscreen on purpose). `error` says what failed.
  WindowStatus Open(const WindowRequest& request);
  void Close();
  bool open() const { return window_ != nullptr; }

  void Swap();
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  // Size in window units (events) and in pixels (drawing); they differ on HiDPI screens.
  void Size(int& width, int& height) const;
  void PixelSize(int& width, int& height) const;
  // The display's refresh rate in Hz (60 when unknown).
  int refreshRate() const;
  bool vsync() const { return vsync_; }
  SDL_Window* handle() const { return window_; }
  const std::string& error() const { return error_; }
  const std::string& driver() const { return driver_; }
  const std::string& renderer() const { return renderer_; }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool vsync_ = false;
  bool sdlStarted_ = false;
  std::string error_, driver_, renderer_;
};

}  // namespace engine
