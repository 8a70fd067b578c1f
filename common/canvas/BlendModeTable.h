#pragma once

#include <QPainter>

// The blend modes and the painter composition modes in the order of their mode
// choosers, with separators, as (display key, stored id, mode). The display key
// is a translation key, except for xor, whose text is "Xor" itself; a row without
// key is a separator. Blend modes are the numbers of ColorUtil::BlendMode (the
// enumeration lives above this library); the "xor" composition is the raster
// operation SourceXorDestination, which is what a user means by xor.
namespace BlendModeTable {

struct BlendRow
{
    const char *key;
    const char *id;
    int mode;
};

struct CompositionRow
{
    const char *key;
    const char *id;
    QPainter::CompositionMode mode;
};

const BlendRow *blendRows();
int blendRowCount();
const CompositionRow *compositionRows();
int compositionRowCount();

} // namespace BlendModeTable
