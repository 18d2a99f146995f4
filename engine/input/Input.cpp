#include "engine/input/Input.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

void InputState::SetButton(std::string_view name, bool down) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Button{}).first;
  it->second.raw = down;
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

void InputState::ReleaseAll() {
  for (auto& [n, b] : buttons_) b.raw = false;
  for (auto& [n, a] : axes_) a = 0;
}

void InputState::BeginFrame() {
  for (auto& [n, b] : buttons_) {
    bool now = b.raw || b.tapped;
    b.down = now && !b.held;
    b.up = !now && b.held;
    // A tap released before this frame still shows as held for this frame only.
    b.held = now;
    b.tapped = false;
  }
}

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
Vector2 Input::mousePosition() { return state().mousePosition(); }

}  // namespace engine
