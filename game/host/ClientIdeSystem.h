#pragma once
// The bridge out to the host activity: every command is a call of the host method of that
// name with one string. `Control` is the public face; each form ends in `ClientCell`.
//
//   ClientIdeSystem::Control("ADShowNative", "101");
//   ClientIdeSystem::Control("ADShowNative", "103", TestPrefix(true));   // "TestADShowNative"
//   ClientIdeSystem::Control("onReqOperate", 2);                          // parameter "2"
//   ClientIdeSystem::Control("ADShowVideo", "Coins", TestPrefix(true),
//       ClientIdeSystem::Guard<bool>(this, [](CoinsPanel& p, bool ok) { ... }));
//
// The "Test" flag is a type of its own: a string literal converts to bool, so a plain bool
// flag would silently take a parameter's place. Passing a bare bool does not compile.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "game/host/ClientIdeMessage.h"

namespace game {

// The "Test" prefix flag of the Control forms.
struct TestPrefix {
  constexpr explicit TestPrefix(bool on_) : on(on_) {}
  bool on;
};

class ClientIdeSystem {
 public:
  static void Control(std::string_view name);
  static void Control(std::string_view name, std::string_view parameter);
  static void Control(std::string_view name, std::int32_t index);
  static void Control(std::string_view name, TestPrefix test);
  static void Control(std::string_view name, std::string_view parameter, TestPrefix test);
  // The callback is kept only for "ADShowVideo" and "TestADShowVideo".
  static void Control(std::string_view name, std::string_view parameter, VideoCallback callback);
  static void Control(std::string_view name, std::string_view parameter, TestPrefix test, VideoCallback callback);
  static void Control(std::string_view name, TextCallback callback);
  static void Control(std::string_view name, PathCallback callback);
  static void Control(std::string_view name, ChannelCallback callback);
  static void Control(std::string_view name, std::string_view parameter, ChannelCallback callback);
  // A bare bool would be the "Test" flag or a parameter by accident: say TestPrefix(...).
  template <typename B>
  requires std::same_as<B, bool>
  static void Control(std::string_view name, B test) = delete;

  // The raw send: calls the host method `name` with `parameter`.
  static void ClientCell(std::string_view name, std::string_view parameter);

  // A callback for a screen that may be gone by the time the host answers: it runs `fn` with
  // the screen only while the screen lives, and is otherwise dropped with a log line (the
  // receiver still takes the answer off its queue, so later answers stay paired).
  template <typename Arg, typename C, typename F>
  static std::function<void(Arg)> Guard(C* owner, F fn) {
    return [ref = engine::Ref<C>(owner), fn = std::move(fn)](Arg arg) {
      if (C* c = ref.get())
        fn(*c, arg);
      else
        engine::Log::Info("host answer for a screen that is gone: dropped");
    };
  }

 private:
  // The four request steps, one per kind of waiting callback.
  static void RequestPlain(std::string_view name, std::string_view parameter, VideoCallback callback);
  static void RequestChannel(std::string_view name, std::string_view parameter, ChannelCallback callback);
  static void RequestPath(std::string_view name, std::string_view parameter, PathCallback callback);
  static void RequestText(std::string_view name, TextCallback callback);
  static std::string Prefixed(std::string_view name, TestPrefix test);
};

}  // namespace game
