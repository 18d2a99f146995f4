/*
 * Runs an in-game settings window: it turns key presses, clicks and wheel turns into changes to
 * the player's settings, and paints itself each frame. Input passes through three modes in a fixed
 * order: capturing a control for a binding, answering a conflict prompt, and ordinary row
 * navigation. Draw rebuilds the list of clickable rectangles and the number of visible rows, and
 * Click, Scroll and Select work from what the last Draw left. Row indices tie it all together,
 * since the selection, the capture and the widgets all refer to rows_. After each change to a
 * setting, Changed is called with the kind of change.
 */
#include "engine/platform/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/InputDevices.h"
#include "engine/ui/GuiPainter.h"

namespace engine {
namespace {

constexpr float kRowHeight = 30;
constexpr float kHeader = 52;
constexpr float kFooter = 86;
const Color kWarningColor{1.0f, 0.82f, 0.3f, 1};
const Color kHintColor{0.75f, 0.78f, 0.82f, 1};

// Compares control ids rather than text. The check for a negative id stops an unknown control from
// matching an unknown name.
bool Is(std::string_view control, const char* name) {
  const int id = InputDevices::ControlId(control);
  return id >= 0 && id == InputDevices::ControlId(name);
}

bool IsAny(std::string_view control, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return Is(control, n); });
}

std::string Join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

std::string OneDecimal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

// One step of a value kept on a grid of tenths, so repeated steps do not drift.
float Step(float v, int direction, float lo, float hi) {
  // Rounding to whole tenths also pulls an off-grid value onto the grid: 0.34 stepped up is
  // round(3.4 + 1) / 10 = 0.4.
  const float next = std::round(v * 10.0f + static_cast<float>(direction)) / 10.0f;
  return std::clamp(next, lo, hi);
}

void Emit(GuiPainter& p, GuiDrawCall::Kind kind, const Rect& r, std::string text, Color color = {1, 1, 1, 1},
          int fontSize = 16, TextAnchor align = TextAnchor::MiddleLeft, bool enabled = true) {
  GuiDrawCall c;
  c.kind = kind;
  c.rect = r;
  c.text = std::move(text);
  c.color = color;
  c.fontSize = fontSize;
  c.alignment = align;
  c.enabled = enabled;
  p.Draw(c);
}

}  // namespace

SettingsPanel::SettingsPanel(PlayerSettings& settings, const InputBindings& defaults,
                             std::function<void(SettingsChange)> changed)
    : settings_(settings), defaults_(defaults), changed_(std::move(changed)) {}

// Binding rows come from the defaults rather than the player's bindings, so each default button
// has a row whatever has been rebound. Other state stores indices into this list, which is why
// Open resets that state right after calling this.
void SettingsPanel::BuildRows() {
  rows_.clear();
  for (RowKind k : {RowKind::Sensitivity, RowKind::InvertY, RowKind::Fullscreen, RowKind::Volume}) rows_.push_back({k, {}});
  for (const auto& [button, controls] : defaults_.buttons) rows_.push_back({RowKind::Binding, button});
  rows_.push_back({RowKind::Reset, {}});
  rows_.push_back({RowKind::Close, {}});
}

void SettingsPanel::Open() {
  BuildRows();
  open_ = true;
  selected_ = scroll_ = 0;
  capture_ = -1;
  prompting_ = false;
  warning_.clear();
  note_.clear();
}

// A pending capture or conflict is dropped without touching the settings. The note is left in
// place, as Open clears it.
void SettingsPanel::Close() {
  open_ = false;
  capture_ = -1;
  prompting_ = false;
  warning_.clear();
}

// Out-of-range rows are clamped, so callers can pass selected_ - 1 or a whole page without
// checking. The list scrolls just enough to show the row: with 10 visible from row 0, selecting
// row 12 sets scroll_ to 3.
void SettingsPanel::Select(int row) {
  if (rows_.empty()) return;
  selected_ = std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
  if (selected_ < scroll_) scroll_ = selected_;
  if (selected_ >= scroll_ + visible_) scroll_ = selected_ - visible_ + 1;
}

void SettingsPanel::Adjust(int row, int direction) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  switch (rows_[row].kind) {
    case RowKind::Sensitivity:
      settings_.mouseSensitivity =
          Step(settings_.mouseSensitivity, direction, PlayerSettings::kMinSensitivity, PlayerSettings::kMaxSensitivity);
      // Sensitivity is reported as a bindings change, the same kind that inverting the mouse and
      // rebinding use.
      Changed(SettingsChange::Bindings);
      break;
    case RowKind::Volume:
      settings_.masterVolume = Step(settings_.masterVolume, direction, 0, 1);
      Changed(SettingsChange::Volume);
      break;
    case RowKind::InvertY:
    // A switch has only two states, so left and right both flip it.
    case RowKind::Fullscreen: Activate(row); break;
    default: break;
  }
}

