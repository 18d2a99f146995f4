/*
 * Maps UI enumerations to the strings content uses, and converts Rect and UiEvent to and from
 * Value. The specialisations have to be visible wherever a field of these types is registered, so
 * a component's source includes this header before its registration. Each To builds a Value, and
 * each From fills `out` and returns an error text.
 */
#pragma once
// Content names of the UI enumerations and value conversions of UI types, for the
// registration of UI components and of game components with UI-typed fields.
#include "engine/reflect/Reflect.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiEnums.h"
#include "engine/ui/UiEvent.h"

// Content holds the string, so changing a spelling breaks scenes that use it, and a new enumerator
// needs its own pair before content can name it. The macro is used outside the namespace, hence
// the full qualification.
TOVAK_ENUM(engine::TextAnchor, {engine::TextAnchor::UpperLeft, "UpperLeft"},
           {engine::TextAnchor::UpperCenter, "UpperCenter"}, {engine::TextAnchor::UpperRight, "UpperRight"},
           {engine::TextAnchor::MiddleLeft, "MiddleLeft"}, {engine::TextAnchor::MiddleCenter, "MiddleCenter"},
           {engine::TextAnchor::MiddleRight, "MiddleRight"}, {engine::TextAnchor::LowerLeft, "LowerLeft"},
           {engine::TextAnchor::LowerCenter, "LowerCenter"}, {engine::TextAnchor::LowerRight, "LowerRight"});
TOVAK_ENUM(engine::TextAlignment, {engine::TextAlignment::Left, "Left"}, {engine::TextAlignment::Center, "Center"},
           {engine::TextAlignment::Right, "Right"});
TOVAK_ENUM(engine::RenderMode, {engine::RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
           {engine::RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"},
           {engine::RenderMode::WorldSpace, "WorldSpace"});
TOVAK_ENUM(engine::ScaleMode, {engine::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
           {engine::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"},
           {engine::ScaleMode::ConstantPhysicalSize, "ConstantPhysicalSize"});
TOVAK_ENUM(engine::ScreenMatchMode, {engine::ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
           {engine::ScreenMatchMode::Expand, "Expand"}, {engine::ScreenMatchMode::Shrink, "Shrink"});
TOVAK_ENUM(engine::ImageType, {engine::ImageType::Simple, "Simple"}, {engine::ImageType::Sliced, "Sliced"},
           {engine::ImageType::Tiled, "Tiled"}, {engine::ImageType::Filled, "Filled"});
TOVAK_ENUM(engine::FillMethod, {engine::FillMethod::Horizontal, "Horizontal"},
           {engine::FillMethod::Vertical, "Vertical"}, {engine::FillMethod::Radial90, "Radial90"},
           {engine::FillMethod::Radial180, "Radial180"}, {engine::FillMethod::Radial360, "Radial360"});
TOVAK_ENUM(engine::SliderDirection, {engine::SliderDirection::LeftToRight, "LeftToRight"},
           {engine::SliderDirection::RightToLeft, "RightToLeft"}, {engine::SliderDirection::BottomToTop, "BottomToTop"},
           {engine::SliderDirection::TopToBottom, "TopToBottom"});
TOVAK_ENUM(engine::MovementType, {engine::MovementType::Unrestricted, "Unrestricted"},
           {engine::MovementType::Elastic, "Elastic"}, {engine::MovementType::Clamped, "Clamped"});
TOVAK_ENUM(engine::SelectionState, {engine::SelectionState::Normal, "Normal"},
           {engine::SelectionState::Highlighted, "Highlighted"}, {engine::SelectionState::Pressed, "Pressed"},
           {engine::SelectionState::Disabled, "Disabled"});

namespace engine {

// [x, y, width, height]
template <>
struct ValueTraits<Rect> {
  // The order must match what From reads: a Rect of 10, 20, 300, 40 becomes [10, 20, 300, 40].
  static Value To(const Rect& r) { return Value::List{r.x, r.y, r.width, r.height}; }
  // Writes through a pointer to x as if the Rect were an array of four numbers, so x, y, width and
  // height must stay adjacent and in that order. Reordering them would fill the wrong members
  // without a compile error.
  static std::string From(const Value& v, Rect& out, const ResolveContext&) { return NumbersFrom(v, &out.x, 4, 4); }
  static std::string name() { return "Rect"; }
};

// See UiEvent.h for the content form; calls are checked against the target when set.
template <>
struct ValueTraits<UiEvent> {
  static Value To(const UiEvent& e);
  // A call's target is a reference to a GameObject, so unlike a Rect it cannot be read from the
  // Value alone.
  static std::string From(const Value& v, UiEvent& out, const ResolveContext& ctx);
  static std::string name() { return "UiEvent"; }
};

}  // namespace engine
