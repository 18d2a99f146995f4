#pragma once
// The host activity as another process, speaking JSON lines (docs/host-protocol.md): one
// command per line out, one answer per line in, over a pipe pair (stdin/stdout) or a UNIX
// socket. Answers are read without ever blocking the frame; a malformed line is logged and
// skipped, and only the host messages of the protocol are delivered.
//
//   auto host = engine::PipeHost::OverStdio();            // or ConnectUnix("/run/…/host.sock")
//   config.host = host.get();                             // null: could not connect (logged)
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/HostActivity.h"

namespace engine {

class PipeHost : public HostActivity {
 public:
  // Reads answers from `inFd` and writes commands to `outFd` (may be the same socket); closes
  // them at the end when `ownFds`.
  PipeHost(int inFd, int outFd, bool ownFds);
  ~PipeHost() override;
  PipeHost(const PipeHost&) = delete;
  PipeHost& operator=(const PipeHost&) = delete;

  // Commands on stdout, answers on stdin. Standard output is kept for the protocol alone:
  // the process's fd 1 is pointed at stderr so that stray prints cannot corrupt it.
  static std::unique_ptr<PipeHost> OverStdio();
  // Connects to a host listening on a UNIX socket; refuses a peer running as another user.
  // Null (with a log line) when it cannot connect.
  static std::unique_ptr<PipeHost> ConnectUnix(const std::string& path);

  void Call(std::string_view method) override;
  void Call(std::string_view method, std::string_view arg) override;
  // Reads what has arrived and queues each good answer for delivery.
  void Poll() override;

  bool connected() const { return inFd_ >= 0 || outFd_ >= 0; }
  bool readable() const { return inFd_ >= 0; }
  bool writable() const { return outFd_ >= 0; }

  // Host messages a host may send; any other method name is refused with a log line.
  std::vector<std::string> allowedMethods;
  static std::vector<std::string> DefaultAllowedMethods();

  static constexpr std::size_t kMaxLine = 1 << 20;  // bytes of one answer line
  static constexpr int kWriteTimeoutMs = 250;       // a host that does not read loses the command

 private:
  void Send(std::string line);
  void HandleLine(std::string_view line);
  void CloseIn(const char* why);
  void CloseOut(const char* why);

  int inFd_ = -1;           // -1 once the host's answers have ended
  int outFd_ = -1;          // -1 once commands can no longer be sent
  std::vector<int> owned_;  // closed by the destructor
  bool socket_ = false;     // writes use send(MSG_NOSIGNAL)
  std::string buffer_;
  bool skippingLongLine_ = false;
  std::size_t lineNumber_ = 0;
  bool droppedLogged_ = false;
};

}  // namespace engine
