#pragma once
// The scripted progress bar of the "Slender" and "kid" targets, as the impact effects feed
// it; the level's progress-bar component implements it.
namespace game {

class LevelProgressBar {
 public:
  virtual ~LevelProgressBar() = default;
  virtual void AddValue(double value) = 0;
  virtual void AddValuekid(double value) = 0;
};

}  // namespace game
