/*
 * Registers the probe's methods with the reflection layer under the same text names that the
 * handlers pass to Record, so the name a message is delivered by and the name in its entry agree.
 */
#include "tests/engine/host/HostProbe.h"

#include "engine/reflect/Reflect.h"

namespace engine::test {

TOVAK_REGISTER(HostProbe, Component) {
  t.Method("callMsg", &HostProbe::callMsg);
  t.Method("callFail", &HostProbe::callFail);
  t.Method("callChannel", &HostProbe::callChannel);
  t.Method("callYSVal", &HostProbe::callYSVal);
  t.Method("callAbPath", &HostProbe::callAbPath);
  t.Method("callAcceptOperate", &HostProbe::callAcceptOperate);
  t.Method("callNaviteData", &HostProbe::callNaviteData);
  t.Method("callIconNaviteData", &HostProbe::callIconNaviteData);
  t.Method("hideNavite", &HostProbe::hideNavite);
  t.Method("GetNum_CallBack", &HostProbe::GetNum_CallBack);
  t.Method("ApplyDamage", &HostProbe::ApplyDamage);
}

}  // namespace engine::test
