#pragma once
// The callback receiver: keeps the callbacks that wait for a host answer and hands each answer
// to the one callback waiting for it. One per run; a second one removes itself.
//
// Host messages address the scene object that carries it (see docs/host-protocol.md).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/host/Channel.h"
#include "game/host/ChannelObj.h"
#include "game/host/Platform.h"

namespace game {

class NativeAdCard;

using VideoCallback = std::function<void(bool)>;
using ChannelCallback = std::function<void(const ChannelObj&)>;
using TextCallback = std::function<void(const std::string&)>;
using PathCallback = std::function<void(const std::vector<std::string>&)>;

class ClientIdeMessage : public engine::Component {
 public:
  // The receiver that owns the run; null before the first one wakes and after it is gone.
  static inline engine::Ref<ClientIdeMessage> Instance;

  VideoCallback Action;                  // the waiting rewarded-video callback
  std::deque<ChannelCallback> ActionCh;  // waiting channel consumers, oldest first
  TextCallback ActionString;             // the waiting privacy-text callback
  PathCallback ActionAb;                 // the waiting resource-path callback

  // The last channel settings received; every consumer is answered from these.
  Channel initChannel = Channel::Null;
  std::string mail;
  bool showMail = false;
  bool moreGames = false;
  bool ysclBtn = false;
  bool showAdIcon = false;
  bool showLogout = false;
  bool showExit = false;
  bool showSideCard = false;
  Platform platform = Platform::Null;

  // Claims the run (or removes a second receiver), resets the stored channel values and
  // tells the host the game is ready.
  void Awake() override;

  // ---- Host messages ----
  void callMsg(const std::string& info);
  void callFail(const std::string& info);
  void callChannel(const std::string& info);
  void callYSVal(const std::string& text);
  void callAbPath(const std::string& paths);
  void abMask(const std::string& val);
  void callAcceptOperate(const std::string& type);
  void callNaviteData(const std::string& ad);
  void hideNavite();
  void callIconNaviteData(const std::string& ad);
  void IconSetActive(const std::string& type);
  void hideIconNavite();

  // The stored settings as the record handed to consumers.
  ChannelObj channel() const;

  // Reflection reads the owner, the waiting slots as flags and the consumer list as a count.
  engine::Ref<ClientIdeMessage> instance() const { return Instance; }
  bool actionWaiting() const { return static_cast<bool>(Action); }
  int actionChCount() const { return static_cast<int>(ActionCh.size()); }
  bool actionStringWaiting() const { return static_cast<bool>(ActionString); }
  bool actionAbWaiting() const { return static_cast<bool>(ActionAb); }

  // Longest privacy text passed on; the rest is cut.
  static constexpr std::size_t kMaxPolicyText = 256 * 1024;
  // Most paths taken from one "callAbPath" answer.
  static constexpr std::size_t kMaxPaths = 256;

 private:
  // Answers that reach a second receiver (it lives until the end of its first frame, and
  // the host addresses receivers by name) go to the owner, so none is lost.
  ClientIdeMessage* Owner();
  NativeAdCard* FindCard(bool icon) const;

  bool rejected_ = false;  // a second receiver, removing itself
};

}  // namespace game
