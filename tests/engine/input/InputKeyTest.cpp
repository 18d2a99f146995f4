// Named keys read the same buttons and axes as names do, per game, without a lookup per read.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/Input.h"

namespace engine {
namespace {

TEST(InputKey, ReadsWhatTheNameReadsInEveryStateItMeets) {
  static const InputKey fire("Fire"), look("Mouse X");
  InputState a, b;
  // Read before any feeder has set them: released and zero, and the slots are made.
  EXPECT_FALSE(a.GetButton(fire));
  EXPECT_FLOAT_EQ(a.GetAxis(look), 0);
  a.SetButton("Fire", true);
  a.SetAxis("Mouse X", 0.5f);
  a.BeginFrame();
  EXPECT_TRUE(a.GetButton(fire));
  EXPECT_TRUE(a.GetButtonDown(fire));
  EXPECT_FLOAT_EQ(a.GetAxis(look), 0.5f);
  // The same key in another game's input reads that game's buttons...
  b.BeginFrame();
  EXPECT_FALSE(b.GetButton(fire));
  EXPECT_FLOAT_EQ(b.GetAxis(look), 0);
  // ...and back in the first one its own again.
  a.SetButton("Fire", false);
  a.BeginFrame();
  EXPECT_FALSE(a.GetButton(fire));
  EXPECT_TRUE(a.GetButtonUp(fire));
  EXPECT_EQ(a.GetButtonUp(fire), a.GetButtonUp("Fire"));
  // Many more buttons (the table grows) leave the kept slot valid.
  for (int i = 0; i < 500; ++i) {
    std::string name = "B";
    name += std::to_string(i);
    a.SetButton(name, true);
  }
  a.Tap("Fire");
  a.BeginFrame();
  EXPECT_TRUE(a.GetButtonDown(fire));
}

TEST(InputKey, AStateMadeWhereAnEndedOneLivedIsNotMistakenForIt) {
  static const InputKey jump("Jump");
  auto first = std::make_unique<InputState>();
  first->SetButton("Jump", true);
  first->BeginFrame();
  EXPECT_TRUE(first->GetButton(jump));
  first.reset();
  auto second = std::make_unique<InputState>();  // may reuse the same memory
  second->BeginFrame();
  EXPECT_FALSE(second->GetButton(jump));
}

}  // namespace
}  // namespace engine
