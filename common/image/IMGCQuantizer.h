#pragma once

#include <QtGlobal>

class QImage;
struct GifColorType;

namespace IMG {

// Octree colour quantiser for GIF output: colours are fed in, branches are merged
// whenever the tree holds more leaves than allowed, and the leaves become the
// palette. Pixels with alpha below 128 are not counted. One instance per image or
// per worker; not shared between threads.
class CQuantizer
{
public:
    struct _NODE
    {
        bool isLeaf;
        quint32 pixelCount;
        // 64-bit sums: a leaf may collect more pixels of value 255 than 32 bits hold.
        quint64 redSum;
        quint64 greenSum;
        quint64 blueSum;
        // Sum of the alpha values passed in; once the palette is built, the leaf's
        // palette index.
        quint64 alphaSum;
        _NODE *children[8];
        _NODE *next;
    };

    // colorBits is clamped to 8; the tree keeps at least 16 leaves.
    CQuantizer(unsigned maxColors, unsigned colorBits);
    virtual ~CQuantizer();
    CQuantizer(const CQuantizer &) = delete;
    CQuantizer &operator=(const CQuantizer &) = delete;

    // Back to empty; the limits stay.
    void reset();

    // Feeds every pixel (other formats than 32-bit ARGB are converted first),
    // reducing after each one. Always true.
    bool ProcessImage(const QImage &image);
    // Feeds count ARGB words and reduces once afterwards.
    void ProcessLine(const unsigned *argb, int count);

    unsigned GetColorCount() const;
    // Writes the palette, GetColorCount() entries from 0 in depth-first leaf order
    // (fewer when the quantiser was made for fewer than 16 colours: then runs of
    // leaves are averaged down to maxColors entries). Entries past them are not
    // touched. Afterwards GetPaletteIndex answers.
    void SetColorTable(GifColorType *palette);
    // The palette index of a colour, -1 when its path ends before a leaf.
    int GetPaletteIndex(unsigned char red, unsigned char green, unsigned char blue, unsigned level = 0,
                        _NODE *node = nullptr) const;

private:
    void AddColor(_NODE **node, unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha,
                  unsigned level);
    bool ReduceTree(); // false when nothing is left to merge
    _NODE *CreateNode(unsigned level);
    void GetPaletteColors(_NODE *node, GifColorType *palette, unsigned *index, _NODE **leaves);
    void DeleteTree(_NODE **node);
    void _add(quint32 argb);

    _NODE *tree = nullptr;
    quint32 leafCount = 0;
    _NODE *reducibleNodes[9];
    quint32 maxLeaves;
    quint32 maxColors;
    quint32 colorBits;
};

} // namespace IMG
