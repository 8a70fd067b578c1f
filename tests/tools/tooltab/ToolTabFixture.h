// The tool tabs a test feeds files to as their open buttons feed them, one at a
// time: made, shown, given files, asked how many photos they hold and, for the tabs
// of a picture strip, what a row shows.
#pragma once

#include "LvTest.h"

#include "../collage/CollageTabFixture.h"

#include "AniGifListModel.h"
#include "AniGifWidget.h"
#include "CollageGraphicsItem.h"
#include "CollageWidget.h"
#include "CombineListModel.h"
#include "CombineWidget.h"
#include "CutoutImageItem.h"
#include "CutoutWidget.h"
#include "PrintListModel.h"
#include "PrintWidget.h"

#include <QMimeData>
#include <QUrl>

#include <functional>
#include <memory>

namespace ToolTabFixture {

// One tab under test ("combine", "anigif", "print", "collage" or "cutout").
struct Tab
{
    std::unique_ptr<QWidget> widget;
    std::function<void(const QStringList &)> add;
    std::function<int()> photos;
    std::unique_ptr<CollageTemplate> layout;
    // The strip's model and the picture a row shows (the tabs of a picture strip).
    HIconListModel *model = nullptr;
    std::function<QImage(int)> frame;
};

// A tab of a picture strip, its rows' pictures read through role.
template<typename TabWidget> void stripTab(Tab &t, int role)
{
    auto *tab = new TabWidget;
    t.add = [tab](const QStringList &files) { tab->loadFiles(files); };
    t.photos = [tab] { return tab->listModel()->rowCount(); };
    t.model = tab->listModel();
    t.frame = [tab, role](int row) { return tab->listModel()->index(row, 0).data(role).template value<QImage>(); };
    t.widget.reset(tab);
}

inline Tab makeTab(const QString &kind)
{
    Tab t;
    if (kind == QLatin1String("combine")) {
        stripTab<CombineWidget>(t, CombineListModel::CurrentImageRole);
    } else if (kind == QLatin1String("anigif")) {
        stripTab<AniGifWidget>(t, AniGifListModel::CurrentImageRole);
    } else if (kind == QLatin1String("print")) {
        stripTab<PrintWidget>(t, PrintListModel::CurrentImageRole);
    } else if (kind == QLatin1String("collage")) {
        auto *tab = new CollageWidget;
        t.layout = CollageTabFixture::fourSquares();
        tab->graphicsItem()->setTemplate(t.layout.get(), false);
        t.add = [tab](const QStringList &files) { tab->loadFiles(files); };
        t.photos = [tab] {
            int n = 0;
            for (int i = 0; i < tab->graphicsItem()->regionCount(); ++i)
                n += tab->graphicsItem()->regionImage(i).isNull() ? 0 : 1;
            return n;
        };
        t.widget.reset(tab);
    } else {
        // The cut-out tab takes one photo, dropped.
        auto *tab = new CutoutWidget;
        t.add = [tab](const QStringList &files) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(files.first())});
            tab->processMimeData(data);
        };
        t.photos = [tab] { return tab->imageItem()->image().isNull() ? 0 : 1; };
        t.widget.reset(tab);
    }
    t.widget->resize(1100, 760);
    t.widget->show();
    QTest::qWait(10);
    return t;
}

} // namespace ToolTabFixture
