#pragma once

// Lanczos sampling of the lens-correction and scaling kernels: a window of three
// taps per axis weighted by the Lanczos-2 kernel from a table at 1/256-pixel steps,
// normalised by the weights' sum. Positions within one pixel of a border are
// mirrored into the image (about 1 at the low edge, about W - 2.5 at the high one).
//
// InitInterpolation fills the table once (any thread may call it, any number of
// times); it must have run before either sampler is used. The samplers only read,
// so any number of filter threads may call them at once; they never read outside
// the buffer, also for positions beyond one mirror image, that are not numbers, or
// in images smaller than 3 x 3 (the value there is only defined to be in range).
class FilterLensfunEngine
{
public:
    static void InitInterpolation();

    // One 8-bit channel of an interleaved buffer (rows of width x bytesPerPixel
    // bytes): 0 .. 255.
    static int InterpolateLanczos(const unsigned char *data, int width, int height, int bytesPerPixel, float x,
                                  float y, int channel);
    // All four channels of a 32-bit pixel buffer (rows of width pixels) as one
    // 0xAARRGGBB pixel, each channel rounded half up within 0 .. 255.
    static unsigned int InterpolateLanczos(const unsigned int *pixels, int width, int height, float x, float y);

    // Entry k is the Lanczos-2 weight at distance (k - 512) / 256; 1024 is unused.
    static float LanczosLUT[1025];
};
