/*
 * Builds UI tweens from a getter and a setter over one widget property, passing the widget itself
 * as the anchor. No method takes a start value: the getter supplies the current one.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/Transform.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Setters capture raw pointers: the tween never calls them once its anchor is gone.

Tween UiTweens::Fade(CanvasGroup* g, float endAlpha, float duration) {
  return Tween::Fade(
      g, [g] { return g->alpha; }, [g](const float& a) { g->alpha = a; }, endAlpha, duration);
}

Tween UiTweens::Fade(Graphic* g, float endAlpha, float duration) {
  // Only w, the alpha, is touched. A ColorTo running on the same graphic writes w too, so the two
  // would overwrite each other.
  return Tween::Fade(
      g, [g] { return g->color.w; }, [g](const float& a) { g->color.w = a; }, endAlpha, duration);
}

Tween UiTweens::ColorTo(Graphic* g, const Color& end, float duration) {
  return Tween::To(g, Tween::Getter<Vector4>([g] { return g->color; }),
                   Tween::Setter<Vector4>([g](const Vector4& c) { g->color = c; }), end, duration);
}

Tween UiTweens::FillAmount(Image* image, float end, float duration) {
  return Tween::To(
      image, [image] { return image->fillAmount(); }, [image](const float& f) { image->SetFillAmount(f); }, end,
      duration);
}

Tween UiTweens::AnchorMove(RectTransform* rt, const Vector2& end, float duration) {
  return Tween::To(rt, Tween::Getter<Vector2>([rt] { return rt->anchoredPosition; }),
                   Tween::Setter<Vector2>([rt](const Vector2& p) { rt->anchoredPosition = p; }), end, duration);
}

Tween UiTweens::SizeTo(RectTransform* rt, const Vector2& end, float duration) {
  return Tween::To(rt, Tween::Getter<Vector2>([rt] { return rt->sizeDelta; }),
                   Tween::Setter<Vector2>([rt](const Vector2& s) { rt->sizeDelta = s; }), end, duration);
}

Tween UiTweens::ScalePop(Transform* t, float peak, float duration) {
  // The scale to return to is read once, here, so a pop begun during another returns to the scale
  // of that moment. With peak 1.2 and duration 0.4, the scale grows to 1.2 times base in 0.2
  // seconds and shrinks back in 0.2.
  const Vector3 base = t->localScale();
  const float half = duration * 0.5f;
  return Sequence::Create(t)
      .Append(Tween::Scale(t, base * peak, half).SetEase(Ease::OutQuad))
      .Append(Tween::Scale(t, base, half).SetEase(Ease::InQuad));
}

}  // namespace engine
