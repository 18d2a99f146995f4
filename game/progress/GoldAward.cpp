#include "game/progress/GoldAward.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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
  // Saturates rather than wraps: a saved "GoldLevel" near the int limit stays there.
  const std::int64_t sum = std::int64_t{Get(keys::GoldLevel)} + amount;
  Set(keys::GoldLevel, static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                                  std::numeric_limits<int>::max())));
}
TOVAK_GCC12_STRING_RESTRICT_END

}  // namespace game
