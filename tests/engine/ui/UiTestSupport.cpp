/*
 * Registers the two test components and their members with the reflection system under string
 * names, which lets scenes written as JSON add them by type and bind widget events to their
 * methods.
 */
#include "tests/engine/ui/UiTestSupport.h"

namespace engine::test {
TOVAK_REGISTER(Receiver, Component) {
  t.Field("hits", &Receiver::hits);
  t.Field("total", &Receiver::total);
  t.Field("flag", &Receiver::flag);
  t.Field("level", &Receiver::level);
  // A binding's "method" must match such a string exactly, as "SetLevel" does in the slider
  // scenes.
  t.Method("Hit", &Receiver::Hit);
  t.Method("Add", &Receiver::Add);
  t.Method("SetFlag", &Receiver::SetFlag);
  t.Method("SetLevel", &Receiver::SetLevel);
  t.Method("Pair", &Receiver::Pair);
  t.Method("Leave", &Receiver::Leave);
}
TOVAK_REGISTER(PointerListener, Component) {
  t.Method("OnPointerClick", &PointerListener::OnPointerClick);
  t.Method("OnPointerDown", &PointerListener::OnPointerDown);
  t.Method("OnPointerUp", &PointerListener::OnPointerUp);
  t.Method("OnPointerEnter", &PointerListener::OnPointerEnter);
  t.Method("OnPointerExit", &PointerListener::OnPointerExit);
  t.Method("OnBeginDrag", &PointerListener::OnBeginDrag);
  t.Method("OnDrag", &PointerListener::OnDrag);
  t.Method("OnEndDrag", &PointerListener::OnEndDrag);
}
}  // namespace engine::test
