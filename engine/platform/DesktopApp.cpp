/*
 * Runs a game in an SDL window. Open builds the window, renderers, input devices and settings
 * panel in dependency order and plugs the GUI painter and text measurer into the game; the
 * destructor unplugs them. Step is one frame: pump events, sync panel and size, run Game::Frame,
 * draw, capture, swap. Run repeats Step with pacing and limits. HandleEvent keeps the front end's
 * own keys, then offers events to the open panel, then to the devices. A screenshot request made
 * there waits until Step has drawn.
 */
#include "engine/platform/DesktopApp.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <ctime>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/platform/FrameCapture.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/SettingsMenu.h"
#include "engine/ui/Screen.h"
#include "engine/ui/TextMeasurer.h"

namespace engine {
namespace {
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Builds a local-time name with milliseconds, so shots taken within one second differ: an epoch
// count ending in 4567 ms gives the suffix -567. An empty dir yields a relative name, which lands
// in the current directory.
std::filesystem::path ShotName(const std::filesystem::path& dir) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char name[64];
  const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::snprintf(name, sizeof name, "tovak-%04d%02d%02d-%02d%02d%02d-%03d.png", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return dir.empty() ? std::filesystem::path(name) : dir / name;
}
}  // namespace

DesktopApp::DesktopApp(Game& game, PrefStore& prefs, DesktopOptions options)
    : game_(game), prefs_(prefs), options_(std::move(options)) {}

DesktopApp::~DesktopApp() {
  if (!opened_) return;
  // The game may outlive the window: give it back its headless measurer, painter and sound.
  if (GuiSystem* gui = game_.Find<GuiSystem>()) gui->SetPainter(nullptr);
  // The game was given raw pointers to painter_ and fonts_, both members of this object, so they
  // must be withdrawn before the members are destroyed.
  TextMeasurer::SetCurrent(nullptr);
  game_.SetGuiPass(false);
  if (AudioSystem* audio = game_.Find<AudioSystem>()) audio->OpenDevice(AudioDeviceKind::Null);
  devices_.reset();
  // GL objects go while the context still exists.
  ui_.reset();
  scene_.reset();
  window_.Close();
}

WindowStatus DesktopApp::Open() {
  // Refused stored values are logged by Load and leave their defaults.
  (void)settings_.Load(prefs_);
  WindowRequest req;
  req.width = options_.width > 0 ? options_.width : 1280;
  req.height = options_.height > 0 ? options_.height : 720;
  req.fullscreen = options_.fullscreen || settings_.fullscreen;
  req.vsync = options_.vsync;
  req.hidden = options_.hidden;
  const WindowStatus status = window_.Open(req);
  if (status != WindowStatus::Ok) {
    error_ = window_.error();
    return status;
  }
  if (!fonts_.Open()) Log::Error(Str("texts will not be drawn: ", fonts_.error()));
  ui_ = std::make_unique<UiRenderer>(fonts_);
  scene_ = std::make_unique<SceneRenderer>();
  // Shaders need the GL context, so both Init calls come after window_.Open. On failure the
  // renderers are released before the window closes, while their context still exists.
  if (!scene_->Init() || !ui_->Init()) {
    error_ = "the renderer's shaders do not build on this OpenGL";
    ui_.reset();
    scene_.reset();
    window_.Close();
    return WindowStatus::NoGl;
  }
  // World-space canvases sit among the opaque world, before what blends over it.
  scene_->afterOpaque = [this](const ViewProjection& view) { ui_->DrawWorldCanvases(game_, view, pixelW_, pixelH_); };
  Log::Info(Str("window on \"", window_.driver(), "\", ", window_.renderer(), window_.vsync() ? ", vsync" : "",
                fonts_.ready() ? Str(", font ", fonts_.location().file.string()) : std::string()));
  devices_ = std::make_unique<InputDevices>(game_);
  std::filesystem::path bindings = options_.inputBindings;
  if (bindings.empty() && !game_.content().root().empty()) bindings = game_.content().root() / "input.json";
  defaults_ = bindings.empty() ? InputBindings::Defaults() : InputBindings::Load(bindings);
  // defaults_ is kept beside the applied table so that ApplySettings can rebuild the bindings from
  // it after each rebind.
  devices_->SetBindings(settings_.Apply(defaults_));
  panel_ = std::make_unique<SettingsPanel>(settings_, defaults_, [this](SettingsChange c) { ApplySettings(c); });
  if (fonts_.ready()) TextMeasurer::SetCurrent(&fonts_);
  game_.Require<GuiSystem>().SetPainter(&painter_);
  game_.SetGuiPass(true);
  if (AudioSystem* audio = game_.Find<AudioSystem>()) {
    // TOVAK_AUDIO=null keeps a windowed game silent on purpose.
    const char* env = std::getenv("TOVAK_AUDIO");
    audio->OpenDevice(env && *env ? AudioDeviceKind::Default : AudioDeviceKind::Sdl);
    audio->mixer().SetMasterVolume(settings_.masterVolume);
  }
  opened_ = true;
  SyncSize();
  return WindowStatus::Ok;
}

// Reads the window size and the drawable's pixel size, which differ on high-density displays, and
// passes both on. When the drawable is empty, pixelW_ and pixelH_ have already taken that size by
// the early return, and Step uses this to skip drawing.
void DesktopApp::SyncSize() {
  int ww = 0, wh = 0;
  window_.Size(ww, wh);
  window_.PixelSize(pixelW_, pixelH_);
  if (pixelW_ <= 0 || pixelH_ <= 0) return;  // minimised: keep the last size
  game_.Require<Screen>().Resize(pixelW_, pixelH_);
  devices_->SetWindow(window_.handle(), ww, wh, pixelW_, pixelH_);
}

void DesktopApp::SavePrefs(const char* why) {
  if (!prefs_.Save()) Log::Warning(Str("preferences not saved on ", why, "; will retry"));
}

// Makes a changed setting take effect, then writes the settings to prefs_. prefs_.Save follows
// later: when the panel closes, on focus loss or at the end of Run.
void DesktopApp::ApplySettings(SettingsChange change) {
  switch (change) {
    case SettingsChange::Bindings: devices_->SetBindings(settings_.Apply(defaults_)); break;
    case SettingsChange::Fullscreen:
      window_.SetFullscreen(settings_.fullscreen);
      settings_.fullscreen = window_.fullscreen();  // a refusal is logged; the panel shows the truth
      SyncSize();
      break;
    case SettingsChange::Volume:
      if (AudioSystem* audio = game_.Find<AudioSystem>()) audio->mixer().SetMasterVolume(settings_.masterVolume);
      break;
  }
  settings_.Save(prefs_);
}

// Turns window coordinates into drawable pixels. In a 1280-wide window with 2560 pixels across, sx
// is 2 and x = 100 becomes 200. A zero window size gives a factor of 1 instead of a division by
// zero.
Vector2 DesktopApp::ToGui(int x, int y) const {
  int ww = 0, wh = 0;
  window_.Size(ww, wh);
  const float sx = ww > 0 ? static_cast<float>(pixelW_) / static_cast<float>(ww) : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(pixelH_) / static_cast<float>(wh) : 1.0f;
  return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

// While the panel is open it has every key, button, pointer and wheel event; the game sees
// none of them (a press that rebinds must not also fire). Device arrivals still go through.
bool DesktopApp::PanelEvent(const SDL_Event& e) {
  bool repeat = false;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_CONTROLLERBUTTONDOWN: {
      const std::string control = InputDevices::PressedControl(e, &repeat);
      if (!control.empty()) panel_->Press(control, repeat);
      return true;
    }
    case SDL_MOUSEMOTION: {
      // SDL also reports touches as synthetic mouse events; those are swallowed like the finger
      // events below, so touch does not move the panel's pointer.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      const Vector2 p = ToGui(e.motion.x, e.motion.y);
      panel_->PointerMove(p);
      // The game's mouse position has y growing upwards, so p.y = 20 in a 720-pixel-high view is
      // stored as 700. It is kept current here because Draw hands it to DrawGui.
      game_.input().SetMousePosition({p.x, static_cast<float>(pixelH_) - p.y});
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      if (e.button.button == SDL_BUTTON_LEFT) panel_->Click(ToGui(e.button.x, e.button.y));
      else if (const std::string control = InputDevices::PressedControl(e); !control.empty()) panel_->Press(control);
      return true;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      panel_->Scroll(e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f));
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      if (e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERLEFT && e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return true;
      // A trigger counts once per pull, with the devices' hysteresis.
      bool& held = triggerHeld_[e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1];
      // Above 0.5 presses, below 0.3 re-arms: 20000 gives 0.61 and presses once, easing to 13000
      // (0.40) keeps it held, and 9000 (0.27) releases it, so jitter around one threshold cannot
      // press twice.
      const float v = static_cast<float>(e.caxis.value) / 32767.0f;
      if (!held && v > 0.5f) {
        held = true;
        panel_->Press(InputDevices::PressedControl(e));
      } else if (v < 0.3f) {
        held = false;
      }
      return true;
    }
    case SDL_KEYUP:
    case SDL_MOUSEBUTTONUP:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    case SDL_TEXTINPUT: return true;
    default: return false;
  }
}

// Brings the game and the devices in line with the panel. panelShown_ holds the state last
// announced, so suspending the devices, telling the content and saving happen once per change,
// however often this is called. TakeOpenRequest runs even when the panel is already open, since it
// stands before that test.
void DesktopApp::SyncPanel() {
  SettingsRequests* requests = game_.Find<SettingsRequests>();
  if (requests && requests->TakeOpenRequest() && !panel_->open()) panel_->Open();
  const bool open = panel_->open();
  if (open == panelShown_) return;
  panelShown_ = open;
  devices_->SetSuspended(open);
  if (requests) requests->SetPanelOpen(open);
  if (!open) SavePrefs("closing the settings");
}

void DesktopApp::OnFocus(bool focused) {
  if (focused == devices_->focused()) return;
  devices_->SetFocused(focused);
  if (!focused) SavePrefs("focus loss");
}

void DesktopApp::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: OnFocus(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: OnFocus(true); break;
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; SyncSize(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: SyncSize(); break;
        default: break;
      }
      return;
    case SDL_KEYDOWN: {
      const SDL_Scancode sc = e.key.keysym.scancode;
      const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      // The front end's own keys never reach the game's bindings.
      if (sc == SDL_SCANCODE_F11 || (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER))) {
        if (!e.key.repeat) {
          // Toggles from the window's real mode, not the stored setting, which can differ when the
          // options forced fullscreen.
          settings_.fullscreen = !window_.fullscreen();
          ApplySettings(SettingsChange::Fullscreen);
        }
        return;
      }
      if (sc == SDL_SCANCODE_F10) {
        if (!e.key.repeat) {
          if (panel_->open()) panel_->Close();
          else panel_->Open();
          // Done at once so that later events in the same pump already meet the devices suspended
          // or resumed.
          SyncPanel();
        }
        return;
      }
      if (sc == SDL_SCANCODE_F12) {
        // Only noted here; the picture is taken in Step after drawing. There is one slot, so a
        // second request before then replaces the first.
        if (!e.key.repeat) pendingShot_ = ShotName(options_.screenshotDir);
        return;
      }
      if (sc == SDL_SCANCODE_F3) {
        if (!e.key.repeat) overlay_ = !overlay_;
        return;
      }
      break;
    }
    case SDL_KEYUP: {
      const SDL_Scancode sc = e.key.keysym.scancode;
      if (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12 || sc == SDL_SCANCODE_F3 || sc == SDL_SCANCODE_F10) return;
      break;
    }
    default: break;
  }
  if (panel_->open() && PanelEvent(e)) {
    SyncPanel();
    return;
  }
  devices_->Handle(e);
}