void SettingsPanel::Activate(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  switch (rows_[row].kind) {
    case RowKind::InvertY:
      settings_.invertY = !settings_.invertY;
      Changed(SettingsChange::Bindings);
      break;
    case RowKind::Fullscreen:
      settings_.fullscreen = !settings_.fullscreen;
      Changed(SettingsChange::Fullscreen);
      break;
    case RowKind::Binding:
      // Nothing changes yet; the next control pressed, clicked or scrolled goes to Capture for
      // this row.
      capture_ = row;
      note_.clear();
      break;
    case RowKind::Reset:
      settings_.ResetBindings();
      note_ = "Every binding is back to its default.";
      Changed(SettingsChange::Bindings);
      break;
    case RowKind::Close: Close(); break;
    default: break;
  }
}

// Takes the control for the waiting row. An unknown control is ignored and the row keeps waiting.
// Without a conflict the binding is stored at once; otherwise the request is parked in prompt_ and
// the settings stay unchanged until Answer.
void SettingsPanel::Capture(std::string_view control) {
  if (capture_ < 0 || InputDevices::ControlId(control) < 0) return;
  const std::string button = rows_[capture_].button;
  capture_ = -1;
  // Conflicts are looked up in the bindings in force, that is the defaults with the player's
  // changes applied, so a control that was already moved away is judged by its new place.
  const std::vector<BindingConflict> conflicts = PlayerSettings::Conflicts(settings_.Apply(defaults_), button, control);
  if (conflicts.empty()) {
    settings_.Rebind(defaults_, button, control);
    note_ = Str(button, ": ", control);
    Changed(SettingsChange::Bindings);
    return;
  }
  std::vector<std::string> names;
  prompt_ = {button, std::string(control), false};
  for (const BindingConflict& c : conflicts) {
    names.push_back(c.name);
    // One conflict that is not an axis is enough to offer a swap; if all are axes, only keeping
    // both is possible.
    if (!c.axis) prompt_.canSwap = true;
  }
  prompting_ = true;
  // Swap is preselected whenever it is offered, so confirming straight away swaps.
  promptSwap_ = prompt_.canSwap;
  warning_ = Str(control, " is bound to both ", button, " and ", Join(names, " and "));
}

// Completes the parked rebind. A swap that isn't possible falls back to keeping both, and the
// controls returned by Rebind are named in the note.
void SettingsPanel::Answer(bool swap) {
  if (!prompting_) return;
  swap = swap && prompt_.canSwap;
  const std::vector<std::string> replaced = settings_.Rebind(defaults_, prompt_.button, prompt_.control, swap);
  note_ = swap ? Str("Swapped: ", prompt_.button, " takes ", prompt_.control,
                     replaced.empty() ? std::string() : Str(", the others take ", Join(replaced, ", ")))
               : Str(prompt_.control, " now presses ", prompt_.button, " too");
  prompting_ = false;
  warning_.clear();
  Changed(SettingsChange::Bindings);
}

// The order of the modes matters: while capturing, arrows and Return are controls to bind and must
// not move the selection, and while a conflict waits, the rows don't react.
void SettingsPanel::Press(std::string_view control, bool repeat) {
  if (!open_) return;
  if (capturing()) {
    // The Return that started the capture may still be held down; without this check its repeat
    // would be bound immediately.
    if (repeat) return;
    // Escape cancels, so it can't be bound from here.
    if (Is(control, "Escape")) {
      capture_ = -1;
      note_ = "Unchanged.";
    } else {
      Capture(control);
    }
    return;
  }
  if (prompting_) {
    if (repeat) return;
    if (IsAny(control, {"Escape", "Pad B"})) {
      prompting_ = false;
      warning_.clear();
      note_ = "Unchanged.";
    } else if (IsAny(control, {"Left", "Right", "Pad Left", "Pad Right", "Tab"})) {
      // Every one of these keys flips between the two answers; without a possible swap the choice
      // stays on Keep.
      promptSwap_ = prompt_.canSwap && !promptSwap_;
    } else if (IsAny(control, {"Return", "Keypad Enter", "Space", "Pad A"})) {
      Answer(promptSwap_);
    }
    return;
  }
  // Moving and adjusting accept repeats, so holding a key keeps going. Closing and activating
  // don't, which stops a held key from toggling a switch over and over.
  if (IsAny(control, {"Escape", "Pad B"})) {
    if (!repeat) Close();
  } else if (IsAny(control, {"Up", "Pad Up"})) {
    Select(selected_ - 1);
  } else if (IsAny(control, {"Down", "Pad Down", "Tab"})) {
    Select(selected_ + 1);
  } else if (Is(control, "PageUp")) {
    Select(selected_ - visible_);
  } else if (Is(control, "PageDown")) {
    Select(selected_ + visible_);
  } else if (IsAny(control, {"Left", "Pad Left"})) {
    Adjust(selected_, -1);
  } else if (IsAny(control, {"Right", "Pad Right"})) {
    Adjust(selected_, +1);
  } else if (!repeat && IsAny(control, {"Return", "Keypad Enter", "Space", "Pad A"})) {
    Activate(selected_);
  }
}

