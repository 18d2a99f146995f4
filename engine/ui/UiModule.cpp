/*
 * Holds a constant tuple of function addresses, one per UI source, and an empty function for other
 * code to refer to. A reference to LinkUiModule makes the linker take this object, and the
 * addresses then make it take the rest. Nothing is called through the tuple. A new UI source that
 * registers itself needs an entry here, or a binary linked from the static library can lack it.
 */
#include "engine/ui/UiModule.h"

#include <tuple>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/GuiText.h"
#include "engine/ui/GuiTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/TextMesh.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiScenario.h"
#include "engine/ui/UiTweens.h"

namespace engine {
namespace {
// One function of every source file of the module: referring to them pulls each object
// (and its registrations) into the link.
[[gnu::used]] const auto kEveryPart =
    std::make_tuple(&Button::Press, &Canvas::scaleFactor, &CanvasGroup::Evaluate, &CanvasScaler::ComputeScaleFactor,
                    &EventSystem::SceneLoaded, &Graphic::rectTransform, &Gui::Button, &GuiSystem::Render, &GuiText::screenPosition,
                    &GuiTexture::screenRect, &Image::SetFillAmount, &Mask::Awake, &RectTransform::SpaceOf, &Screen::width,
                    &ScrollRect::normalizedPosition, &Scrollbar::SetValue, &Selectable::IsInteractable,
                    &Slider::SetValue, &Text::AlignIn, &TextMeasurer::current, &TextMesh::worldSize, &Toggle::SetIsOn,
                    &ToggleGroup::AnyTogglesOn, &UiEvent::Validate, &ClickUiPath, &UiTweens::ScalePop);
}  // namespace

// The body is empty because the reference does the work: UiScenario.cpp stores this function's
// address, which is enough to bring in this object and with it the tuple.
void LinkUiModule() {}

}  // namespace engine
