/*
 * Sends commands to the host and, where an answer is expected, stores the callback that will
 * receive it. The Control forms only reshape their arguments and pick one of four request steps,
 * which differ in the slot of ClientIdeMessage they fill. Each step stores first and calls
 * ClientCell second, because the host may answer during the call. Steps that need a receiver send
 * nothing when there is none, since the answer would have nowhere to go.
 */
#include "game/host/ClientIdeSystem.h"

#include <exception>

#include "engine/runtime/Game.h"
#include "engine/host/HostActivity.h"
#include "game/host/ClientIde.h"

namespace game {
using engine::Str;
namespace Log = engine::Log;

namespace {
constexpr std::string_view kBlue = "<color=#005aff> ============== Cell: ";
constexpr std::string_view kYellow = "<color=#fbff00> ============== Cell: ";
constexpr std::string_view kSuffix = " ============ </color>";

bool IsVideo(std::string_view name) { return name == ClientIde::Video || name == ClientIde::TestVideo; }

// Logs the failure itself, so callers only need to return on null.
ClientIdeMessage* Receiver(std::string_view name) {
  ClientIdeMessage* r = ClientIdeMessage::Instance.get();
  if (!r) Log::Error(Str("host request \"", name, "\" failed: there is no ClientIdeMessage receiver; nothing sent"));
  return r;
}
}  // namespace

std::string ClientIdeSystem::Prefixed(std::string_view name, TestPrefix test) {
  return test.on ? Str("Test", name) : std::string(name);
}

void ClientIdeSystem::Control(std::string_view name) { RequestPlain(name, "", nullptr); }
void ClientIdeSystem::Control(std::string_view name, std::string_view parameter) {
  RequestPlain(name, parameter, nullptr);
}
// The host takes one string, so the number travels as decimal text: 2 becomes "2".
void ClientIdeSystem::Control(std::string_view name, std::int32_t index) {
  RequestPlain(name, std::to_string(index), nullptr);
}
void ClientIdeSystem::Control(std::string_view name, TestPrefix test) {
  // The temporary string from Prefixed lives until this call returns, which keeps the view passed
  // on valid.
  RequestPlain(Prefixed(name, test), "", nullptr);
}
void ClientIdeSystem::Control(std::string_view name, std::string_view parameter, TestPrefix test) {
  RequestPlain(Prefixed(name, test), parameter, nullptr);
}
void ClientIdeSystem::Control(std::string_view name, std::string_view parameter, VideoCallback callback) {
  RequestPlain(name, parameter, std::move(callback));
}
void ClientIdeSystem::Control(std::string_view name, std::string_view parameter, TestPrefix test,
                              VideoCallback callback) {
  RequestPlain(Prefixed(name, test), parameter, std::move(callback));
}
void ClientIdeSystem::Control(std::string_view name, TextCallback callback) { RequestText(name, std::move(callback)); }
void ClientIdeSystem::Control(std::string_view name, PathCallback callback) {
  RequestPath(name, "", std::move(callback));
}
void ClientIdeSystem::Control(std::string_view name, ChannelCallback callback) {
  RequestChannel(name, "", std::move(callback));
}
void ClientIdeSystem::Control(std::string_view name, std::string_view parameter, ChannelCallback callback) {
  RequestChannel(name, parameter, std::move(callback));
}

void ClientIdeSystem::RequestPlain(std::string_view name, std::string_view parameter, VideoCallback callback) {
  Log::Debug(Str(kBlue, name, " , parame: ", parameter, kSuffix));
  // Only video commands need a receiver. Others are sent without one, and a callback given with
  // them is dropped.
  if (IsVideo(name)) {
    ClientIdeMessage* r = Receiver(name);
    if (!r) return;
    // This also holds for an empty callback: a video request made without one clears the waiting
    // one, which then gets no answer.
    r->Action = std::move(callback);  // a newer request replaces the one still waiting
  }
  ClientCell(name, parameter);
}

void ClientIdeSystem::RequestChannel(std::string_view name, std::string_view parameter, ChannelCallback callback) {
  Log::Debug(Str(kYellow, name, " , parame: ", parameter, kSuffix));
  ClientIdeMessage* r = Receiver(name);
  if (!r) return;
  // Queued, not replaced: answers carry no request id, so the order of requests is what pairs them
  // with consumers.
  r->ActionCh.push_back(std::move(callback));
  ClientCell(name, parameter);
}

void ClientIdeSystem::RequestPath(std::string_view name, std::string_view parameter, PathCallback callback) {
  Log::Debug(Str(kYellow, name, " , parame: ", parameter, kSuffix));
  ClientIdeMessage* r = Receiver(name);
  if (!r) return;
  // One slot: a second path request before the answer drops the first callback.
  r->ActionAb = std::move(callback);
  ClientCell(name, parameter);
}

void ClientIdeSystem::RequestText(std::string_view name, TextCallback callback) {
  Log::Debug(Str(kYellow, name, " , parame: 隐私政策内容", kSuffix));
  ClientIdeMessage* r = Receiver(name);
  if (!r) return;
  r->ActionString = std::move(callback);
  ClientCell(name, "");
}

void ClientIdeSystem::ClientCell(std::string_view name, std::string_view parameter) {
  // Both the game and its host may be absent; the command is then logged and dropped, with no
  // error to the caller.
  engine::Game* game = engine::Game::CurrentOrNull();
  engine::HostActivity* host = game ? game->host() : nullptr;
  if (!host) {
    Log::Info(Str("no host activity: \"", name, "\" (", parameter, ") dropped"));
    return;
  }
  // The host is outside the game: whatever it does wrong stays a log line.
  try {
    host->Call(name, parameter);
  } catch (const std::exception& e) {
    Log::Error(Str("host call \"", name, "\" failed: ", e.what()));
  } catch (...) {
    Log::Error(Str("host call \"", name, "\" failed"));
  }
}

}  // namespace game
