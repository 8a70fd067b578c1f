#pragma OPENCL FP_CONTRACT OFF
#pragma OPENCL EXTENSION cl_khr_fp64 : enable

// Colour edges of premultiplied pixels 0xAARRGGBB, one work item per pixel: for
// blue, green and red, weighted by alpha (c * a / 255), the Sobel sums over the
// 3 x 3 neighbourhood (border pixels repeated) give the magnitude
// sqrt(s1^2 + s2^2) in double precision, times f unless f is 0, truncated and
// limited to 0..255; the pixel is opaque with 255 minus each magnitude. Devices
// without double precision do not build this program, and the CPU draws the edges.
//
// A piece arrives with one row above and one below its own rows where the image
// has them: its own row y is row y + offset of the block of total rows, whose ends
// are the image's ends or lie beyond the neighbourhood.

int3 weighted(uint p)
{
    const uint a = p >> 24;
    return (int3)((int)((p & 255u) * a / 255u), (int)(((p >> 8) & 255u) * a / 255u),
                  (int)(((p >> 16) & 255u) * a / 255u));
}

uint edge(int s1, int s2, float f)
{
    double m = sqrt((double)(s1 * s1 + s2 * s2));
    if (f != 0.0f)
        m = m * (double)f;
    const int e = m >= 255.0 ? 255 : m > 0.0 ? (int)m : 0;
    return (uint)(255 - e);
}

__kernel void sobel(__global const uint *src, __global uint *dst, int width, int rows, float f, int offset,
                    int total)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int by = y + offset;
    __global const uint *top = src + (size_t)max(by - 1, 0) * width;
    __global const uint *mid = src + (size_t)by * width;
    __global const uint *bottom = src + (size_t)min(by + 1, total - 1) * width;
    const int l = max(x - 1, 0);
    const int r = min(x + 1, width - 1);
    const int3 t0 = weighted(top[l]), t1 = weighted(top[x]), t2 = weighted(top[r]);
    const int3 m0 = weighted(mid[l]), m2 = weighted(mid[r]);
    const int3 b0 = weighted(bottom[l]), b1 = weighted(bottom[x]), b2 = weighted(bottom[r]);
    const int3 s1 = (b0 + 2 * b1 + b2) - (t0 + 2 * t1 + t2);
    const int3 s2 = (t0 + 2 * m0 + b0) - (t2 + 2 * m2 + b2);
    const uint blue = edge(s1.x, s2.x, f);
    const uint green = edge(s1.y, s2.y, f);
    const uint red = edge(s1.z, s2.z, f);
    dst[(size_t)by * width + x] = 0xff000000u | (red << 16) | (green << 8) | blue;
}
