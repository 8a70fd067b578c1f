#include "EditorMaskControl.h"

namespace {
EditorMaskControl::Maker &maskControlMaker()
{
    static EditorMaskControl::Maker maker;
    return maker;
}
} // namespace

void EditorMaskControl::setMaker(Maker maker)
{
    maskControlMaker() = std::move(maker);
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
