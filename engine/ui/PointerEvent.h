#pragma once
// What the event system tells a widget about the pointer.
#include "engine/math/Math.h"

namespace engine {

class GameObject;

enum class PointerEventKind { Enter, Exit, Down, Up, Click, BeginDrag, Drag, EndDrag, Drop, Scroll };

// The engine message a game component registers to receive that event ("OnPointerClick"...).
const char* PointerMessageName(PointerEventKind kind);

struct PointerEvent {
  Vector2 position{0, 0};       // screen pixels, bottom-left origin
  Vector2 delta{0, 0};          // since the previous pointer event
  Vector2 pressPosition{0, 0};  // where the current press went down
  Vector2 scrollDelta{0, 0};
  int clickCount = 0;         // 2 for a double click
  double time = 0;            // unscaled game time of the event
  GameObject* hit = nullptr;  // the object under the pointer (may be null)
};

// Implemented by engine widgets; game components use registered methods named after the
// event instead (see EventSystem.h).
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool HandlesPointer(PointerEventKind kind) const = 0;
  virtual void OnPointerEvent(PointerEventKind kind, const PointerEvent& e) = 0;
};

}  // namespace engine