void DesktopApp::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

// Draws back to front: the scene, with world canvases through the afterOpaque hook, then text
// meshes, canvases, the recorded immediate-mode calls and the overlay last. BeginFrame comes first
// because that hook already draws with ui_.
void DesktopApp::Draw() {
  ui_->BeginFrame();
  scene_->Prepare(game_, pixelW_, pixelH_);
  scene_->Submit();
  if (scene_->hasCamera()) ui_->DrawTextMeshes(scene_->textMeshes(), scene_->view(), pixelW_, pixelH_);
  ui_->DrawCanvases(game_, pixelW_, pixelH_);
  ui_->DrawGui(game_, painter_.calls(), pixelW_, pixelH_, game_.input().mousePosition());
  if (overlay_) {
    std::vector<std::string> lines = stats_.Lines();
    const RenderStats& r = scene_->stats();
    lines.push_back(Str(r.drawn, "/", r.renderers, " meshes (", r.transparent, " transparent), ", r.drawCalls + ui_->drawCalls(),
                        " draw calls, ", r.pointLights, " point lights"));
    lines.push_back(Str(pixelW_, "x", pixelH_, "  ", game_.activeScene().name(), "  ", game_.activeScene().objectCount(),
                        " objects"));
    ui_->DrawOverlay(lines, pixelW_, pixelH_);
  }
}