void SettingsPanel::Do(Action action, int row) {
  switch (action) {
    case Action::Select: Select(row); break;
    case Action::Minus:
    case Action::Plus:
      // Selecting first moves the highlight to the clicked row, so later keyboard input continues
      // from there.
      Select(row);
      Adjust(row, action == Action::Plus ? 1 : -1);
      break;
    case Action::Toggle:
    case Action::Capture:
    case Action::Reset:
    case Action::Close:
      Select(row);
      Activate(row);
      break;
    case Action::Swap: Answer(true); break;
    case Action::Keep: Answer(false); break;
  }
}

void SettingsPanel::Click(Vector2 point) {
  if (!open_) return;
  // A capture takes the click wherever it lands, even on another button, and binds the left mouse
  // button.
  if (capturing()) return Capture("Mouse Left");
  pointer_ = point;
  // Searched from last to first because Draw adds a row's own rectangle before the buttons on top
  // of it; the button must win over plain selection.
  for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
    if (!it->rect.Contains(point)) continue;
    // While a conflict waits, only its answers act.
    if (prompting_ && it->action != Action::Swap && it->action != Action::Keep) continue;
    Do(it->action, it->row);
    return;
  }
}

void SettingsPanel::Scroll(float notches) {
  if (!open_ || notches == 0) return;
  // While capturing, a wheel turn is itself a control to bind rather than a scroll.
  if (capturing()) return Capture(notches > 0 ? "Wheel Up" : "Wheel Down");
  const int rows = static_cast<int>(rows_.size());
  // Three rows per notch, rounded, so half a notch moves two. Only the view moves; the selection
  // stays and may end up out of sight until the next Select.
  scroll_ = std::clamp(scroll_ - static_cast<int>(std::lround(notches * 3)), 0, std::max(0, rows - visible_));
}

