// The two window rules of the media player: fitting the window to the video when
// playback starts, and refitting it around its centre when the picture turns.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace VideoPlayGeometry {

struct FitInput
{
    QSize frame;       // the window with its frame
    QSize client;      // the window without its frame
    QSize renderer;    // the video area
    QMargins margins;  // of the frame around the client area
    QRect available;   // of the window's screen
    QSize source;      // the picture as stored; empty without video
    double displayAspectRatio = 0; // of the stream, 0 when unknown
    double sourceAspectRatio = 0;  // of the picture shown, 0 without one
    int rotation = 0;  // of the stream
};

struct FitResult
{
    QRect frame;       // where the window with its frame goes
    QRect client;      // the same without the frame
    QSize minimum;     // the dialog's minimum size
    QSize renderer;    // the video area
};

FitResult fit(const FitInput &in);

struct TurnInput
{
    QRect frame;       // the window with its frame, now
    QSize renderer;    // the video area, now
    QMargins margins;
    QRect available;
    QSize minimum;     // the dialog's minimum size, now
};

struct TurnResult
{
    QRect frame;
    QRect client;
    QSize minimum;
};

TurnResult turn(const TurnInput &in);

} // namespace VideoPlayGeometry