// Must run between drawing and the swap, as GL leaves the back buffer undefined after a swap. A
// failure empties lastShot_, which Run reads as a screenshot not written.
bool DesktopApp::WriteShot(const std::filesystem::path& file) {
  std::string error;
  if (!WritePngFile(file, CaptureFrame(pixelW_, pixelH_), error)) {
    Log::Error(Str("screenshot not written: ", error));
    lastShot_.clear();
    return false;
  }
  Log::Info(Str("screenshot written to ", file.string()));
  lastShot_ = file;
  return true;
}

bool DesktopApp::Step(float dt, RgbaImage* capture) {
  if (!opened_) return false;
  PumpEvents();
  if (quit_) return false;
  SyncPanel();
  SyncSize();
  devices_->BeginFrame();
  // Emptied before Game::Frame, during which the GUI pass records its calls; clearing afterwards
  // would lose them before Draw.
  painter_.Clear();
  const Clock::time_point t0 = Clock::now();
  game_.Frame(dt > 0 ? dt : 1e-4f);
  SyncPanel();  // a SettingsMenu.Open made in this frame shows in it
  // Recorded after the game's own calls, so the panel comes last in the list.
  panel_->Draw(painter_, static_cast<float>(pixelW_), static_cast<float>(pixelH_));
  const double gameTime = Since(t0);
  const Clock::time_point t1 = Clock::now();
  const bool draw = !minimized_ && pixelW_ > 0 && pixelH_ > 0;
  if (draw) {
    Draw();
    if (capture) *capture = CaptureFrame(pixelW_, pixelH_);
    // While minimised nothing is drawn, and a pending shot waits for the next drawn frame.
    if (pendingShot_) {
      if (!WriteShot(*pendingShot_)) shotFailed_ = true;
      pendingShot_.reset();
    }
    window_.Swap();
  }
  stats_.Add(dt, gameTime, Since(t1));
  if (options_.shouldQuit && options_.shouldQuit()) quit_ = true;
  return !quit_;
}

