/*
 * Takes the host's answers, checks them and passes them to the waiting callbacks or to scene
 * components. ClientIdeSystem fills the slots before it sends a request; a handler here later
 * empties the slot and runs the callback. The video, text and path slots hold one callback each,
 * while channel consumers queue and are served one per answer. Ad data, masks and operations are
 * not queued: they go straight to whichever component the scene holds at that moment. Every
 * handler first goes through Owner(), so that a duplicate receiver passes its messages on.
 */
#include "game/host/ClientIdeMessage.h"

#include <exception>
#include <optional>
#include <utility>

#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "game/host/ClientIde.h"
#include "game/host/ClientIdeSystem.h"
#include "game/host/HostPayload.h"
#include "game/host/JADMask.h"
#include "game/host/JOperateFunction.h"
#include "game/host/KVTNaviteAdData.h"
#include "game/host/NativeAdCard.h"

namespace game {
using engine::Str;
using engine::Value;
namespace Log = engine::Log;

// The waiting callbacks are exposed read-only, as flags and a count, while the channel settings
// are registered as state.
TOVAK_REGISTER(ClientIdeMessage, engine::Component) {
  t.ReadOnly("Instance", &ClientIdeMessage::instance);
  t.ReadOnly("Action", &ClientIdeMessage::actionWaiting);
  t.ReadOnly("ActionCh", &ClientIdeMessage::actionChCount);
  t.ReadOnly("ActionString", &ClientIdeMessage::actionStringWaiting);
  t.ReadOnly("ActionAb", &ClientIdeMessage::actionAbWaiting);
  // Runtime state: the last channel settings the host sent.
  t.State("initChannel", &ClientIdeMessage::initChannel);
  t.State("mail", &ClientIdeMessage::mail);
  t.State("showMail", &ClientIdeMessage::showMail);
  t.State("moreGames", &ClientIdeMessage::moreGames);
  t.State("ysclBtn", &ClientIdeMessage::ysclBtn);
  t.State("showAdIcon", &ClientIdeMessage::showAdIcon);
  t.State("showLogout", &ClientIdeMessage::showLogout);
  t.State("showExit", &ClientIdeMessage::showExit);
  t.State("showSideCard", &ClientIdeMessage::showSideCard);
  t.State("platform", &ClientIdeMessage::platform);
  t.Method("callMsg", &ClientIdeMessage::callMsg);
  t.Method("callFail", &ClientIdeMessage::callFail);
  t.Method("callChannel", &ClientIdeMessage::callChannel);
  t.Method("callYSVal", &ClientIdeMessage::callYSVal);
  t.Method("callAbPath", &ClientIdeMessage::callAbPath);
  t.Method("abMask", &ClientIdeMessage::abMask);
  t.Method("callAcceptOperate", &ClientIdeMessage::callAcceptOperate);
  t.Method("callNaviteData", &ClientIdeMessage::callNaviteData);
  t.Method("hideNavite", &ClientIdeMessage::hideNavite);
  t.Method("callIconNaviteData", &ClientIdeMessage::callIconNaviteData);
  t.Method("IconSetActive", &ClientIdeMessage::IconSetActive);
  t.Method("hideIconNavite", &ClientIdeMessage::hideIconNavite);
}

namespace {

// Runs a waiting callback that has already left its slot, so whatever it registers anew
// is kept, and whatever it throws stays a log line.
template <typename F, typename Arg>
void Answer(const char* what, F& callback, const Arg& arg) {
  // An empty std::function throws when called. A request may have stored an empty callback, so it
  // is skipped here.
  if (!callback) return;
  try {
    callback(arg);
  } catch (const std::exception& e) {
    Log::Error(Str(what, " callback failed: ", e.what()));
  } catch (...) {
    Log::Error(Str(what, " callback failed"));
  }
}

// The ten stored channel values, parsed into a temporary so that a bad answer changes nothing.
struct ChannelValues {
  // These defaults stand for keys the answer leaves out. An answer of {"mail":"a"} therefore sets
  // moreGames to false even if it was true before: an answer replaces the settings, it does not
  // merge into them.
  Channel initChannel = Channel::Null;
  std::string mail;
  bool moreGames = false, ysclBtn = false, showMail = false, showAdIcon = false, showExit = false, showLogout = false,
       showSideCard = false;
  Platform platform = Platform::Null;
};

// Leaves out untouched when the value is not a string or matches no name.
template <typename E>
bool EnumByName(const Value& v, E& out) {
  if (!v.isString()) return false;
  for (const auto& [value, name] : engine::EnumNames<E>::entries())
    if (v.asString() == name) {
      out = value;
      return true;
    }
  return false;
}

// A value from the host's answer as a log line quotes it.
std::string Shown(const Value& v) {
  return v.isString() ? Str("\"", Log::Escaped(v.asString()), "\"") : Log::Escaped(v.ToString());
}

// Empty string on success, else why the answer is rejected.
std::string ParseChannel(const std::string& info, ChannelValues& out) {
  // Keys may be missing and unknown keys are ignored, but one present key of the wrong type or
  // with an unknown name rejects the whole answer.
  engine::JsonError error;
  std::optional<Value> doc = engine::ParseJson(info, &error);
  if (!doc) return Str("not JSON (", error.message, ")");
  if (!doc->isMap()) return Str("not a JSON object but ", Value::TypeName(doc->type()));
  ChannelValues v;
  const Value& d = *doc;
  if (const Value* x = d.find("channelName"); x && !EnumByName(*x, v.initChannel))
    return Str("\"channelName\" ", Shown(*x), " is no channel name");
  if (const Value* x = d.find("mail")) {
    if (!x->isString()) return Str("\"mail\" must be a string, got ", Value::TypeName(x->type()));
    v.mail = x->asString();
    // Overlong mail is shortened with a warning and does not reject the answer.
    if (HostPayload::TruncateUtf8(v.mail, HostPayload::kMaxText))
      Log::Warning(Str("channel answer: \"mail\" cut to ", HostPayload::kMaxText, " bytes"));
  }
  const std::pair<const char*, bool*> flags[] = {{"moreGames", &v.moreGames},      {"ysclBtn", &v.ysclBtn},
                                                 {"showMail", &v.showMail},        {"showAdIcon", &v.showAdIcon},
                                                 {"showExit", &v.showExit},        {"showLogout", &v.showLogout},
                                                 {"showSideCard", &v.showSideCard}};
  for (const auto& [key, field] : flags)
    if (const Value* x = d.find(key)) {
      // Only JSON true and false pass; a 1 or "true" is rejected.
      if (!x->isBool()) return Str("\"", key, "\" must be a boolean, got ", Value::TypeName(x->type()));
      *field = x->asBool();
    }
  if (const Value* x = d.find("platform"); x && !EnumByName(*x, v.platform))
    return Str("\"platform\" ", Shown(*x), " is no platform name");
  // The single write to out, reached after every check has passed.
  out = std::move(v);
  return {};
}

}  // namespace

void ClientIdeMessage::Awake() {
  // A receiver that finds another one alive marks itself and asks for its removal. It touches
  // neither Instance nor the host, so the owner's waiting callbacks and settings stay as they are.
  ClientIdeMessage* owner = Instance.get();
  if (owner && owner != this) {
    Log::Debug("销毁自身");
    rejected_ = true;
    game().Destroy(gameObject());
    return;
  }
  Log::Debug("赋值自身instance");
  Instance = this;
  // Only a root object is kept across scene loads; under a parent, the receiver goes with its
  // scene.
  if (!transform()->parent())
    game().DontDestroyOnLoad(gameObject());
  else
    Log::Warning(Str("ClientIdeMessage on \"", gameObject()->path(),
                     "\" is not on a root object and will not survive scene loads"));
  initChannel = Channel::Null;
  mail.clear();
  showMail = moreGames = ysclBtn = showAdIcon = showLogout = showSideCard = false;
  platform = Platform::Null;
  // Sent last, so that settings the host might deliver during this very call are not wiped by the
  // reset above.
  ClientIdeSystem::Control(ClientIde::Ready, "");
}

// Forwards only from a rejected receiver whose owner is still alive. If the owner is gone, it
// returns this and the message is handled locally. The owner is not rejected, so its own call
// returns itself and forwarding ends after one hop.
ClientIdeMessage* ClientIdeMessage::Owner() {
  ClientIdeMessage* owner = Instance.get();
  return rejected_ && owner ? owner : this;
}

// Copies the fields as they are now; the argument order must follow the constructor, not the order
// of declaration here.
ChannelObj ClientIdeMessage::channel() const {
  return ChannelObj(initChannel, platform, mail, moreGames, ysclBtn, showMail, showAdIcon, showLogout, showExit,
                    showSideCard);
}

void ClientIdeMessage::callMsg(const std::string& info) {
  if (ClientIdeMessage* o = Owner(); o != this) return o->callMsg(info);
  Log::Debug("接收成功");
  if (info.empty()) return;  // an empty answer is no answer: the callback keeps waiting
  if (!Action) {
    Log::Info("video answer with no request waiting");
    return;
  }
  // The slot is emptied before the callback runs, so the callback can request another video, and a
  // repeated answer finds nothing to run twice.
  VideoCallback callback = std::exchange(Action, nullptr);
  Answer("video", callback, true);
}

// Unlike callMsg, an empty text still counts as an answer here: the waiting callback receives
// false.
void ClientIdeMessage::callFail(const std::string& info) {
  if (ClientIdeMessage* o = Owner(); o != this) return o->callFail(info);
  Log::Debug(Str("err：", Log::Escaped(info)));
  if (!Action) {
    Log::Info("video answer with no request waiting");
    return;
  }
  VideoCallback callback = std::exchange(Action, nullptr);
  Answer("video", callback, false);
}

void ClientIdeMessage::callChannel(const std::string& info) {
  if (ClientIdeMessage* o = Owner(); o != this) return o->callChannel(info);
  // An empty answer is valid: the stored settings stay as they are and the next consumer is served
  // from them.
  if (info.empty()) {
    Log::Debug("使用默认参数");
  } else {
    ChannelValues v;
    std::string err = ParseChannel(info, v);
    if (!err.empty()) {
      Log::Error(
          Str("channel answer rejected: ", err, "; nothing stored, ", ActionCh.size(), " consumer(s) keep waiting"));
      // Returning before the queue is touched keeps the pairing: the consumer at the front waits
      // for the next usable answer.
      return;
    }
    initChannel = v.initChannel;
    mail = std::move(v.mail);
    moreGames = v.moreGames;
    ysclBtn = v.ysclBtn;
    showMail = v.showMail;
    showAdIcon = v.showAdIcon;
    showExit = v.showExit;
    showLogout = v.showLogout;
    platform = v.platform;
    showSideCard = v.showSideCard;
  }
  // The settings are stored even when nobody waits. One answer serves one consumer: with three
  // waiting, three answers are needed, and each consumer sees the settings as they stand at its
  // turn.
  if (ActionCh.empty()) return;
  ChannelCallback consumer = std::move(ActionCh.front());
  // Removed before it runs, so a consumer that asks again joins the back of the queue and cannot
  // disturb the front.
  ActionCh.pop_front();
  Answer("channel", consumer, channel());
}

void ClientIdeMessage::callYSVal(const std::string& text) {
  if (ClientIdeMessage* o = Owner(); o != this) return o->callYSVal(text);
  if (text.empty()) Log::Debug("没有接收到参数");
  // An empty text is logged but still delivered, so the callback must cope with "".
  if (!ActionString) return;
  std::string shown = text;
  // Cuts the local copy to at most 262144 bytes.
  if (HostPayload::TruncateUtf8(shown, kMaxPolicyText))
    Log::Warning(Str("privacy text cut to ", kMaxPolicyText, " bytes"));
  TextCallback callback = std::exchange(ActionString, nullptr);
  Answer("privacy text", callback, shown);
}

void ClientIdeMessage::callAbPath(const std::string& paths) {
  if (ClientIdeMessage* o = Owner(); o != this) return o->callAbPath(paths);
  if (!ActionAb) {
    Log::Info("path answer with no request waiting");
    return;
  }
  // One string carries the list: a JSON array of strings ("" is the empty list).
  std::vector<std::string> list;
  // An empty string skips parsing and delivers an empty list, which is a normal answer and frees
  // the slot.
  if (!paths.empty()) {
    std::optional<Value> doc = engine::ParseJson(paths);
    bool ok = doc && doc->isList();
    if (ok)
      for (const Value& p : doc->asList()) {
        // One entry that is not a string rejects the whole list, including the paths already
        // collected.
        if (!p.isString()) {
          ok = false;
          break;
        }
        // Tested before adding, so exactly 256 paths pass without a warning and a 257th string
        // ends the loop. Entries after that one are not checked.
        if (list.size() == kMaxPaths) {
          Log::Warning(Str("path answer: only the first ", kMaxPaths, " paths are kept"));
          break;
        }
        list.push_back(p.asString());
        // A long path is shortened without a log line, so a callback may receive a cut path.
        HostPayload::TruncateUtf8(list.back(), HostPayload::kMaxText);
      }
    if (!ok) {
      Log::Error("path answer rejected: not a JSON array of strings; the request keeps waiting");
      return;
    }
  }
  PathCallback callback = std::exchange(ActionAb, nullptr);
  Answer("path", callback, list);
}

void ClientIdeMessage::abMask(const std::string&) {
  if (ClientIdeMessage* o = Owner(); o != this) return o->abMask({});
  // Looked up on each message, because the mask belongs to the scene and may differ or be absent
  // after a load. The message text is not used.
  JADMask* mask = game().FindObjectOfType<JADMask>();
  if (!mask) {
    Log::Info("abMask: no ad mask in the scene");
    return;
  }
  mask->HideView();
}

void ClientIdeMessage::callAcceptOperate(const std::string& type) {
  if (ClientIdeMessage* o = Owner(); o != this) return o->callAcceptOperate(type);
  JOperateFunction* events = game().FindObjectOfType<JOperateFunction>();
  if (!events) {
    Log::Warning(Str("callAcceptOperate(\"", Log::Escaped(type), "\"): no JOperateFunction in the scene"));
    return;
  }
  // The type is passed on unchecked; this handler gives it no meaning of its own.
  events->AcceptOperate(type);
}

// Native and icon cards are the same component, told apart by iconCard(). The first match wins, so
// a second card of the same kind gets no messages through here.
NativeAdCard* ClientIdeMessage::FindCard(bool icon) const {
  for (NativeAdCard* card : game().FindObjectsOfType<NativeAdCard>())
    if (card->iconCard() == icon) return card;
  return nullptr;
}

void ClientIdeMessage::callNaviteData(const std::string& ad) {
  if (ClientIdeMessage* o = Owner(); o != this) return o->callNaviteData(ad);
  Log::Debug("接受到调用命令================>");
  // Parsed before a card is looked for, so unreadable data leaves a card already on screen as it
  // is.
  std::optional<KVTNaviteAdData> data = KVTNaviteAdData::Read(ad);
  if (!data) {
    Log::Debug("原生加载失败");
    return;
  }
  if (NativeAdCard* card = FindCard(false))
    card->showNativeAD(*data);
  else
    Log::Debug("请添加广告预制体");
}

void ClientIdeMessage::hideNavite() {
  if (ClientIdeMessage* o = Owner(); o != this) return o->hideNavite();
  if (NativeAdCard* card = FindCard(false))
    card->onCallNativeClose();
  else
    Log::Debug("请添加广告预制体");
}

void ClientIdeMessage::callIconNaviteData(const std::string& ad) {
  if (ClientIdeMessage* o = Owner(); o != this) return o->callIconNaviteData(ad);
  std::optional<KVTNaviteAdData> data = KVTNaviteAdData::Read(ad);
  if (!data) {
    Log::Debug("原生ICON加载失败");
    return;
  }
  // Differs from callNaviteData only in the kind of card it looks for.
  if (NativeAdCard* card = FindCard(true))
    card->showNativeAD(*data);
  else
    Log::Debug("请添加广告预制体");
}

void ClientIdeMessage::IconSetActive(const std::string& type) {
  if (ClientIdeMessage* o = Owner(); o != this) return o->IconSetActive(type);
  NativeAdCard* card = FindCard(true);
  if (!card) {
    Log::Error("IconSetActive: there is no icon ad card in the scene");
    return;
  }
  // Only the exact text "true" shows the icon; "True", "1" and an empty string all hide it.
  card->setIconShow(type == "true");
}

void ClientIdeMessage::hideIconNavite() {
  if (ClientIdeMessage* o = Owner(); o != this) return o->hideIconNavite();
  if (NativeAdCard* card = FindCard(true))
    card->onCallNativeClose();
  else
    Log::Info("请添加ICON广告预制体");
}

}  // namespace game
