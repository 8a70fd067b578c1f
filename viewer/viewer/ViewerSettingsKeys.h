#pragma once

// Settings keys that more than one file of the viewer and its full-screen views
// read or write.
constexpr char kShowInfoViewKey[] = "Viewer/ShowInfoView";
constexpr char kScaleKey[] = "Viewer/Scale";
constexpr char kSortKey[] = "Viewer/Sort";
constexpr char kIconStyleKey[] = "Viewer/IconStyle";
constexpr char kBackgroundStyleKey[] = "Viewer/BackgroundStyle";
constexpr char kEffectKey[] = "FullScreen/TransitionEffect";
constexpr char kSpeedKey[] = "FullScreen/SlideshowSpeed";
constexpr char kShowInfoKey[] = "FullScreen/ShowInfo";
