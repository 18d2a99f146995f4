// The host's answer stream as the pipe host reads it (lines split across reads, long lines,
// bad JSON, unknown methods) and the answers delivered to the game's receivers: the ad
// mask, the event spawner and the message bridge with its native-ad cards.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "engine/host/PipeHost.h"
#include "engine/runtime/Game.h"
#include "game/host/ClientIdeMessage.h"
#include "game/host/JADMask.h"
#include "game/host/JOperateFunction.h"
#include "game/host/NativeAdCard.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// Cards that show nothing: the bridge's card handling is what is read here.
class NativeCard final : public game::NativeAdCard {
 public:
  bool iconCard() const override { return false; }
  void showNativeAD(const game::KVTNaviteAdData&) override {}
  void onCallNativeClose() override {}
};
class IconCard final : public game::NativeAdCard {
 public:
  bool iconCard() const override { return true; }
  void showNativeAD(const game::KVTNaviteAdData&) override {}
  void onCallNativeClose() override {}
};

// The receivers a scene of the game has, with the links their content gives them.
void BuildReceivers(engine::Game& game) {
  game.CreateObject("ClientIdeMessage")->AddComponent<game::ClientIdeMessage>();
  engine::GameObject* view = game.CreateObject("MaskView");
  game.CreateObject("ADMask")->AddComponent<game::JADMask>()->View = view;
  engine::GameObject* rain = game.CreateObject("LuckyBagRainPanel");
  rain->SetActive(false);
  game.CreateObject("Events")->AddComponent<game::JOperateFunction>()->LBR = rain;
  game.CreateObject("ADCanvas")->AddComponent<NativeCard>();
  game.CreateObject("ADIconCanvas")->AddComponent<IconCard>();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Quiet();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  {
    engine::PipeHost host(fds[0], -1, false);
    engine::GameConfig config;
    config.host = &host;
    engine::Game game(config);
    BuildReceivers(game);
    // Fed in uneven pieces, with frames between, so lines arrive split across reads.
    std::size_t at = 0, piece = 1;
    while (at < size) {
      const std::size_t n = std::min(size - at, piece);
      const ssize_t written = write(fds[1], data + at, n);
      if (written > 0) at += static_cast<std::size_t>(written);
      game.Frame(1.0f / 60.0f);
      piece = piece * 7 % 4093 + 1;
    }
    close(fds[1]);
    fds[1] = -1;
    for (int i = 0; i < 3; ++i) game.Frame(1.0f / 60.0f);
  }
  close(fds[0]);
  return 0;
}
