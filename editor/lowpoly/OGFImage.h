#pragma once

#include <cstddef>

// The counted raster of numbers of the low-poly filter.
namespace OGF {

// The base of the counted objects: a plain count that counted references keep.
class Counted
{
public:
    virtual ~Counted() = default;
    int ref_count = 0;
};

// A counted reference: takes a count while it holds the object and destroys the
// object when it lets go of the last count. One thread at a time.
template<typename T> class SmartPointer
{
public:
    SmartPointer() = default;
    explicit SmartPointer(T *object) { reset(object); }
    SmartPointer(const SmartPointer &other) { reset(other.pointer); }
    SmartPointer &operator=(const SmartPointer &other)
    {
        reset(other.pointer);
        return *this;
    }
    ~SmartPointer() { reset(nullptr); }

    void reset(T *object)
    {
        if (object)
            ++object->ref_count;
        T *old = pointer;
        pointer = object;
        if (old && --old->ref_count == 0)
            delete old;
    }
    T *get() const { return pointer; }
    T *operator->() const { return pointer; }
    T &operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }

private:
    T *pointer = nullptr;
};

// The zero-filled byte buffer of an image, of bytes_per_pixel × width × height × depth
// bytes (a size not given is 1).
class ImageStore : public Counted
{
public:
    ImageStore(int bytes_per_pixel, int width);
    ImageStore(int bytes_per_pixel, int width, int height);
    ImageStore(int bytes_per_pixel, int width, int height, int depth);
    ~ImageStore() override;

    ImageStore(const ImageStore &) = delete;
    ImageStore &operator=(const ImageStore &) = delete;

    int bytes_per_pixel;
    int dimension;
    int width;
    int height;
    int depth;
    unsigned char *data = nullptr;

private:
    void allocate();
};

// A one-, two- or three-dimensional array of fixed-size pixels over a counted store:
// pixel (x, y, z) starts at data + x·step[0] + y·step[1] + z·step[2].
class Image : public Counted
{
public:
    enum ColorEncoding {
        GRAY = 0,
        INDEXED = 1,
        RGB = 2,
        BGR = 3,
        RGBA = 4,
        INT16 = 5,
        INT32 = 6,
        FLOAT32 = 7,
        FLOAT64 = 8,
        RGB_FLOAT32 = 9,
        RGBA_FLOAT32 = 10,
        YUV = 11,
    };

    Image(ColorEncoding encoding, int width, int height);
    Image(ColorEncoding encoding, int width, int height, int depth);
    ~Image() override;

    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    // A new zero-filled store of the sizes; the old store is let go.
    virtual void initialize(ColorEncoding encoding, int width);
    virtual void initialize(ColorEncoding encoding, int width, int height);
    virtual void initialize(ColorEncoding encoding, int width, int height, int depth);
    virtual void acquire() {}

    // 1, 1, 3, 3, 4, 2, 4, 4, 8, 12, 16 and 3 for the encodings 0 to 11; 0 otherwise.
    static int bytes_per_pixel_from_color_encoding(ColorEncoding encoding);

    ColorEncoding color_encoding = GRAY;
    SmartPointer<ImageStore> store;
    int step[3] = {0, 0, 0};
    unsigned char *data = nullptr;
    int dimension = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int bytes_per_pixel = 0;

private:
    void _initialize(ColorEncoding encoding, int sizes, int width, int height, int depth);
};

} // namespace OGF
