/*
 * Keeps the last mode string received as it came, in the static Num that every Menu instance and
 * the reflected property share.
 */
#include "game/progress/Menu.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace game {

TOVAK_REGISTER(Menu, engine::Component) {
  t.Property("Num", &Menu::num, &Menu::SetNum);
  t.Method("GetNum_CallBack", &Menu::GetNum_CallBack);
}

void Menu::GetNum_CallBack(const std::string& num) {
  engine::Log::Info(engine::Str("unlock mode from the host: \"", num, "\""));
  Num = num;
}

}  // namespace game
