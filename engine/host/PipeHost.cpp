/*
 * Exchanges JSON lines with a host process over file descriptors. Call wraps a command as an
 * object, Send queues it whole and Flush writes as much as the descriptor takes; Poll retries the
 * rest, then cuts incoming bytes into lines that HandleLine checks and passes to Answer. The two
 * directions end separately: CloseIn and CloseOut each set their own descriptor to -1 while the
 * other may go on. The state has no lock, so Call and Poll belong on one thread.
 */
#include "engine/host/PipeHost.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <optional>

#include "engine/content/Json.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// A negative descriptor is ruled out before fstat. The result picks between send, which works on
// sockets alone, and write.
bool IsSocket(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Quotes a bad line in a log message: short, one line.
std::string Excerpt(std::string_view line) { return Log::Escaped(line, 120); }
}  // namespace

std::vector<std::string> PipeHost::DefaultAllowedMethods() {
  return {"callMsg",       "callFail",          "callChannel",    "callYSVal",  "callAbPath",
          "abMask",        "callAcceptOperate", "callNaviteData", "hideNavite", "callIconNaviteData",
          "IconSetActive", "hideIconNavite",    "GetNum_CallBack"};
}

PipeHost::PipeHost(int inFd, int outFd, bool ownFds)
    : allowedMethods(DefaultAllowedMethods()), inFd_(inFd), outFd_(outFd) {
  if (ownFds) {
    if (inFd >= 0) owned_.push_back(inFd);
    // A socket used both ways is listed once. Closing it twice could hit an unrelated descriptor
    // that had been given the same number in between.
    if (outFd >= 0 && outFd != inFd) owned_.push_back(outFd);
  }
  socket_ = IsSocket(outFd_);
  // A host that goes away must not kill the game through SIGPIPE; sockets say so per send.
  if (!socket_ && outFd_ >= 0) std::signal(SIGPIPE, SIG_IGN);
  // A write must never wait for the host to read: what does not fit waits in the queue.
  if (outFd_ >= 0) {
    int flags = fcntl(outFd_, F_GETFL);
    // O_NONBLOCK is added to the flags already set, so the others keep their values.
    nonBlocking_ = flags >= 0 && ((flags & O_NONBLOCK) != 0 || fcntl(outFd_, F_SETFL, flags | O_NONBLOCK) == 0);
    if (!nonBlocking_)
      Log::Warning(Str("pipe host: cannot make command writes non-blocking (", std::strerror(errno),
                       "); commands go out in small pieces"));
  }
}

PipeHost::~PipeHost() {
  // Commands still waiting get the bound of one call to go out; what is left is said, not lost
  // silently.
  if (outFd_ >= 0 && queuedBytes() > 0) {
    // The deadline is fixed once and each poll waits only for what is left of it: after 100 ms of
    // the 250, the next wait is at most 150 ms. An interrupted poll just goes round again. If
    // Flush gives up the stream, CloseOut has already reported the loss and emptied the queue, so
    // the warning below stays quiet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    while (Flush() && queuedBytes() > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{outFd_, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    }
    if (outFd_ >= 0 && queuedBytes() > 0)
      Log::Warning(Str("pipe host: ", WaitingCommands(), " commands not sent: the host did not read them"));
  }
  for (int fd : owned_) close(fd);
}

std::size_t PipeHost::WaitingCommands() const {
  // Every queued command ends in its line break, so a half-sent one counts too.
  return static_cast<std::size_t>(
      std::count(outQueue_.begin() + static_cast<std::ptrdiff_t>(outSent_), outQueue_.end(), '\n'));
}

std::unique_ptr<PipeHost> PipeHost::OverStdio() {
  // The duplicate keeps the original standard output reachable once descriptor 1 points at
  // standard error.
  int out = dup(STDOUT_FILENO);
  if (out < 0) {
    Log::Error(Str("pipe host: cannot take over standard output: ", std::strerror(errno)));
    return nullptr;
  }
  // A duplicate does not inherit close-on-exec. Without the flag, a program started by the game
  // would hold the stream open too, and the host would not see it end with the game.
  fcntl(out, F_SETFD, FD_CLOEXEC);
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  Log::Info("pipe host: commands on standard output, answers on standard input");
  // Passing false leaves standard input open at the end; only the duplicate made here is added to
  // the descriptors to close.
  auto host = std::make_unique<PipeHost>(STDIN_FILENO, out, false);
  host->owned_.push_back(out);
  return host;
}