// Clearing the widgets comes before the open check, so a closed panel leaves no clickable areas
// behind.
void SettingsPanel::Draw(GuiPainter& p, float w, float h) {
  widgets_.clear();
  if (!open_) return;
  using K = GuiDrawCall::Kind;
  // The width leaves 40 pixels of margin between its limits of 320 and 860: a window 800 wide
  // gives 760, one 1280 wide gives 860.
  const float pw = std::max(320.0f, std::min(860.0f, w - 40)), ph = std::max(240.0f, h - 60);
  const float x0 = std::floor((w - pw) * 0.5f), y0 = std::floor((h - ph) * 0.5f);
  Emit(p, K::Box, Rect(0, 0, w, h), "");  // dims the game behind
  // Nearly opaque (the box's own alpha is 0.7), so the HUD does not show through the rows.
  Emit(p, K::Box, Rect(x0, y0, pw, ph), "Settings", {1, 1, 1, 1.4f}, 24, TextAnchor::UpperCenter);

  const int rows = static_cast<int>(rows_.size());
  // The rows that fit between header and footer, at least one: a window 720 high gives a 660 high
  // panel, and (660 - 52 - 86) / 30 = 17.4 shows 17.
  visible_ = std::max(1, static_cast<int>((ph - kHeader - kFooter) / kRowHeight));
  // A taller window can show more rows than before, so the old scroll position may now lie past
  // the end.
  scroll_ = std::clamp(scroll_, 0, std::max(0, rows - visible_));
  const InputBindings effective = settings_.Apply(defaults_);
  const float labelX = x0 + 24, valueX = x0 + 300, right = x0 + pw - 24;
  const float keyW = std::floor((right - valueX) * 0.55f), padX = valueX + keyW + 8;
  for (int i = scroll_; i < std::min(rows, scroll_ + visible_); ++i) {
    const Row& row = rows_[i];
    const float y = y0 + kHeader + static_cast<float>(i - scroll_) * kRowHeight;
    const Rect full(x0 + 8, y, pw - 16, kRowHeight - 2);
    if (i == selected_) Emit(p, K::Box, full, "", {2.4f, 2.8f, 6.0f, 1});
    // Makes the whole row clickable. It has to be added before the row's buttons, as Click
    // searches backwards.
    widgets_.push_back({full, Action::Select, i});
    const float bh = kRowHeight - 6, by = y + 2;
    auto button = [&](const Rect& r, std::string text, Action a, bool enabled = true) {
      Emit(p, K::Button, r, std::move(text), {1, 1, 1, 1}, 15, TextAnchor::MiddleCenter, enabled);
      // A disabled button is painted but gets no widget, so a click there falls through to the row
      // behind it.
      if (enabled) widgets_.push_back({r, a, i});
    };
    auto label = [&](std::string text) { Emit(p, K::Label, Rect(labelX, y, valueX - labelX - 8, kRowHeight - 2), std::move(text)); };
    auto slider = [&](std::string value) {
      button(Rect(valueX, by, 34, bh), "-", Action::Minus);
      Emit(p, K::Label, Rect(valueX + 40, y, 90, kRowHeight - 2), std::move(value), {1, 1, 1, 1}, 16, TextAnchor::MiddleCenter);
      button(Rect(valueX + 136, by, 34, bh), "+", Action::Plus);
    };
    switch (row.kind) {
      case RowKind::Sensitivity:
        label("Mouse sensitivity");
        slider(OneDecimal(settings_.mouseSensitivity));
        break;
      case RowKind::InvertY:
        label("Invert mouse Y");
        button(Rect(valueX, by, 120, bh), settings_.invertY ? "On" : "Off", Action::Toggle);
        break;
      case RowKind::Fullscreen:
        label("Fullscreen");
        button(Rect(valueX, by, 120, bh), settings_.fullscreen ? "On" : "Off", Action::Toggle);
        break;
      case RowKind::Volume:
        label("Master volume");
        slider(Str(static_cast<int>(std::lround(settings_.masterVolume * 100)), " %"));
        break;
      case RowKind::Binding: {
        label(row.button);
        // Controls are split into gamepad and everything else for display only. Both buttons start
        // the same capture, which accepts either sort.
        std::vector<std::string> keys, pads;
        if (const std::vector<std::string>* c = effective.ButtonControls(row.button))
          for (const std::string& s : *c) (PlayerSettings::IsPadControl(s) ? pads : keys).push_back(s);
        const bool waiting = capture_ == i;
        button(Rect(valueX, by, keyW, bh), waiting ? "press a key..." : keys.empty() ? "-" : Join(keys, ", "), Action::Capture);
        button(Rect(padX, by, right - padX, bh), waiting ? "or a pad button" : pads.empty() ? "-" : Join(pads, ", "),
               Action::Capture);
        break;
      }
      case RowKind::Reset:
        label("");
        button(Rect(valueX, by, 220, bh), "Reset all bindings", Action::Reset);
        break;
      case RowKind::Close:
        label("");
        button(Rect(valueX, by, 220, bh), "Close", Action::Close);
        break;
    }
  }
  // Shown only when some rows are hidden; scroll_ counts from zero, so scrolled by 3 with 17 of 25
  // rows visible it reads "4-20 of 25".
  if (rows > visible_)
    Emit(p, K::Label, Rect(right - 120, y0 + 14, 120, 24),
         Str(scroll_ + 1, "-", std::min(rows, scroll_ + visible_), " of ", rows), kHintColor, 13, TextAnchor::MiddleRight);

  const float fy = y0 + ph - kFooter + 6;
  const Rect line(x0 + 24, fy, pw - 48, 26);
  // The footer line shows one message at a time: a waiting conflict comes before the capture hint,
  // and that before the last note.
  if (prompting_) {
    Emit(p, K::Label, line, warning_, kWarningColor);
    const Rect swap(x0 + 24, fy + 28, 120, 26), keep(x0 + 152, fy + 28, 120, 26);
    // The answer Return gives stands out.
    const Color chosen{1.6f, 1.4f, 0.6f, 1}, other{1, 1, 1, 1};
    Emit(p, K::Button, swap, "Swap", promptSwap_ ? chosen : other, 15, TextAnchor::MiddleCenter, prompt_.canSwap);
    // The answers belong to no row, hence -1; Do ignores the row for these two actions.
    if (prompt_.canSwap) widgets_.push_back({swap, Action::Swap, -1});
    Emit(p, K::Button, keep, "Keep", promptSwap_ ? other : chosen, 15, TextAnchor::MiddleCenter);
    widgets_.push_back({keep, Action::Keep, -1});
  } else if (capturing()) {
    Emit(p, K::Label, line, Str("Press a key, mouse button or gamepad button for ", rows_[capture_].button, " (Esc cancels)"),
         kWarningColor);
  } else if (!note_.empty()) {
    Emit(p, K::Label, line, note_);
  }
  Emit(p, K::Label, Rect(x0 + 24, y0 + ph - 28, pw - 48, 22),
       "Up/Down choose   Left/Right change   Enter or click to change a binding   Esc close", kHintColor, 13);
}

}  // namespace engine
