/*
 * The handlers all funnel into Record, which appends the owning object's name, the method name and
 * the payload to one list. AddReceivers empties that list before it adds the probes, and tests
 * then compare it whole with what they expect.
 */
#pragma once
// A stand-in for the game's receivers: records every host message it gets, in order.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"

namespace engine::test {

class HostProbe : public Component {
 public:
  struct Got {
    std::string object, method, payload;
    bool operator==(const Got&) const = default;
  };
  // Made on first use and shared by every probe in the process, so entries outlive a Game until
  // someone clears them through the returned reference.
  static std::vector<Got>& All() {
    static std::vector<Got> all;
    return all;
  }
  void Record(const char* method, const std::string& payload) { All().push_back({name(), method, payload}); }
  void callMsg(const std::string& p) { Record("callMsg", p); }
  void callFail(const std::string& p) { Record("callFail", p); }
  void callChannel(const std::string& p) { Record("callChannel", p); }
  void callYSVal(const std::string& p) { Record("callYSVal", p); }
  void callAbPath(const std::string& p) { Record("callAbPath", p); }
  void callAcceptOperate(const std::string& p) { Record("callAcceptOperate", p); }
  void callNaviteData(const std::string& p) { Record("callNaviteData", p); }
  void callIconNaviteData(const std::string& p) { Record("callIconNaviteData", p); }
  void hideNavite() { Record("hideNavite", ""); }
  void GetNum_CallBack(const std::string& p) { Record("GetNum_CallBack", p); }
  // Registered like the rest, though the pipe host test sends this name in an answer line and
  // expects no entry.
  void ApplyDamage(const std::string& p) { Record("ApplyDamage", p); }
};

// The two objects hosts address, each with a probe; the record starts empty.
inline void AddReceivers(Game& game) {
  HostProbe::All().clear();
  game.CreateObject("ClientIdeMessage")->AddComponent<HostProbe>();
  game.CreateObject("Menu")->AddComponent<HostProbe>();
}

}  // namespace engine::test
