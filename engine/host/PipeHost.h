#pragma once
// The host activity as another process, speaking JSON lines (docs/host-protocol.md): one
// command per line out, one answer per line in, over a pipe pair (stdin/stdout) or a UNIX
// socket. Neither direction ever blocks the frame: commands the host has no room for yet wait
// in a bounded queue that each frame drains, and answers are read as far as they have come.
// A malformed answer line is logged and skipped; only the host messages of the protocol are
// delivered.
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
  // them at the end when `ownFds`. `outFd` is switched to non-blocking writes.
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
  // Sends what waits of the commands as far as the host has room, then reads what has arrived
  // and queues each good answer for delivery.
  void Poll() override;
  // Bytes of commands waiting for the host to read them.
  std::size_t queuedBytes() const { return outQueue_.size() - outSent_; }

  bool connected() const { return inFd_ >= 0 || outFd_ >= 0; }
  bool readable() const { return inFd_ >= 0; }
  bool writable() const { return outFd_ >= 0; }

  // Host messages a host may send; any other method name is refused with a log line.
  std::vector<std::string> allowedMethods;
  static std::vector<std::string> DefaultAllowedMethods();

  static constexpr std::size_t kMaxLine = 1 << 20;  // bytes of one answer line
  // Commands wait for a host that does not read up to this many bytes; a command that does
  // not fit any more is dropped (logged).
  static constexpr std::size_t kMaxQueued = 8 << 20;
  // The longest a host call, or the end of the game with commands still waiting, may take.
  static constexpr int kWriteTimeoutMs = 250;

 private:
  void Send(std::string_view method, std::string line);
  // Writes waiting commands without blocking; false once the stream is given up.
  bool Flush();
  std::size_t WaitingCommands() const;
  void HandleLine(std::string_view line);
  void CloseIn(const char* why);
  void CloseOut(const char* why);

  int inFd_ = -1;             // -1 once the host's answers have ended
  int outFd_ = -1;            // -1 once commands can no longer be sent
  std::vector<int> owned_;    // closed by the destructor
  bool socket_ = false;       // writes use send(MSG_NOSIGNAL)
  bool nonBlocking_ = false;  // O_NONBLOCK is set on outFd_
  std::string buffer_;
  bool skippingLongLine_ = false;
  std::size_t lineNumber_ = 0;
  bool droppedLogged_ = false;
  std::string outQueue_;  // whole command lines; the first `outSent_` bytes are written
  std::size_t outSent_ = 0;
  bool stallLogged_ = false;  // "the host does not keep up" said once per stall
};

}  // namespace engine
