/*
 * Converts the close-button record between the host's Value map and a plain struct. From and
 * ToValue use the same seven keys, and they must stay matched or a round trip loses a field.
 */
#include "game/host/KVTADConfig.h"

#include "game/host/HostPayload.h"

namespace game {
using namespace HostPayload;

KVTADConfig KVTADConfig::From(const engine::Value& v) {
  KVTADConfig c;
  // A value that is not a map gives the default record without a warning, unlike a mistyped field,
  // which is logged.
  if (!v.isMap()) return c;
  ReadBool(v, "closeBgBtn", c.closeBgBtn, "config");
  ReadBool(v, "isTest", c.isTest, "config");
  ReadBool(v, "isTextBtn", c.isTextBtn, "config");
  ReadInt(v, "closeBtnWidth", c.closeBtnWidth, "config");
  ReadInt(v, "closeBtnHeight", c.closeBtnHeight, "config");
  ReadInt(v, "closePosX", c.closePosX, "config");
  ReadInt(v, "closePosY", c.closePosY, "config");
  return c;
}

engine::Value KVTADConfig::ToValue() const {
  return engine::Value::Map{{"closeBgBtn", closeBgBtn},
                            {"isTest", isTest},
                            {"isTextBtn", isTextBtn},
                            {"closeBtnWidth", closeBtnWidth},
                            {"closeBtnHeight", closeBtnHeight},
                            {"closePosX", closePosX},
                            {"closePosY", closePosY}};
}

}  // namespace game
