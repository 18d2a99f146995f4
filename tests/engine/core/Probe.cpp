/*
 * Registers two components for reflection: Probe with the data fields and methods listed here, its
 * std::function hooks left out, and Quiet with nothing.
 */
#include "tests/engine/core/Probe.h"

namespace engine::test {
TOVAK_REGISTER(Probe, Component) {
  t.Field("label", &Probe::label);
  t.Field("hits", &Probe::hits);
  t.Field("speed", &Probe::speed);
  t.Field("offset", &Probe::offset);
  t.Field("target", &Probe::target);
  t.Field("other", &Probe::other);
  t.Field("numbers", &Probe::numbers);
  t.Method("Hit", &Probe::Hit);
  t.Method("Ping", &Probe::Ping);
  t.Method("Named", &Probe::Named);
}
TOVAK_REGISTER(Quiet, Component) {}
}  // namespace engine::test
