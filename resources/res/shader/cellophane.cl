#pragma OPENCL FP_CONTRACT OFF

// Cellophane over premultiplied pixels 0xAARRGGBB, one work item per pixel: red and
// alpha stay, green comes from the pixel at (x + gx, y + gy) and blue from
// (x + bx, y + by), positions past the right or bottom edge mirrored back
// (N + i reads N - 1 - i); each colour is lowered to the alpha.
//
// The piece's own row y is image row first + y; the displaced pixels are read from
// whole, the entire source of width x height pixels.

int mirror(int v, int n)
{
    return v < n ? v : (2 * n - 1 - v) % n;
}

__kernel void cellophane(__global const uint *src, __global uint *dst, int width, int rows, int gx, int gy,
                         int bx, int by, __global const uint *whole, int first, int height)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int iy = first + y;
    const uint p = src[(size_t)y * width + x];
    const uint green = whole[(size_t)mirror(iy + gy, height) * width + mirror(x + gx, width)];
    const uint blue = whole[(size_t)mirror(iy + by, height) * width + mirror(x + bx, width)];
    const uint a = p >> 24;
    const uint r = min((p >> 16) & 255u, a);
    const uint g = min((green >> 8) & 255u, a);
    const uint b = min(blue & 255u, a);
    dst[(size_t)y * width + x] = (a << 24) | (r << 16) | (g << 8) | b;
}
