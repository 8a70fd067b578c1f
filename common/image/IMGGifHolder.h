#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

#include <gif_lib.h>

class QIODevice;

namespace IMG {

class CQuantizer;

namespace Gif {

// Owns an output file record; closing writes the trailer and frees it. The
// device form writes to a QIODevice; the other hands giflib the caller's
// context and write function.
class Encoder
{
public:
    explicit Encoder(QIODevice *device);
    Encoder(void *context, OutputFunc write);
    ~Encoder();
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;
    GifFileType *get() const { return mGif; }
    int error() const { return mGif ? mGif->Error : 0; }
    // Writes the trailer and frees the record; true when giflib reports success.
    // Without a record (none opened, or closed before) false.
    bool close();

private:
    GifFileType *mGif = nullptr;
};

// Owns an input file record read from a QIODevice, or through the caller's context
// and read function.
class Decoder
{
public:
    explicit Decoder(QIODevice *device);
    Decoder(void *context, InputFunc read);
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;
    GifFileType *get() const { return mGif; }

private:
    GifFileType *mGif = nullptr;
};

// Reads a frame's w x h indices (after its image descriptor) into their natural
// rows, also for interlaced frames; false when giflib fails on the data.
bool readFrame(GifFileType *src, GifByteType *pixels, int w, int h, bool interlaced);
// The same rows one at a time, each into the w bytes row(y) gives for it.
bool readRows(GifFileType *src, int w, int h, bool interlaced, const std::function<GifByteType *(int)> &row);

struct ColorMapDeleter
{
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, ColorMapDeleter>;

} // namespace Gif
} // namespace IMG
