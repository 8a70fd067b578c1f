#pragma OPENCL FP_CONTRACT OFF

// The motion blur of premultiplied pixels 0xAARRGGBB, one work item per pixel,
// with the single-precision arithmetic of the CPU path: count samples from the
// pixel on, (stepX, stepY) apart, positions mirrored into the image (|v| below
// the size, else 2 size - |v| - 1, truncated, and held at the far edge), each
// weighted by its alpha and the first by F; colours are the weighted means, the
// alpha the mean over F + count - 1 samples, each rounded half up.
//
// A piece arrives with the rows its trails reach above and below its own rows
// (where the image has them): its own row y is row y + offset of the block, which
// starts at image row first; the image has height rows.

int trailIndex(float v, int size)
{
    const float a = fabs(v);
    const float m = a < (float)size ? a : (float)(2 * size) - a - 1.0f;
    return m > 0.0f ? min((int)m, size - 1) : 0;
}

__kernel void motionblur(__global const uint *src, __global uint *dst, int width, int rows, int offset, int total,
                         int count, float stepX, float stepY, int first, int height, float F)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int by = y + offset;
    float px = (float)x;
    float py = (float)(first + by);
    float sA = 0.0f, sR = 0.0f, sG = 0.0f, sB = 0.0f;
    for (int k = 0; k < count; ++k) {
        const int row = clamp(trailIndex(py, height) - first, 0, total - 1);
        const uint p = src[(size_t)row * width + trailIndex(px, width)];
        float w = (float)(p >> 24);
        if (k == 0)
            w = w * F;
        sA += w;
        sR += (float)((p >> 16) & 255u) * w;
        sG += (float)((p >> 8) & 255u) * w;
        sB += (float)(p & 255u) * w;
        px += stepX;
        py += stepY;
    }
    uint out = 0;
    if (sA != 0.0f) {
        const float samples = F + (float)(count - 1);
        const uint a = (uint)(int)(sA / samples + 0.5f);
        const uint r = min((uint)(int)(sR / sA + 0.5f), a);
        const uint g = min((uint)(int)(sG / sA + 0.5f), a);
        const uint b = min((uint)(int)(sB / sA + 0.5f), a);
        out = (a << 24) | (r << 16) | (g << 8) | b;
    }
    dst[(size_t)by * width + x] = out;
}
