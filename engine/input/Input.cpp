/*
 * Turns button levels that feeders set at any moment into held, down and up values that stay fixed
 * for a frame. SetButton and Tap touch only raw and tapped; BeginFrame folds these into the three
 * values the getters read, so a press shows after the next BeginFrame. Axes skip that step and
 * read as last set. An InputKey caches a pointer to its slot, valid only while its owner id
 * matches the state's, and Input forwards to the state bound on the calling thread.
 */
#include "engine/input/Input.h"

#include <exception>
#include <mutex>
#include <set>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Ids start at 1, so a new key, whose owner is 0, matches no state. They are not reused, so a key
// that outlives its state cannot mistake a later one at the same address for it.
std::uint64_t NextInputStateId() {
  static std::uint64_t next = 0;
  return ++next;
}
}  // namespace

namespace {
// The names keys were made with. Keys are static constants, so most arrive during static
// initialisation; a function-local static makes the registry exist before the first of them.
struct KeyNames {
  std::mutex mutex;
  std::set<std::string, std::less<>> names;
};
KeyNames& Registry() {
  static KeyNames registry;
  return registry;
}
}  // namespace

InputKey::InputKey(std::string_view name) : name_(name) {
  KeyNames& r = Registry();
  std::lock_guard lock(r.mutex);
  r.names.emplace(name_);
}

bool InputKey::Known(std::string_view name) {
  KeyNames& r = Registry();
  std::lock_guard lock(r.mutex);
  return r.names.find(name) != r.names.end();
}

std::vector<std::string> InputKey::KnownNames() {
  KeyNames& r = Registry();
  std::lock_guard lock(r.mutex);
  return {r.names.begin(), r.names.end()};
}

InputState::InputState() : id_(NextInputStateId()) {}

const InputState::Button& InputState::ButtonSlot(const InputKey& key) const {
  if (key.owner_ != id_ || !key.button_) {
    // A button nobody has fed yet reads as released; its slot is made now so that the key
    // sees the first press without another lookup.
    auto& buttons = const_cast<std::unordered_map<std::string, Button, Hash, std::equal_to<>>&>(buttons_);
    auto it = buttons.find(key.name_);
    if (it == buttons.end()) it = buttons.emplace(key.name_, Button{}).first;
    key.owner_ = id_;
    key.button_ = &it->second;
    // One owner id covers both pointers. If the axis pointer were kept, it could still point into
    // the previous state and yet pass the owner check in AxisOf.
    key.axis_ = nullptr;
  }
  return *static_cast<const Button*>(key.button_);
}

float InputState::AxisOf(const InputKey& key) const {
  if (key.owner_ != id_ || !key.axis_) {
    auto& axes = const_cast<std::unordered_map<std::string, float, Hash, std::equal_to<>>&>(axes_);
    auto it = axes.find(key.name_);
    if (it == axes.end()) it = axes.emplace(key.name_, 0.0f).first;
    key.owner_ = id_;
    key.axis_ = &it->second;
    key.button_ = nullptr;
  }
  return *key.axis_;
}

bool InputState::GetButton(const InputKey& key) const { return ButtonSlot(key).held; }
bool InputState::GetButtonDown(const InputKey& key) const { return ButtonSlot(key).down; }
bool InputState::GetButtonUp(const InputKey& key) const { return ButtonSlot(key).up; }
float InputState::GetAxis(const InputKey& key) const { return AxisOf(key); }

void InputState::SetButton(std::string_view name, bool down) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Button{}).first;
  it->second.raw = down;
  // A release leaves tapped set, so a press shorter than a frame is not lost.
  if (down) it->second.tapped = true;
}

void InputState::Tap(std::string_view name) {
  SetButton(name, true);
  SetButton(name, false);
}

void InputState::SetAxis(std::string_view name, float value) {
  auto it = axes_.find(name);
  if (it == axes_.end()) axes_.emplace(std::string(name), value);
  else it->second = value;
}

// tapped is left alone, so a press made since the last frame still shows for one frame. Buttons
// report up through BeginFrame, while axes read 0 at once.
void InputState::ReleaseAll() {
  for (auto& [n, b] : buttons_) b.raw = false;
  for (auto& [n, a] : axes_) a = 0;
}

void InputState::BeginFrame() {
  for (auto& [n, b] : buttons_) {
    // Both edges compare with the previous frame's held, so held is overwritten last. After a Tap,
    // raw is false and tapped true: this frame gives held and down, the next gives up. A button
    // released and pressed again between two frames stays held with no edge.
    bool now = b.raw || b.tapped;
    b.down = now && !b.held;
    b.up = !now && b.held;
    // A tap released before this frame still shows as held for this frame only.
    b.held = now;
    b.tapped = false;
  }
}

// Reading by string makes no slot: a name nobody has fed reads as released, or as 0 for an axis.
bool InputState::GetButton(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.held;
}
bool InputState::GetButtonDown(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.down;
}
bool InputState::GetButtonUp(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.up;
}
float InputState::GetAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

namespace {
// Each thread has its own binding, so a thread that has not called Bind finds null here and
// state() ends the process.
thread_local InputState* g_input = nullptr;
}  // namespace

void Input::Bind(InputState* state) { g_input = state; }

InputState& Input::state() {
  if (!g_input) {
    Log::Error("no game is running; the engine facades need one");
    std::terminate();
  }
  return *g_input;
}
bool Input::GetButton(std::string_view name) { return state().GetButton(name); }
bool Input::GetButtonDown(std::string_view name) { return state().GetButtonDown(name); }
bool Input::GetButtonUp(std::string_view name) { return state().GetButtonUp(name); }
float Input::GetAxis(std::string_view name) { return state().GetAxis(name); }
bool Input::GetButton(const InputKey& key) { return state().GetButton(key); }
bool Input::GetButtonDown(const InputKey& key) { return state().GetButtonDown(key); }
bool Input::GetButtonUp(const InputKey& key) { return state().GetButtonUp(key); }
float Input::GetAxis(const InputKey& key) { return state().GetAxis(key); }
Vector2 Input::mousePosition() { return state().mousePosition(); }

}  // namespace engine
