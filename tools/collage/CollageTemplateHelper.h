#pragma once

// The process-wide switch between the two empty-region patterns, set by the
// collage's pattern toggle and read by every region paint (GUI thread).
class CollageTemplateHelper
{
public:
    static void setBackgroundPattern(bool on);
    static bool backgroundPattern();
    // The application's shared pseudo-random generator, seeded once at start-up
    // and never here; the collage's kinks and irregular edges draw from it.
    static int random();
};
