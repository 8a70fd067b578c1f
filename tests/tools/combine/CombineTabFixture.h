// The Combine tab on screen (offscreen platform) with photos, for the tests that
// drive its panel, bar and canvas.
#pragma once

#include "CombineItemFixture.h"

#include "CombineBottomFrame.h"
#include "CombineControlFrame.h"
#include "CombineWidget.h"
#include "HIconListView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace CombineFixture {

struct CombineTab
{
    CombineWidget tab;

    explicit CombineTab(const QSize &size = QSize(1200, 800))
    {
        tab.resize(size);
        tab.show();
        QTest::qWait(10);
    }

    template<typename T> T *control(const char *name) { return LvTest::child<T>(&tab, name); }
    CombineGraphicsItem *item() { return tab.graphicsItem(); }
    CombineListModel *model() { return tab.listModel(); }
    QItemSelectionModel *selection() { return tab.listView()->selectionModel(); }

    // Pictures named p0.png ... straight into the list, all selected.
    void addPictures(const QList<QImage> &images)
    {
        QList<QPair<QImage, QString>> named;
        for (const QImage &image : images)
            named << qMakePair(image, QStringLiteral("p%1.png").arg(model()->rowCount() + named.size()));
        model()->loadImages(named, -1, nullptr, nullptr);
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

    // Types text into an editable combo box as a user does, replacing its text.
    static void type(QComboBox *combo, const QString &text)
    {
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(combo->lineEdit(), text);
    }
};

} // namespace CombineFixture
