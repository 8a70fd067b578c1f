#pragma OPENCL FP_CONTRACT OFF

// The "LutY" kernel: each premultiplied pixel 0xAARRGGBB to Y, U, V (single
// precision, in the order of the CPU path), Y through the 256-byte table, back to
// red, green and blue, each lowered to the alpha. Rewrites the pixels in place.

__kernel void luty(__global uint *src, int width, int rows, __global const uchar *table)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const size_t i = (size_t)y * width + x;
    const uint p = src[i];
    const int a = (int)(p >> 24);
    const int r = (int)((p >> 16) & 255);
    const int g = (int)((p >> 8) & 255);
    const int b = (int)(p & 255);
    const int Y = (int)(0.299f * (float)r + 0.587f * (float)g + 0.114f * (float)b);
    const int U = clamp((int)((float)(b - Y) * 0.565f + 128.0f), 0, 255);
    const int V = clamp((int)((float)(r - Y) * 0.713f + 128.0f), 0, 255);
    const float Yt = (float)table[clamp(Y, 0, 255)];
    const float u = (float)(U - 128);
    const float v = (float)(V - 128);
    const int r2 = min(clamp((int)(1.403f * v + Yt), 0, 255), a);
    const int g2 = min(clamp((int)(-0.344f * u + Yt - 0.714f * v), 0, 255), a);
    const int b2 = min(clamp((int)(1.77f * u + Yt), 0, 255), a);
    src[i] = ((uint)a << 24) | ((uint)r2 << 16) | ((uint)g2 << 8) | (uint)b2;
}
