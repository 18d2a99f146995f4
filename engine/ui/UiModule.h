#pragma once
// Keeps the whole UI module in any binary that uses a part of it. UI components and
// systems register themselves from static initialisers; a static library only contributes
// the objects something refers to, so a binary that reached, say, the event system but
// not Image.cpp would load content without knowing "Image".
namespace engine {
void LinkUiModule();
}  // namespace engine
