// The Animated GIF tab on screen (offscreen platform) with frames, for the tests
// that drive its preview, strip and bar.
#pragma once

#include "AniGifFixture.h"

#include "AniGifBottomFrame.h"
#include "AniGifFrame.h"
#include "AniGifListModel.h"
#include "AniGifWidget.h"
#include "CoConfig.h"
#include "HIconListView.h"

#include <QItemSelectionModel>

namespace AniGifFixture {

struct AniGifTab
{
    AniGifWidget tab;

    explicit AniGifTab(const QSize &size = QSize(1000, 700))
    {
        CoConfig::setValue(QStringLiteral("Common/OpenPath"), QString());
        tab.resize(size);
        tab.show();
        QTest::qWait(10);
    }

    // The tab's window active, for the keys of its window.
    void activate()
    {
        QApplication::setActiveWindow(&tab);
        QVERIFY(QTest::qWaitForWindowActive(&tab));
    }

    AniGifFrame *preview() { return tab.preview(); }
    AniGifListModel *model() { return tab.listModel(); }
    AniGifBottomFrame *bar() { return tab.bottomFrame(); }
    HIconListView *strip() { return tab.listView(); }
    QItemSelectionModel *selection() { return strip()->selectionModel(); }

    // Frames of the given times (ms), each of its own colour, appended as pastes
    // (each made with its time, as a playing preview reads it on arrival).
    void addFrames(const QList<int> &times, const QSize &size = QSize(80, 60))
    {
        static const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
        for (int time : times) {
            const int row = model()->rowCount();
            model()->setDefaultTime(time);
            model()->loadImages({qMakePair(solid(size, colors[row % 6]), QStringLiteral("f%1.png").arg(row))}, -1,
                                nullptr, nullptr);
            model()->setData(model()->index(row, 0), time, AniGifListModel::TimeRole);
        }
    }

    void setEffect(int row, int effect)
    {
        model()->setData(model()->index(row, 0), effect, AniGifListModel::EffectRole);
    }

    void selectRows(const QList<int> &rows)
    {
        selection()->clear();
        for (int row : rows)
            selection()->select(model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QList<int> selectedRows()
    {
        QList<int> rows;
        for (const QModelIndex &index : selection()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QList<int> times()
    {
        QList<int> result;
        for (int row = 0; row < model()->rowCount(); ++row)
            result << model()->index(row, 0).data(AniGifListModel::TimeRole).toInt();
        return result;
    }
};

} // namespace AniGifFixture
