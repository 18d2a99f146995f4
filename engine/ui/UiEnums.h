#pragma once
// Enumerations shared by the UI widgets. Their content names are in UiReflect.h.

namespace engine {

// Where text sits in its box (and which point of a 3D text is its position).
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
// Horizontal alignment of the lines of a multi-line text relative to each other.
enum class TextAlignment { Left, Center, Right };

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
enum class MovementType { Unrestricted, Elastic, Clamped };

// The look a selectable widget asks the front end for.
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

}  // namespace engine
