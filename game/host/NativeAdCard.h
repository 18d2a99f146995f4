#pragma once
// What the callback receiver needs of the two in-game native ad cards (the native card and
// the icon card): the cards derive from this, so the receiver hands them the host's records
// without knowing their widgets.
#include "engine/core/Component.h"
#include "game/host/KVTNaviteAdData.h"

namespace game {

class NativeAdCard : public engine::Component {
 public:
  // True for the icon card, false for the native card.
  virtual bool iconCard() const = 0;
  // Fills and shows the card from the host's record.
  virtual void showNativeAD(const KVTNaviteAdData& data) = 0;
  // Closes the card on the host's request, without a report.
  virtual void onCallNativeClose() = 0;
  // Shows or hides the icon layer (icon card only).
  virtual void setIconShow(bool /*show*/) {}
};

}  // namespace game
