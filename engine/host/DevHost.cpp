/*
 * Answers the calls a game makes to its host platform, using replies from a JSON settings file or
 * built-in defaults. Call() passes each request to Handle(), which logs it and picks the reply,
 * sent through Answer() to the receiver or menu named in the options. Videos, the quit dialog and
 * the privacy text are kept as state until a person responds; a headless run waits for none of
 * them. Poll() drops old toasts and creates the overlay object once a world is current.
 */
#include "engine/host/DevHost.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

namespace {
constexpr double kToastSeconds = 2.5;
constexpr std::size_t kMaxToasts = 4;

std::vector<std::string> StringList(const Value* v, std::string_view what) {
  std::vector<std::string> out;
  // A missing key is fine and gives an empty list without a warning.
  if (!v) return out;
  if (!v->isList()) {
    Log::Warning(Str("devhost settings: \"", what, "\" must be a list of strings"));
    return out;
  }
  for (const Value& e : v->asList())
    if (e.isString())
      out.push_back(e.asString());
    else
      Log::Warning(Str("devhost settings: \"", what, "\" holds a ", Value::TypeName(e.type()), "; skipped"));
  return out;
}
}  // namespace

std::optional<DevVideoMode> ParseDevVideoMode(std::string_view text) {
  if (text == "ask") return DevVideoMode::Ask;
  if (text == "succeed") return DevVideoMode::Succeed;
  if (text == "fail") return DevVideoMode::Fail;
  return std::nullopt;
}

const char* DevVideoModeName(DevVideoMode mode) {
  switch (mode) {
    case DevVideoMode::Ask:
      return "ask";
    case DevVideoMode::Succeed:
      return "succeed";
    case DevVideoMode::Fail:
      return "fail";
  }
  return "?";
}

DevHost::DevHost(DevHostOptions options) : options_(std::move(options)) {
  // The content root is the settings file's own folder and must be set before LoadSettings(),
  // which resolves picture paths against it.
  contentRoot_ = options_.settings.empty() ? std::filesystem::path() : options_.settings.parent_path();
  channel_ = Value::Map{};
  privacyText_ = "This is the desktop stand-in's privacy policy text (devhost.json \"privacyText\").";
  LoadSettings();
  // The order decides who wins: built-in defaults, then the settings file, then explicit options.
  // The headless rule comes last so that it covers an "ask" from any of these.
  if (options_.video) videoMode_ = *options_.video;
  if (options_.unlockMode) unlockMode_ = *options_.unlockMode;
  // Nobody can press Watch in a headless run: the video succeeds unless told to fail.
  if (options_.headless && videoMode_ == DevVideoMode::Ask) videoMode_ = DevVideoMode::Succeed;
  Log::Info(Str("devhost: videos ", DevVideoModeName(videoMode_), ", unlock mode \"", unlockMode_, "\""));
}

DevHost::~DevHost() {
  if (GameObject* o = overlay_.get()) {
    if (World* w = World::CurrentOrNull()) w->Destroy(o);
  }
}

void DevHost::LoadSettings() {
  if (options_.settings.empty()) return;
  std::error_code ec;
  // The error_code form returns false on failure instead of throwing, so a path that cannot be
  // checked also ends in the defaults.
  if (!std::filesystem::exists(options_.settings, ec)) {
    Log::Warning(Str("devhost: no settings file ", options_.settings.string(), "; built-in defaults"));
    return;
  }
  JsonError error;
  std::optional<Value> doc = ReadJsonFile(options_.settings, &error);
  if (!doc || !doc->isMap()) {
    // With a doc, the file parsed but its top level is not an object; without one, error says what
    // went wrong.
    Log::Error(doc ? Str("devhost: ", options_.settings.string(), " is not a JSON object; built-in defaults")
                   : Str("devhost: ", FormatJsonError(options_.settings.string(), error), "; built-in defaults"));
    return;
  }
  const Value& s = *doc;
  if (const Value* v = s.find("video"); v && v->isString()) {
    if (auto mode = ParseDevVideoMode(v->asString()))
      videoMode_ = *mode;
    else
      Log::Warning(Str("devhost settings: \"video\" is ask, succeed or fail, not ", v->ToString()));
  }
  if (const Value* v = s.find("unlockMode"); v && v->isString()) unlockMode_ = v->asString();
  // The channel may hold any JSON type; onChannelInfo writes it back out as it stands.
  if (const Value* v = s.find("channel")) channel_ = *v;
  if (const Value* v = s.find("privacyText"); v && v->isString()) privacyText_ = v->asString();
  if (const Value* v = s.find("native"); v && v->isMap()) {
    nativePlacements_ = StringList(v->find("placements"), "native.placements");
    if (const Value* p = v->find("payload")) native_ = ServePictures(*p);
  }
  if (const Value* v = s.find("iconNative")) iconNative_ = ServePictures(*v);
  abPaths_ = StringList(s.find("abPaths"), "abPaths");
  if (const Value* v = s.find("operate"); v && v->isMap())
    for (const auto& [point, type] : v->asMap())
      if (type.isString()) operateOn_.emplace_back(point, type.asString());
}

