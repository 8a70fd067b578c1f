/*
 * Allocates zero-filled pixel buffers and describes their layout to the images that use them.
 * Every image constructor and initialize overload ends in _initialize, which makes a new counted
 * store, sets the sizes and steps, and then swaps the store in. The image's data pointer is a
 * plain copy of the store's, so it must change together with the store.
 */
#include "OGFImage.h"

#include <cstring>
#include <new>

namespace OGF {

ImageStore::ImageStore(int bpp, int w)
    : bytes_per_pixel(bpp)
    , dimension(1)
    , width(w)
    , height(1)
    , depth(1)
{
    allocate();
}

ImageStore::ImageStore(int bpp, int w, int h)
    : bytes_per_pixel(bpp)
    , dimension(2)
    , width(w)
    , height(h)
    , depth(1)
{
    allocate();
}

ImageStore::ImageStore(int bpp, int w, int h, int d)
    : bytes_per_pixel(bpp)
    , dimension(3)
    , width(w)
    , height(h)
    , depth(d)
{
    allocate();
}

ImageStore::~ImageStore()
{
    delete[] data;
}

void ImageStore::allocate()
{
    // The byte count is formed in 32-bit arithmetic; a product outside it (or a
    // negative size) is an allocation failure, not a wrapped buffer.
    const long long bytes = (long long)bytes_per_pixel * width * height * depth;
    // Pixels of 16 bytes at 16384 × 8192 need 2147483648 bytes, one more than the limit, and
    // throw.
    if (bytes < 0 || bytes > 0x7fffffffLL)
        throw std::bad_alloc();
    data = new unsigned char[size_t(bytes)];
    if (bytes > 0)
        std::memset(data, 0, size_t(bytes));
}

int Image::bytes_per_pixel_from_color_encoding(ColorEncoding encoding)
{
    // Indexed by the enum's value, so the order must follow ColorEncoding, and a new encoding also
    // needs the bound below raised.
    static const int table[] = {1, 1, 3, 3, 4, 2, 4, 4, 8, 12, 16, 3};
    const int e = int(encoding);
    return e >= 0 && e < 12 ? table[e] : 0;
}

Image::Image(ColorEncoding encoding, int w, int h)
{
    Image::_initialize(encoding, 2, w, h, 1);
}

Image::Image(ColorEncoding encoding, int w, int h, int d)
{
    Image::_initialize(encoding, 3, w, h, d);
}

Image::~Image() = default;

void Image::initialize(ColorEncoding encoding, int w)
{
    _initialize(encoding, 1, w, 1, 1);
}

void Image::initialize(ColorEncoding encoding, int w, int h)
{
    _initialize(encoding, 2, w, h, 1);
}

void Image::initialize(ColorEncoding encoding, int w, int h, int d)
{
    _initialize(encoding, 3, w, h, d);
}

void Image::_initialize(ColorEncoding encoding, int sizes, int w, int h, int d)
{
    // The new store first: a failed allocation leaves the image as it was.
    const int bpp = bytes_per_pixel_from_color_encoding(encoding);
    ImageStore *fresh = sizes == 1   ? new ImageStore(bpp, w)
                        : sizes == 2 ? new ImageStore(bpp, w, h)
                                     : new ImageStore(bpp, w, h, d);
    color_encoding = encoding;
    bytes_per_pixel = bpp;
    width = w;
    height = h;
    depth = d;
    // A depth of 1 does not count as a third dimension, nor a height of 1 as a second, whichever
    // overload was called. The store keeps the dimension of its own constructor.
    if (sizes == 1)
        dimension = 1;
    else if (sizes == 3 && d != 1)
        dimension = 3;
    else
        dimension = h == 1 ? 1 : 2;
    // A FLOAT32 image of 10 × 4 gets the steps 4, 40 and 0.
    step[0] = bpp;
    step[1] = sizes >= 2 ? w * bpp : 0;
    step[2] = sizes == 3 ? w * h * bpp : 0;
    // Raises the new store's count from 0 to 1 and drops the old store, which lives on if another
    // reference holds it.
    store.reset(fresh);
    data = fresh->data;
}

} // namespace OGF
