#pragma once
// Tweens of UI state, built on the generic tweens (engine/tween): they take the generic
// settings (SetEase, SetUpdate(true) for menus that animate while the game is paused,
// OnComplete...) and end quietly when their widget is destroyed.
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class Transform;

struct UiTweens {
  // CanvasGroup.alpha to endAlpha.
  static Tween Fade(CanvasGroup* group, float endAlpha, float duration);
  // The alpha of an Image's or Text's colour.
  static Tween Fade(Graphic* graphic, float endAlpha, float duration);
  static Tween ColorTo(Graphic* graphic, const Color& end, float duration);
  static Tween FillAmount(Image* image, float end, float duration);
  // anchoredPosition / sizeDelta of a RectTransform.
  static Tween AnchorMove(RectTransform* rect, const Vector2& endAnchoredPosition, float duration);
  static Tween SizeTo(RectTransform* rect, const Vector2& endSizeDelta, float duration);
  // Grows the local scale to `peak` times what it is now and back, in `duration` overall.
  static Tween ScalePop(Transform* transform, float peak, float duration);
};

}  // namespace engine