std::unique_ptr<PipeHost> PipeHost::ConnectUnix(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must leave room for a terminating zero, which the zeroed address supplies: with the
  // 108 bytes Linux gives sun_path, 107 is the longest accepted.
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    Log::Error(Str("pipe host: socket path \"", path, "\" is empty or too long"));
    return nullptr;
  }
  std::memcpy(addr.sun_path, path.data(), path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Log::Error(Str("pipe host: socket: ", std::strerror(errno)));
    return nullptr;
  }
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    Log::Error(Str("pipe host: cannot connect to ", path, ": ", std::strerror(errno)));
    close(fd);
    return nullptr;
  }
  // Only a host of our own user may drive the game.
  ucred cred{};
  socklen_t len = sizeof cred;
  // A failed query is refused just like a different user id, so no connection goes ahead with its
  // peer unknown.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) {
    Log::Error(Str("pipe host: the process behind ", path, " runs as another user; refused"));
    close(fd);
    return nullptr;
  }
  Log::Info(Str("pipe host: connected to ", path));
  auto host = std::make_unique<PipeHost>(fd, fd, true);
  return host;
}

// "arg" is left out altogether here, so the host can tell a call without an argument from one with
// an empty argument.
void PipeHost::Call(std::string_view method) { Send(method, WriteJson(Value::Map{{"call", std::string(method)}})); }

void PipeHost::Call(std::string_view method, std::string_view arg) {
  Send(method, WriteJson(Value::Map{{"call", std::string(method)}, {"arg", std::string(arg)}}));
}

void PipeHost::Send(std::string_view method, std::string line) {
  if (outFd_ < 0) {
    if (!droppedLogged_) Log::Warning("pipe host: the host is gone; commands are dropped");
    droppedLogged_ = true;
    return;
  }
  line.push_back('\n');  // WriteJson escapes line breaks inside strings: one command, one line
  // Commands are queued whole or not at all, so the host never sees a torn line.
  if (queuedBytes() + line.size() > kMaxQueued) {
    // The line break counts towards the limit of 8,388,608 bytes: with 8,388,600 waiting, a line
    // of 8 bytes still fits and one of 9 is dropped.
    Log::Warning(Str("pipe host: command \"", Log::Escaped(method), "\" (", line.size(),
                     " bytes) dropped: ", queuedBytes(), " bytes of commands already wait for the host to read them"));
    return;
  }
  // With nothing waiting, the line replaces the old text and saves a copy. outSent_ has to restart
  // at 0 with it, or the first bytes of the new command would be skipped.
  if (queuedBytes() == 0) {
    outQueue_ = std::move(line);
    outSent_ = 0;
  } else {
    outQueue_ += line;
  }
  // The result can be ignored: a failed write has set outFd_ to -1, which the next Send notices.
  Flush();
}

bool PipeHost::Flush() {
  while (outFd_ >= 0 && outSent_ < outQueue_.size()) {
    const char* data = outQueue_.data() + outSent_;
    std::size_t size = outQueue_.size() - outSent_;
    if (!nonBlocking_) {
      // A pipe with room takes PIPE_BUF bytes without waiting.
      pollfd p{outFd_, POLLOUT, 0};
      if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLOUT)) break;
      // Each piece needs a fresh poll. With the 4096-byte PIPE_BUF of Linux, a command of 10,000
      // bytes goes out as 4096, 4096 and 1808.
      size = std::min<std::size_t>(size, PIPE_BUF);
    }
    ssize_t n = socket_ ? send(outFd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT) : write(outFd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full pipe or socket is no failure: the rest stays queued and the function still returns
      // true.
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      CloseOut(std::strerror(errno));
      return false;
    }
    outSent_ += static_cast<std::size_t>(n);
  }
  if (outFd_ < 0) return false;
  if (queuedBytes() == 0) {
    if (stallLogged_) Log::Info("pipe host: the host has read every waiting command");
    stallLogged_ = false;
    outQueue_.clear();
    outSent_ = 0;
    if (outQueue_.capacity() > kMaxLine) outQueue_.shrink_to_fit();  // a big command's memory goes back
  } else {
    if (!stallLogged_)
      Log::Warning(Str("pipe host: the host does not keep up; ", WaitingCommands(), " command(s), ", queuedBytes(),
                       " bytes, wait to be sent"));
    stallLogged_ = true;
    // Erasing only past the halfway mark means fewer bytes are moved than dropped: with 51 of 100
    // sent, 49 move to the front; with 50 sent, nothing moves yet.
    if (outSent_ > outQueue_.size() / 2) {  // keeps the queue's copying linear
      outQueue_.erase(0, outSent_);
      outSent_ = 0;
    }
  }
  return true;
}

