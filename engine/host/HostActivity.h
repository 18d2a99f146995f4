#pragma once
// The game's line to its host activity. Calls go out at once; answers come back as
// (object, method, payload) messages that the game delivers at the start of the next frame
// to the named object's registered method. No host answer ever blocks the frame.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct HostMessage {
  std::string object;
  std::string method;
  std::string payload;
};

// Thread-safe queue of answers; hosts may fill it from their own threads.
class HostInbox {
 public:
  void Post(HostMessage message);
  std::vector<HostMessage> TakeAll();

 private:
  std::mutex mutex_;
  std::deque<HostMessage> queue_;
};

class HostActivity {
 public:
  virtual ~HostActivity() = default;
  virtual void Call(std::string_view method) = 0;
  virtual void Call(std::string_view method, std::string_view arg) = 0;
  // Called by the game each frame before delivery (hosts that poll do it here).
  virtual void Poll() {}
  void Attach(HostInbox* inbox) { inbox_ = inbox; }

 protected:
  // Queues an answer for the start of the next frame.
  void Answer(std::string object, std::string method, std::string payload);

 private:
  HostInbox* inbox_ = nullptr;
};

// Records calls; tests and scenarios answer by hand.
class ScriptedHost : public HostActivity {
 public:
  struct CallRecord {
    std::string method;
    std::optional<std::string> arg;
  };
  void Call(std::string_view method) override;
  void Call(std::string_view method, std::string_view arg) override;
  void Send(std::string object, std::string method, std::string payload) {
    Answer(std::move(object), std::move(method), std::move(payload));
  }
  const std::vector<CallRecord>& calls() const { return calls_; }

 private:
  std::vector<CallRecord> calls_;
};

}  // namespace engine
