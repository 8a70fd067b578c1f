#pragma once

#include "CoImageLoader.h"

// The texture list's pictures: the top-left part of the texture file at its own
// pixel scale, cut to the cell (or, for the aspect-keeping modes, to the texture's
// shape fitted into the cell), so that a cell shows the texture's grain rather than
// a reduced picture. What lies beyond the file's picture stays transparent. Runs on
// the loader's thread and touches nothing but its arguments.
class TextureImageLoaderDelegate : public CoImageLoaderDelegate
{
public:
    QImage process(const QString &path, const QSize &size, int aspectMode) override;
};
