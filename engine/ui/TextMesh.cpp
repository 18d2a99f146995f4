/*
 * Converts the measured pixel size of a text to world units.
 */
#include "engine/ui/TextMesh.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UiReflect.h"

namespace engine {

Vector2 TextMesh::worldSize() const {
  // Zero and negative sizes both fall back to 13.
  const int size = fontSize > 0 ? fontSize : 13;
  // With the headless metric, "ab" at size 10 is 10 by 12 pixels; characterSize 0.1 scales that by
  // 0.01 to 0.1 by 0.12 units.
  return TextMeasurer::current().Measure(text, font, size) * (characterSize * 0.1f);
}

TOVAK_REGISTER(TextMesh, Component) {
  t.Field("text", &TextMesh::text);
  t.Field("font", &TextMesh::font);
  t.Field("fontSize", &TextMesh::fontSize);
  t.Field("characterSize", &TextMesh::characterSize);
  t.Field("lineSpacing", &TextMesh::lineSpacing);
  t.Field("offsetZ", &TextMesh::offsetZ);
  t.Field("tabSize", &TextMesh::tabSize);
  t.Field("anchor", &TextMesh::anchor);
  t.Field("alignment", &TextMesh::alignment);
  t.Field("color", &TextMesh::color);
  t.Field("richText", &TextMesh::richText);
}

}  // namespace engine
