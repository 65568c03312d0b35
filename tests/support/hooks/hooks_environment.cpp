// Every test program starts with the layers' hooks installed, as the game program does, so a
// lower layer's tests see the same calls upwards that the game makes.
#include <gtest/gtest.h>

#include "app/hooks.h"

namespace {
class HooksEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InstallHooks(); }
};
const ::testing::Environment* const gHooks =
    ::testing::AddGlobalTestEnvironment(new HooksEnvironment);
}  // namespace