void PipeHost::Poll() {
  if (outFd_ >= 0 && queuedBytes() > 0) Flush();
  // At most 1 MiB a frame, so a chatty host cannot stall the frame either.
  for (int round = 0; round < 16 && inFd_ >= 0; ++round) {
    pollfd p{inFd_, POLLIN, 0};
    // A timeout of zero only asks whether something is there. inFd_ is not switched to
    // non-blocking, so reading without this check could hold up the frame.
    int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    char chunk[65536];
    ssize_t n = read(inFd_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return;
      CloseIn(std::strerror(errno));
      return;
    }
    // Zero bytes after a ready poll means end of stream. A last line without its line break is
    // thrown away by CloseIn.
    if (n == 0) {
      CloseIn("the host closed its end");
      return;
    }
    std::string_view data(chunk, static_cast<std::size_t>(n));
    while (!data.empty()) {
      std::size_t nl = data.find('\n');
      std::string_view piece = data.substr(0, nl);
      // The rest of an overlong line is dropped, across chunks if need be, until its line break
      // turns up.
      if (skippingLongLine_) {
        if (nl != std::string_view::npos) skippingLongLine_ = false;
      } else if (buffer_.size() + piece.size() > kMaxLine) {
        // HandleLine does not see this line, so it is counted here to keep later line numbers
        // right.
        ++lineNumber_;
        Log::Warning(Str("pipe host: answer line ", lineNumber_, " is longer than ", kMaxLine, " bytes; skipped"));
        buffer_.clear();
        // If the line break is already in this chunk, the overlong line is over and the next one
        // is read normally.
        skippingLongLine_ = nl == std::string_view::npos;
      } else {
        buffer_.append(piece);
        if (nl != std::string_view::npos) {
          std::string line = std::move(buffer_);
          buffer_.clear();
          HandleLine(line);
        }
      }
      // The unfinished tail is now in buffer_, or being skipped, and is continued by the next
      // chunk.
      if (nl == std::string_view::npos) break;
      data.remove_prefix(nl + 1);
    }
  }
}

void PipeHost::HandleLine(std::string_view line) {
  // Blank and malformed lines count too, so a logged number matches the line in the host's output.
  ++lineNumber_;
  // Lines ending in a carriage return and line feed are accepted as well.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find_first_not_of(" \t") == std::string_view::npos) return;  // blank lines are allowed
  JsonError error;
  std::optional<Value> doc = ParseJson(line, &error);
  auto bad = [&](std::string_view why) {
    Log::Warning(Str("pipe host: malformed answer line ", lineNumber_, " skipped (", why, "): ", Excerpt(line)));
  };
  if (!doc) return bad(error.message);
  if (!doc->isMap()) return bad("not a JSON object");
  const Value* object = doc->find("object");
  const Value* method = doc->find("method");
  if (!object || !object->isString() || object->asString().empty()) return bad("\"object\" must be a non-empty string");
  if (!method || !method->isString() || method->asString().empty()) return bad("\"method\" must be a non-empty string");
  if (std::find(allowedMethods.begin(), allowedMethods.end(), method->asString()) == allowedMethods.end())
    return bad(Str("\"", Log::Escaped(method->asString()), "\" is not a host message"));
  // A missing or null payload arrives as an empty string, and a string arrives without its quotes.
  std::string payload;
  if (const Value* p = doc->find("payload")) {
    if (p->isString())
      payload = p->asString();
    else if (!p->isNull())
      payload = WriteJson(*p);  // an object or list travels as its JSON text
  }
  Answer(object->asString(), method->asString(), std::move(payload));
}

// The descriptor is only forgotten, not closed: it may be the socket that commands still go out
// on. The destructor closes it if it is owned.
void PipeHost::CloseIn(const char* why) {
  Log::Warning(Str("pipe host: no more answers (", why, ")"));
  inFd_ = -1;
  buffer_.clear();
}

void PipeHost::CloseOut(const char* why) {
  std::string lost;
  // The count must come before the queue is cleared, or the log would report no loss.
  if (std::size_t n = WaitingCommands(); n > 0) {
    lost = "; ";
    lost += std::to_string(n);
    lost += " waiting command(s) lost";
  }
  Log::Warning(Str("pipe host: cannot send any more commands (", why, ")", lost));
  outFd_ = -1;
  outQueue_.clear();
  outSent_ = 0;
}

}  // namespace engine
