#include "game/progress/GoldAward.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Warnings.h"
#include "engine/ui/Text.h"
#include "game/progress/ProgressKeys.h"

namespace game {

TOVAK_GCC12_STRING_RESTRICT_BEGIN
void AwardGold(int amount, engine::GameObject* popup) {
  if (popup) {
    // Off and on in the same frame: its showing animation starts over even mid-show.
    popup->SetActive(false);
    popup->SetActive(true);
    engine::Transform* first = popup->transform()->GetChild(0);
    engine::Transform* inner = first ? first->GetChild(0) : nullptr;
    if (auto* text = inner ? inner->gameObject()->GetComponent<engine::Text>() : nullptr)
      text->text = "+" + std::to_string(amount);
  }
  Set(keys::GoldLevel, Get(keys::GoldLevel) + amount);
}
TOVAK_GCC12_STRING_RESTRICT_END

}  // namespace game