int DesktopApp::Run() {
  const double interval = 1.0 / static_cast<double>(window_.refreshRate());
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start, next = start;
  float dt = static_cast<float>(interval);
  long frame = 0;
  bool shotDone = options_.screenshot.empty();
  const long shotFrame = std::max(1, options_.afterFrames);
  for (;;) {
    // Set just before the Step that draws frame number shotFrame: with afterFrames = 60 that is
    // when frame is 59.
    if (!shotDone && frame + 1 == shotFrame) pendingShot_ = std::filesystem::path(options_.screenshot);
    if (!Step(dt)) break;
    ++frame;
    // lastShot_ is also empty when the window was minimised and nothing was drawn. After 60
    // frames, frames = 0 and seconds = 0 end the run here, while frames = 200 goes on because 200
    // <= 60 is false.
    if (!shotDone && frame >= shotFrame) {
      shotDone = true;
      if (lastShot_.empty()) shotFailed_ = true;
      if (options_.frames <= frame && options_.seconds <= 0) break;
    }
    if (options_.frames > 0 && frame >= options_.frames) break;
    if (options_.seconds > 0 && Since(start) >= options_.seconds) break;
    // Pacing: a swap that waits for vsync sets the rhythm; otherwise sleep to the display's
    // rate (and when minimised, to a slow one: nothing is drawn).
    const double wait = minimized_ ? 0.05 : interval;
    if (!window_.vsync() || minimized_) {
      // next is an absolute schedule, so oversleeping in one frame shortens the following wait. At
      // 60 Hz a frame that took 10 ms sleeps about 6.7 ms.
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
      // next stands still while vsync paces the loop, so after a longer visible stretch the first
      // minimised frame finds it far behind and restarts the schedule from now.
      const Clock::time_point now = Clock::now();
      if (next < now - std::chrono::milliseconds(100)) next = now;  // fell behind: do not race to catch up
      std::this_thread::sleep_until(next);
    }
    const Clock::time_point now = Clock::now();
    dt = static_cast<float>(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  const bool saved = prefs_.Save();
  if (!saved) Log::Error(Str("preferences NOT saved to ", prefs_.description()));
  Log::Info(Str("desktop: ", frame, " frames in ", Since(start), " s (", stats_.fps(), " fps over the last second)"));
  return saved && !shotFailed_ ? kDesktopOk : kDesktopFailed;
}

}  // namespace engine
