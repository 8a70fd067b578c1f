// The Collage tab shown with the four-square template, for the tests that drive
// its side panel and bar.
#pragma once

#include "CollageTabFixture.h"

#include "CollageControlFrame.h"
#include "CollageWidget.h"
#include "GraphicsView.h"

namespace CollageTabFixture {

struct ShownCollageTab
{
    CollageWidget tab;
    std::unique_ptr<CollageTemplate> four = fourSquares();

    explicit ShownCollageTab(const QSize &size = QSize(1200, 800))
    {
        tab.resize(size);
        tab.show();
        tab.created();
        item()->setTemplate(four.get(), false);
        // The view is in fast mode until a resize has settled.
        LvTest::waitFor([this] { return !tab.graphicsView()->isFastMode(); }, GraphicsView::kResizeSettleMs * 4);
    }

    CollageGraphicsItem *item() { return tab.graphicsItem(); }
    CollageControlFrame *panel() { return tab.controlFrame(); }
    template<typename T> T *control(const char *name) { return LvTest::child<T>(&tab, name); }
};

} // namespace CollageTabFixture
