#pragma once
// Clips its subtree to its box: children outside it neither draw nor catch the pointer
// (a scroll list's hidden rows cannot be clicked). The mask's own graphic draws only when
// showMaskGraphic is set; it still catches the pointer.
#include "engine/core/Component.h"

namespace engine {

class Mask final : public Component {
 public:
  bool showMaskGraphic = true;
  void Awake() override;
};

}  // namespace engine
