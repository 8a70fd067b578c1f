/*
 * Holds the one process-wide maker that create calls; without one, create answers null.
 */
#include "EditorMaskControl.h"

#include <utility>

namespace {
EditorMaskControl::Maker &maskControlMaker()
{
    // Built on first use, so registering from another file's static initialiser works.
    static EditorMaskControl::Maker maker;
    return maker;
}
} // namespace

EditorMaskControl::Maker EditorMaskControl::setMaker(Maker maker)
{
    return std::exchange(maskControlMaker(), std::move(maker));
}

bool EditorMaskControl::hasMaker()
{
    return bool(maskControlMaker());
}

EditorMaskControl *EditorMaskControl::create(EditorArea *area, QWidget *parent)
{
    const Maker &maker = maskControlMaker();
    return maker ? maker(area, parent) : nullptr;
}
