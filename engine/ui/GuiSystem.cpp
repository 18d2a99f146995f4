/*
 * Holds the state of a GUI pass and hands clicks to the buttons drawn in it. Clicks wait as labels
 * in armed_ and as points in queuedPoints_ until Render moves them to the active lists and opens
 * the pass. TakeClick spends them one at a time, and FrameEnd drops the rest and closes the pass.
 */
#include "engine/ui/GuiSystem.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/ui/GuiText.h"
#include "engine/ui/GuiTexture.h"
#include "engine/ui/UiModule.h"

namespace engine {
// Any part of the UI used brings in all of it (see UiModule.h).
[[gnu::used]] static void (*const kLinkUi)() = &LinkUiModule;
namespace {
[[maybe_unused]] const bool registered =
    (Game::RegisterSystem(SystemOrder::Gui, [](Game&) { return std::make_unique<GuiSystem>(); }), true);
}  // namespace

void GuiSystem::ArmClick(std::string label) { armed_.push_back(std::move(label)); }

void GuiSystem::QueueClick(Vector2 guiPoint) {
  // Pointer clicks fed while no pass runs (headless, no GUI pass) must not pile up.
  if (queuedPoints_.size() >= 16) queuedPoints_.erase(queuedPoints_.begin());
  queuedPoints_.push_back(guiPoint);
}

bool GuiSystem::TakeClick(const Rect& rect, std::string_view label) {
  if (!inPass_) return false;
  // A label click matches by text wherever the button is, and goes before points. Erasing the
  // entry makes each click answer one button: of two overlapping ones, the first to ask gets it.
  if (auto it = std::find(active_.begin(), active_.end(), label); it != active_.end()) {
    active_.erase(it);
    return true;
  }
  if (auto it = std::find_if(activePoints_.begin(), activePoints_.end(), [&](Vector2 p) { return rect.Contains(p); });
      it != activePoints_.end()) {
    activePoints_.erase(it);
    return true;
  }
  return false;
}

void GuiSystem::Register(GuiText* text) {
  std::erase_if(texts_, [](const Ref<GuiText>& r) { return !r; });
  if (std::find(texts_.begin(), texts_.end(), text) == texts_.end()) texts_.emplace_back(text);
}

void GuiSystem::Register(GuiTexture* texture) {
  std::erase_if(textures_, [](const Ref<GuiTexture>& r) { return !r; });
  if (std::find(textures_.begin(), textures_.end(), texture) == textures_.end()) textures_.emplace_back(texture);
}

void GuiSystem::Unregister(const Component* c) {
  std::erase_if(texts_, [c](const Ref<GuiText>& r) { return !r || r.get() == c; });
  std::erase_if(textures_, [c](const Ref<GuiTexture>& r) { return !r || r.get() == c; });
}

void GuiSystem::Render() {
  recorder_.calls.clear();
  // Reset here so that a tint, font size or disabled state set in one pass doesn't carry into the
  // next.
  color = Color(1, 1, 1, 1);
  enabled = true;
  fontSize = 0;
  // Emptying the waiting lists leaves clicks that arrive during this pass for the next Render.
  active_ = std::exchange(armed_, {});
  activePoints_ = std::exchange(queuedPoints_, {});
  // Stays true on return, so buttons drawn between Render and FrameEnd can take clicks.
  inPass_ = true;
  GuiPainter& p = painter();
  for (const Ref<GuiTexture>& r : textures_) {
    const GuiTexture* t = r.get();
    if (!t || !t->isActiveAndEnabled()) continue;
    GuiDrawCall call;
    call.kind = GuiDrawCall::Kind::Texture;
    call.rect = t->guiRect();
    call.text = t->texture;
    call.color = t->color;
    p.Draw(call);
  }
  for (const Ref<GuiText>& r : texts_) {
    const GuiText* t = r.get();
    if (!t || !t->isActiveAndEnabled()) continue;
    GuiDrawCall call;
    call.kind = GuiDrawCall::Kind::Text;
    call.rect = t->guiRect();
    call.text = t->text;
    call.color = t->color;
    call.fontSize = t->effectiveFontSize();
    call.alignment = t->anchor;
    call.font = t->font;
    p.Draw(call);
  }
}

void GuiSystem::FrameEnd() {
  // Unspent label clicks are logged and kept in missed_, while unspent points are dropped
  // silently. The label is moved only after the warning has used it.
  for (std::string& label : active_) {
    Log::Warning(Str("GUI click on \"", label, "\": no enabled Gui::Button with that label was drawn this pass"));
    missed_.push_back(std::move(label));
  }
  active_.clear();
  activePoints_.clear();
  inPass_ = false;
}

}  // namespace engine
