#pragma once
// The map menu. For now it holds the shared unlock mode that the host sets: "0" frees the
// video-gated weapons and shows the chapter locks, "2" (until the host says otherwise) gates
// the weapons behind videos and hides the chapter locks.
#include <string>

#include "engine/core/Component.h"

namespace game {

class Menu : public engine::Component {
 public:
  static inline std::string Num = "2";

  // Host message: the unlock mode of this run.
  void GetNum_CallBack(const std::string& num);

  // Reflection reads and writes the class-wide mode through these.
  std::string num() const { return Num; }
  void SetNum(const std::string& num) { Num = num; }
};

}  // namespace game
