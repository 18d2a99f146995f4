/*
 * Hands host answers, from whichever thread posts them, to the game through a locked queue, and
 * keeps a scripted host's calls in order for inspection.
 */
#include "engine/host/HostActivity.h"

#include "engine/core/Log.h"

namespace engine {

void HostInbox::Post(HostMessage message) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(message));
}

// Takes the whole batch under one lock, so an answer posted while the caller works through it
// waits for the next call.
std::vector<HostMessage> HostInbox::TakeAll() {
  std::lock_guard lock(mutex_);
  std::vector<HostMessage> out(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  queue_.clear();
  return out;
}

void HostActivity::Answer(std::string object, std::string method, std::string payload) {
  if (!inbox_) {
    Log::Warning(Str("host answer dropped, no game attached: ", Log::Escaped(object), ".", Log::Escaped(method)));
    return;
  }
  inbox_->Post({std::move(object), std::move(method), std::move(payload)});
}

void ScriptedHost::Call(std::string_view method) { calls_.push_back({std::string(method), std::nullopt}); }

void ScriptedHost::Call(std::string_view method, std::string_view arg) {
  calls_.push_back({std::string(method), std::string(arg)});
}

}  // namespace engine
