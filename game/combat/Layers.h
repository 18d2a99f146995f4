#pragma once
// The scene layers the game's rules read. Content sets them as numbers; code names them here.
namespace game {

enum Layer : int {
  kPropLayer = 0,           // props that break, explode or fall
  kBreakableLayer = 1,      // breakable props only
  kDebrisLayer = 2,         // pieces of broken props: collide with the world, not the player
  kNoMarkLayer = 9,         // surfaces that take no bullet marks
  kGroundLayer = 10,        // the ground a mine settles on
  kPlayerLayer = 11,        // the player's body
  kEnemyPartLayer = 13,     // enemy bodies and body parts
  kWaterLayer = 18,         // water surfaces
  kPlayerViewLayer = 20,    // the player's view model
};

constexpr int LayerBit(int layer) { return 1 << layer; }

// What the player's probes see: everything but the player's own layers and water.
constexpr int kWorldMask = ~(LayerBit(kPlayerLayer) | LayerBit(kPlayerViewLayer) | LayerBit(kWaterLayer));

}  // namespace game
