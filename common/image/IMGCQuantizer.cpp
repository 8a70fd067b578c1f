/*
 * Builds a colour palette with an octree: each level splits on one bit of red, green and blue, and
 * leaves sum the pixels that reach them. Adding pixels grows the tree, and once it has more leaves
 * than allowed, the deepest inner nodes are folded into leaves. SetColorTable then numbers the
 * leaves and writes their mean colours, and GetPaletteIndex walks the same tree to find a colour's
 * number. Call it after the last pixels, because the numbers live in the leaves' alphaSum; reset
 * starts over for another picture.
 */
#include "IMGCQuantizer.h"

#include <QImage>

#include <cstring>
#include <vector>

#include <gif_lib.h>

namespace IMG {

namespace {
constexpr unsigned kMinLeaves = 16;

// Level 0 tests the top bit of each channel. For red 200, green 100, blue 50 it gives 4 at level 0
// (only red has bit 128) and 6 at level 1 (red and green have bit 64).
inline int childIndex(unsigned char red, unsigned char green, unsigned char blue, unsigned level)
{
    const unsigned mask = 0x80u >> level;
    return ((red & mask) ? 4 : 0) | ((green & mask) ? 2 : 0) | ((blue & mask) ? 1 : 0);
}

inline unsigned char average(quint64 sum, quint32 count)
{
    return count ? static_cast<unsigned char>(sum / count) : 0;
}
} // namespace

// With maxColors 4 the tree may still keep 16 leaves, which SetColorTable averages down to 4
// entries. Channels have 8 bits, so colorBits stops there.
CQuantizer::CQuantizer(unsigned maxColors, unsigned colorBits)
    : maxLeaves(qMax(maxColors, kMinLeaves))
    , maxColors(maxColors)
    , colorBits(qMin(colorBits, 8u))
{
    std::memset(reducibleNodes, 0, sizeof(reducibleNodes));
}

CQuantizer::~CQuantizer()
{
    DeleteTree(&tree);
}

void CQuantizer::reset()
{
    DeleteTree(&tree);
    leafCount = 0;
    // The lists point into the deleted tree without owning its nodes, so they must be emptied with
    // it.
    std::memset(reducibleNodes, 0, sizeof(reducibleNodes));
}

void CQuantizer::_add(quint32 argb)
{
    // Only pixels of alpha 128 or more count; colours are taken as stored.
    if (argb & 0x80000000u)
        AddColor(&tree, static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                 static_cast<unsigned char>(argb), 0, 0);
}

bool CQuantizer::ProcessImage(const QImage &image)
{
    QImage argb = image;
    // These three formats store a pixel as one 32-bit word with alpha on top, which _add expects,
    // so they are read without conversion.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_RGB32)
        argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width();
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            _add(line[x]);
            // One merge may not be enough: folding a node with a single child leaves the count as
            // it was.
            while (leafCount > maxLeaves && ReduceTree()) {
            }
        }
    }
    return true;
}

void CQuantizer::ProcessLine(const unsigned *argb, int count)
{
    for (int i = 0; i < count; ++i)
        _add(argb[i]);
    // Reducing waits for the end of the line, so the tree can pass maxLeaves meanwhile, and the
    // merges can differ from those ProcessImage makes for the same pixels.
    while (leafCount > maxLeaves && ReduceTree()) {
    }
}

unsigned CQuantizer::GetColorCount() const
{
    return leafCount;
}

void CQuantizer::SetColorTable(GifColorType *palette)
{
    if (!tree)
        return;
    unsigned index = 0;
    if (maxColors >= kMinLeaves || leafCount <= maxColors) {
        GetPaletteColors(tree, palette, &index, nullptr);
        return;
    }
    // Fewer entries than leaves: consecutive runs of leaves are averaged, each
    // leaf weighted by its pixels, and the leaves answer with their run's index.
    std::vector<_NODE *> leaves(leafCount);
    GetPaletteColors(tree, nullptr, &index, leaves.data());
    const quint32 n = qMax(maxColors, 1u);
    for (quint32 i = 0; i < n; ++i) {
        // Ten leaves into 4 entries give the runs 0-1, 2-4, 5-6 and 7-9. Leaves come in tree
        // order, so neighbours tend to be similar colours.
        const quint32 from = quint32(quint64(leafCount) * i / n);
        const quint32 to = quint32(quint64(leafCount) * (i + 1) / n);
        quint64 red = 0, green = 0, blue = 0, pixels = 0;
        for (quint32 j = from; j < to; ++j) {
            red += leaves[j]->redSum;
            green += leaves[j]->greenSum;
            blue += leaves[j]->blueSum;
            pixels += leaves[j]->pixelCount;
            leaves[j]->alphaSum = i;
        }
        if (pixels) {
            palette[i].Red = static_cast<GifByteType>(red / pixels);
            palette[i].Green = static_cast<GifByteType>(green / pixels);
            palette[i].Blue = static_cast<GifByteType>(blue / pixels);
        }
    }
}