std::string DevHost::PictureUrl(const std::string& path) const {
  // An empty path or a full URL passes through untouched; only plain file paths are resolved
  // below.
  if (path.empty() || path.find("://") != std::string::npos) return path;
  // Only files inside the content folder are served: no absolute paths, no "..".
  std::filesystem::path rel(path);
  bool inside = !rel.is_absolute();
  // Compared part by part, so a file name such as a..b.png is still accepted.
  for (const auto& part : rel)
    if (part == "..") inside = false;
  if (!inside || contentRoot_.empty()) {
    Log::Warning(Str("devhost: picture \"", path, "\" is not a path inside the content folder; left out"));
    return {};
  }
  std::error_code ec;
  std::filesystem::path file = std::filesystem::absolute(contentRoot_ / rel, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) {
    Log::Warning(Str("devhost: picture file ", (contentRoot_ / rel).string(), " does not exist; left out"));
    return {};
  }
  return "file://" + file.lexically_normal().string();
}

Value DevHost::ServePictures(Value payload) const {
  Value* list = payload.find("adList");
  if (!list || !list->isList()) return payload;
  // Rewrites the picture fields of each map in the list. A rejected picture becomes an empty
  // string and its entry stays in place, so the list keeps its length.
  for (Value& ad : list->asList()) {
    if (!ad.isMap()) continue;
    for (const char* key : {"icon", "logoUrl"})
      if (Value* v = ad.find(key); v && v->isString()) *v = PictureUrl(v->asString());
    if (Value* urls = ad.find("imgUrlList"); urls && urls->isList())
      for (Value& u : urls->asList())
        if (u.isString()) u = PictureUrl(u.asString());
  }
  return payload;
}

double DevHost::Now() {
  if (World* w = World::CurrentOrNull()) return w->realtimeSinceStartup();
  // Without a world, time stands at 0, so toasts do not expire until one is current.
  return 0;
}

void DevHost::Call(std::string_view method) { Handle(method, {}); }
void DevHost::Call(std::string_view method, std::string_view arg) { Handle(method, arg); }

void DevHost::Handle(std::string_view method, std::string_view arg) {
  std::string line = arg.empty() ? std::string(method) : Str(method, "(", arg, ")");
  Log::Info(Str("devhost: ", line));
  log_.push_back(std::move(line));
  while (log_.size() > kLogLines) log_.pop_front();

  const std::string& r = options_.receiver;
  if (method == "ADShowVideo" || method == "TestADShowVideo") {
    video_ = std::string(arg);  // a newer request replaces the one on screen
    // In ask mode the request waits in video_ until FinishVideo() or SetVideoMode() settles it; in
    // the other modes it is answered within this call.
    if (videoMode_ != DevVideoMode::Ask) FinishVideo(videoMode_ == DevVideoMode::Succeed);
  } else if (method == "onChannelInfo") {
    Answer(r, "callChannel", WriteJson(channel_));
  } else if (method == "YinSiZhengCeVal") {
    Answer(r, "callYSVal", privacyText_);
  } else if (method == "YinSiZhengCe") {
    if (!options_.headless) privacyShown_ = privacyText_;
  } else if (method == "ADShowAlert" || method == "ADShowTost") {
    ShowToast(std::string(arg));
  } else if (method == "ADShowQuit") {
    if (options_.headless)
      AnswerQuit(true);
    else
      quitDialog_ = true;
  } else if (method == "onLogout") {
    ShowToast("logged out");
  } else if (method == "ADShowMoreExciting") {
    ShowToast("more games");
  } else if (method == "ADShowNative" || method == "TestADShowNative") {
    if (!native_.isNull() &&
        std::find(nativePlacements_.begin(), nativePlacements_.end(), arg) != nativePlacements_.end())
      SendNative("callNaviteData", native_);
  } else if (method == "ADHideNative") {
    Answer(r, "hideNavite", "");
  } else if (method == "showIconNavtive") {
    if (!iconNative_.isNull()) SendNative("callIconNaviteData", iconNative_);
  } else if (method == "onAbPath") {
    Value::List paths;
    for (const std::string& p : abPaths_) paths.emplace_back(p);
    Answer(r, "callAbPath", WriteJson(Value(std::move(paths))));
  } else if (method == "onReqOperate") {
    if (arg == "1") SendUnlockMode();  // the map menu has started
    // Each settings entry whose point equals arg sends its type: with "operate" holding "3": "x",
    // an argument of 3 sends x.
    for (const auto& [point, type] : operateOn_)
      if (point == arg) SendOperate(type);
  }
  // Everything else (onReady, interstitials, the ad reports) is only logged.
}

