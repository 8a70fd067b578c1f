#pragma OPENCL FP_CONTRACT OFF

// One pass of the smart blur along the rows of premultiplied pixels 0xAARRGGBB, one
// work item per pixel, written transposed (the result of row y, pixel x goes to
// row x, pixel y of a buffer of rows-long rows), so that the second pass runs the
// same program on the first pass's columns.
//
// Each channel becomes the mean of the neighbours x + k (k = -reach..reach, ends
// repeated) whose value differs from the centre's by at most threshold, weighted
// by taps[reach + k]; zero taps are skipped and a zero weight total keeps the
// value. Sums run in single precision in the order of k. The mean is rounded half
// up, limited to 0..255, and each colour to the alpha.

uint roundToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    v = min(v, 255.0f);
    const uint i = (uint)v;
    return (v - (float)i) >= 0.5f ? i + 1 : i;
}

__kernel void blurxy(__global const uint *src, __global uint *dst, __global const float *taps,
                     int width, int rows, int reach, int threshold)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    __global const uint *line = src + (size_t)y * width;
    const float4 p = convert_float4(as_uchar4(line[x]));
    const float4 thr = (float4)((float)threshold);
    float4 sum = (float4)(0.0f);
    float4 total = (float4)(0.0f);
    for (int k = -reach; k <= reach; ++k) {
        const float w = taps[reach + k];
        if (w == 0.0f)
            continue;
        const float4 q = convert_float4(as_uchar4(line[clamp(x + k, 0, width - 1)]));
        const int4 ok = fabs(p - q) <= thr;
        const float4 wq = q * w;
        sum = sum + select((float4)(0.0f), wq, ok);
        total = total + select((float4)(0.0f), (float4)(w), ok);
    }
    const int4 some = total != (float4)(0.0f);
    const float4 v = select(p, sum / total, some);
    const uint b = roundToByte(v.x);
    const uint g = roundToByte(v.y);
    const uint r = roundToByte(v.z);
    const uint a = roundToByte(v.w);
    dst[(size_t)x * rows + y] = (a << 24) | (min(r, a) << 16) | (min(g, a) << 8) | min(b, a);
}