// Gives -1 for an empty tree or a branch no counted pixel created. When a node is passed, level
// must be its depth.
int CQuantizer::GetPaletteIndex(unsigned char red, unsigned char green, unsigned char blue, unsigned level,
                                _NODE *node) const
{
    if (!node)
        node = tree;
    while (node) {
        if (node->isLeaf)
            return static_cast<int>(node->alphaSum);
        if (level > 7)
            return -1;
        node = node->children[childIndex(red, green, blue, level)];
        ++level;
    }
    return -1;
}

void CQuantizer::AddColor(_NODE **node, unsigned char red, unsigned char green, unsigned char blue,
                          unsigned char alpha, unsigned level)
{
    for (;;) {
        if (!*node)
            *node = CreateNode(level);
        _NODE *n = *node;
        // A leaf may sit above colorBits after a merge; later colours of its branch then add to it
        // instead of growing new children.
        if (n->isLeaf) {
            ++n->pixelCount;
            n->redSum += red;
            n->greenSum += green;
            n->blueSum += blue;
            n->alphaSum += alpha;
            return;
        }
        node = &n->children[childIndex(red, green, blue, level)];
        ++level;
    }
}

CQuantizer::_NODE *CQuantizer::CreateNode(unsigned level)
{
    _NODE *node = new _NODE();
    node->isLeaf = level == colorBits;
    if (node->isLeaf) {
        ++leafCount;
    } else {
        // Inner nodes are listed by level so that ReduceTree finds one without searching the tree.
        node->next = reducibleNodes[level];
        reducibleNodes[level] = node;
    }
    return node;
}

bool CQuantizer::ReduceTree()
{
    // The deepest level with an inner node; the root's level when none is left below.
    int level = int(colorBits) - 1;
    while (level > 0 && !reducibleNodes[level])
        --level;
    // Nothing left to merge cannot happen while the tree has more than 16 leaves.
    if (level < 0 || !reducibleNodes[level])
        return false;
    // No inner node exists below this level, so the children are all leaves and deleting them
    // loses no subtree. The node leaves the list because it becomes a leaf itself.
    _NODE *node = reducibleNodes[level];
    reducibleNodes[level] = node->next;

    quint32 merged = 0;
    for (_NODE *&child : node->children) {
        if (!child)
            continue;
        node->pixelCount += child->pixelCount;
        node->redSum += child->redSum;
        node->greenSum += child->greenSum;
        node->blueSum += child->blueSum;
        node->alphaSum += child->alphaSum;
        delete child;
        child = nullptr;
        ++merged;
    }
    node->isLeaf = true;
    // Folding 3 children of a 17-leaf tree gives 17 + 1 - 3 = 15.
    leafCount = leafCount + 1 - merged;
    return true;
}

void CQuantizer::GetPaletteColors(_NODE *node, GifColorType *palette, unsigned *index, _NODE **leaves)
{
    if (node->isLeaf) {
        if (palette) {
            palette[*index].Red = average(node->redSum, node->pixelCount);
            palette[*index].Green = average(node->greenSum, node->pixelCount);
            palette[*index].Blue = average(node->blueSum, node->pixelCount);
        }
        if (leaves)
            leaves[*index] = node;
        // From here on alphaSum holds the palette index; until then it is 0, as _add passes alpha
        // 0.
        node->alphaSum = *index;
        ++*index;
        return;
    }
    for (_NODE *child : node->children) {
        if (child)
            GetPaletteColors(child, palette, index, leaves);
    }
}

void CQuantizer::DeleteTree(_NODE **node)
{
    if (!*node)
        return;
    for (_NODE *&child : (*node)->children)
        DeleteTree(&child);
    delete *node;
    *node = nullptr;
}

} // namespace IMG
