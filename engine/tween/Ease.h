#pragma once
// Easing curves for tweens: each maps progress t in [0,1] to eased progress, with
// EaseValue(e, 0) == 0 and EaseValue(e, 1) == 1 exactly (Back and Elastic overshoot in
// between). Reflected by member name ("OutQuad") for content and scenarios.
#include "engine/reflect/Reflect.h"

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuint,
  OutQuint,
  InOutQuint,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// How a looping tween starts its next cycle: from the start again, or back the way it came.
enum class LoopType { Restart, Yoyo };

// t is clamped to [0,1] first.
float EaseValue(Ease ease, float t);

}  // namespace engine

TOVAK_ENUM(engine::Ease, {engine::Ease::Linear, "Linear"}, {engine::Ease::InSine, "InSine"},
           {engine::Ease::OutSine, "OutSine"}, {engine::Ease::InOutSine, "InOutSine"}, {engine::Ease::InQuad, "InQuad"},
           {engine::Ease::OutQuad, "OutQuad"}, {engine::Ease::InOutQuad, "InOutQuad"},
           {engine::Ease::InCubic, "InCubic"}, {engine::Ease::OutCubic, "OutCubic"},
           {engine::Ease::InOutCubic, "InOutCubic"}, {engine::Ease::InQuint, "InQuint"},
           {engine::Ease::OutQuint, "OutQuint"}, {engine::Ease::InOutQuint, "InOutQuint"},
           {engine::Ease::InBack, "InBack"}, {engine::Ease::OutBack, "OutBack"}, {engine::Ease::InOutBack, "InOutBack"},
           {engine::Ease::InElastic, "InElastic"}, {engine::Ease::OutElastic, "OutElastic"},
           {engine::Ease::InOutElastic, "InOutElastic"}, {engine::Ease::InBounce, "InBounce"},
           {engine::Ease::OutBounce, "OutBounce"}, {engine::Ease::InOutBounce, "InOutBounce"});
TOVAK_ENUM(engine::LoopType, {engine::LoopType::Restart, "Restart"}, {engine::LoopType::Yoyo, "Yoyo"});
