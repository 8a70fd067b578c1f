#pragma OPENCL FP_CONTRACT OFF

// One colour matrix over premultiplied pixels 0xAARRGGBB, one work item per pixel.
// m holds the 20 floats m0..m19: rows red, green, blue, alpha of the inputs red,
// green, blue, alpha and an offset on the 0..255 scale. mode is the cheapest
// arithmetic that gives the matrix's result: 0 scale, 1 scale and offset, 2 grey,
// 3 full. Sums are taken in the order written, and channels are truncated toward
// zero and clamped to 0..255 (NaN gives 0), colours then lowered to the alpha.

uint toByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (!(v < 255.0f))
        return 255;
    return (uint)v;
}

__kernel void colormatrix(__global const uint *src, __global uint *dst, __global const float *m,
                          int width, int rows, int mode)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const size_t i = (size_t)y * width + x;
    const uint pixel = src[i];
    const float R = (float)((pixel >> 16) & 255);
    const float G = (float)((pixel >> 8) & 255);
    const float B = (float)(pixel & 255);
    const float A = (float)(pixel >> 24);
    uint r, g, b, a;
    if (mode == 0) {
        a = toByte(m[18] * A);
        r = toByte(m[0] * R);
        g = toByte(m[6] * G);
        b = toByte(m[12] * B);
    } else if (mode == 1) {
        a = toByte(m[18] * A + m[19]);
        r = toByte(m[0] * R + m[4]);
        g = toByte(m[6] * G + m[9]);
        b = toByte(m[12] * B + m[14]);
    } else if (mode == 2) {
        a = pixel >> 24;
        r = toByte(((R * m[0] + G * m[1]) + B * m[2]) + m[4]);
        g = r;
        b = r;
    } else {
        r = toByte((((R * m[0] + G * m[1]) + B * m[2]) + A * m[3]) + m[4]);
        g = toByte((((R * m[5] + G * m[6]) + B * m[7]) + A * m[8]) + m[9]);
        b = toByte((((R * m[10] + G * m[11]) + B * m[12]) + A * m[13]) + m[14]);
        a = toByte((((R * m[15] + G * m[16]) + B * m[17]) + A * m[18]) + m[19]);
    }
    dst[i] = (a << 24) | (min(r, a) << 16) | (min(g, a) << 8) | min(b, a);
}
