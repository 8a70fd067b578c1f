#pragma once

// The HSL lightness (0..255) of the colour r, g, b after a lightness change x
// (-1..1): a negative x pulls every channel toward the smallest one (-1 makes the
// colour a grey of its smallest channel), a positive one takes the HSV saturation
// away (1 leaves a grey of its largest channel).
int replacementLuminance(int r, int g, int b, float x);