void DevHost::SendNative(std::string_view method, const Value& payload) {
  Answer(options_.receiver, std::string(method), WriteJson(payload));
}

void DevHost::ShowToast(std::string text) {
  toasts_.push_back({std::move(text), Now() + kToastSeconds});
  // A fifth toast pushes out the oldest. One queued at 10.0 s is dropped by the first Poll() at or
  // after 12.5 s.
  if (toasts_.size() > kMaxToasts) toasts_.erase(toasts_.begin());
}

void DevHost::FinishVideo(bool watched) {
  if (!video_) return;
  // Emptied before the answer goes out, so a repeated call finds nothing to answer and a new
  // request made meanwhile is not wiped.
  std::string tag = std::exchange(video_, std::nullopt).value();
  // An empty success answer counts as none on the game's side, so a success always says something.
  if (watched)
    Answer(options_.receiver, "callMsg", tag.empty() ? "watched" : tag);
  else
    Answer(options_.receiver, "callFail", "skipped");
}

void DevHost::AnswerQuit(bool quit) {
  quitDialog_ = false;
  if (quit) {
    quitRequested_ = true;
    Log::Info("devhost: the player quits");
  }
}

void DevHost::ClosePrivacy() { privacyShown_.reset(); }

void DevHost::SendOperate(std::string_view type) { Answer(options_.receiver, "callAcceptOperate", std::string(type)); }

// The menu hears of a change at once, without waiting for onReqOperate with 1.
void DevHost::SetUnlockMode(std::string mode) {
  unlockMode_ = std::move(mode);
  SendUnlockMode();
}

void DevHost::SendUnlockMode() { Answer(options_.menu, "GetNum_CallBack", unlockMode_); }

void DevHost::SetVideoMode(DevVideoMode mode) {
  videoMode_ = mode;
  // Leaving ask mode settles a video already waiting, which would otherwise stay open under a mode
  // that asks nobody.
  if (video_ && mode != DevVideoMode::Ask) FinishVideo(mode == DevVideoMode::Succeed);
}

void DevHost::SetHeadless(bool headless) {
  options_.headless = headless;
  if (!headless) return;
  // Settles whatever waits on a person: the privacy text closes, an open quit dialog is answered
  // yes, and a pending video succeeds through SetVideoMode(). Switching headless off later does
  // not bring ask mode back.
  privacyShown_.reset();
  if (quitDialog_) AnswerQuit(true);
  if (videoMode_ == DevVideoMode::Ask) SetVideoMode(DevVideoMode::Succeed);
}

void DevHost::Poll() {
  double now = Now();
  std::erase_if(toasts_, [now](const Toast& t) { return t.until <= now; });
  // Stops here while the overlay exists; if overlay_ reads empty again, a later Poll() makes a new
  // one.
  if (!options_.overlay || overlay_) return;
  World* game = World::CurrentOrNull();
  const TypeInfo* type = TypeRegistry::instance().Find(options_.overlayType);
  if (!game || !type || !type->create) {
    // Logged once, though each Poll() tries again, since a world or the overlay type may turn up
    // later.
    if (!overlayMissingLogged_) Log::Info("devhost: no overlay in this build; answers go on without it");
    overlayMissingLogged_ = true;
    return;
  }
  GameObject* go = game->CreateObject("DevHostOverlay");
  go->AddComponent(*type);
  game->DontDestroyOnLoad(go);
  overlay_ = go;
}

}  // namespace engine
