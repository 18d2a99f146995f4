/*
 * Brings up SDL video, a window and an OpenGL context in that order, and takes them down in
 * reverse. Each check in Open that fails leaves its message in error_ and, once SDL has started,
 * calls Close, so a failed attempt keeps no window or context. After Ok the context is current on
 * the calling thread, and GL calls can follow. While no window is open, the other methods do
 * nothing or report neutral values.
 */
#include "engine/platform/GlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

GlWindow::~GlWindow() { Close(); }

WindowStatus GlWindow::Open(const WindowRequest& request) {
  // Opening again replaces the previous window; with nothing open this does nothing.
  Close();
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SDL turns SIGINT and SIGTERM into a quit event, so an interrupted game still saves.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    // Without a display SDL may still start video and fail only the controllers: retry plain.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error_ = Str("no display: ", SDL_GetError());
      return WindowStatus::NoDisplay;
    }
  }
  sdlStarted_ = true;
  driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool invisible = driver_ == "offscreen" || driver_ == "dummy" || driver_ == "evdev";
  // SDL can fall back to one of these drivers by itself, and the game would then run unseen. The
  // name must match the variable exactly, so a list of several drivers in it does not count as
  // asking.
  if (invisible && !(asked && driver_ == asked)) {
    error_ = Str("no display: SDL found only the \"", driver_, "\" video driver (set DISPLAY or WAYLAND_DISPLAY, or "
                 "SDL_VIDEODRIVER=offscreen to render without one)");
    Close();
    return WindowStatus::NoDisplay;
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= request.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (request.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(request.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, request.width,
                             request.height, flags);
  if (!window_) {
    error_ = Str("cannot open a window on \"", driver_, "\": ", SDL_GetError());
    Close();
    return WindowStatus::NoDisplay;
  }
  fullscreen_ = request.fullscreen;
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error_ = Str("no OpenGL 3.3 core context on \"", driver_, "\": ", SDL_GetError());
    Close();
    return WindowStatus::NoGl;
  }
  // epoxy packs the version as major times ten plus minor: 3.3 is 33, and 21 would be printed as
  // 2.1. The query needs the context created above to be current.
  if (epoxy_gl_version() < 33) {
    error_ = Str("OpenGL ", epoxy_gl_version() / 10, ".", epoxy_gl_version() % 10, " is older than the 3.3 the game needs");
    Close();
    return WindowStatus::NoGl;
  }
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  renderer_ = Str(renderer ? renderer : "?", " (OpenGL ", version ? version : "?", ")");
  vsync_ = false;
  // Interval -1 asks for adaptive sync, which lets a late frame swap at once; where the driver
  // refuses it, plain sync with 1 is tried. vsync_ stays false if both are refused.
  if (request.vsync) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  else SDL_GL_SetSwapInterval(0);
  // Offscreen surfaces report success but never wait: pacing must not rely on it there.
  if (driver_ == "offscreen") vsync_ = false;
  return WindowStatus::Ok;
}

// The context goes before its window, and SDL's subsystems last. Each handle is reset, so a second
// call, such as the destructor's after an explicit Close, does nothing.
void GlWindow::Close() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
  sdlStarted_ = false;
}

void GlWindow::Swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void GlWindow::SetFullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  // fullscreen_ changes only when SDL accepts, so a refused switch can be tried again.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  else Log::Warning(Str("fullscreen ", on ? "on" : "off", " refused: ", SDL_GetError()));
}

void GlWindow::Size(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GetWindowSize(window_, &width, &height);
}

void GlWindow::PixelSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

// Asks the display the window is on, or display 0 when there is no window or its index is unknown.
// SDL reports a rate of 0 when it has none, which also ends in the fallback of 60.
int GlWindow::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

}  // namespace engine
