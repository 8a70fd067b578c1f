// The batch editor tab driven as a user does: photos added and removed in the
// strip, turning several at once, holding compare, and how the preview keeps or
// resets the zoom when a result arrives.
#include "BatchEditorFixture.h"

#include "BatchBottomFrame.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "BatchControlFrame.h"
#include "CoIconButton.h"
#include "CompareButtonHelper.h"
#include "EditorImageItem.h"
#include "GraphicsView.h"
#include "HIconListModel.h"
#include "HIconListView.h"
#include "TestModal.h"
#include "TnListModel.h"
#include "ZoomNavigation.h"
#include "ZoomSlider.h"

#include <QFileDialog>
#include <QLabel>
#include <QTextDocument>
#include <QScrollBar>
#include <QSpinBox>

using namespace BatchEditorFixture;

// Each slot builds its own BatchWidget and drives it through its list view, bottom frame and
// control frame, then reads the state back from those parts and from the preview. Decoding and
// processing end some time after the call that starts them, so results are read only after
// loadAndWait, waitIdle or waitFor has returned. initTestCase runs before the other slots and
// prepares what they share: the photo folder, the resource bundle and the language texts.
class TstBatchWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // Shared by the slots, so each one writes its photos under names that no other slot uses.
    QString mDir;

    // The selection model promises no row order, so the rows are sorted before they are compared
    // with a literal list: a selection reported as 2, 0, 1 comes back as 0, 1, 2.
    static QList<int> selectedRows(BatchWidget &tab)
    {
        QList<int> rows;
        for (const QModelIndex &index : tab.listView()->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

private Q_SLOTS:
    // The bundle is loaded first because the language path is then resolved through CoResource.
    // The texts must be in place before a tab is built, as one slot compares the hint with a
    // literal English sentence.
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTemp);
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
        CoLanguage::load();
    }

    // The empty tab's hint is a whole sentence whose link opens photos.
    void emptyTabHintOpensPhotos()
    {
        BatchWidget tab;
        tab.resize(1000, 700);
        tab.show();
        QLabel *hint = tab.graphicsView()->dropHintLabel();
        QVERIFY(hint && hint->isVisible());
        // Going through a text document strips the link markup, so the sentence is compared as the
        // user reads it.
        QTextDocument document;
        document.setHtml(hint->text());
        const QString sentence = document.toPlainText().trimmed();
        QCOMPARE(sentence, QStringLiteral("Drop photos here, or open some."));
        QVERIFY(hint->text().contains(QStringLiteral("href=\"lvq://open\"")));
        QVERIFY(hint->width() <= tab.graphicsView()->viewport()->width());

        QSignalSpy opens(tab.bottomFrame()->openPhotosAction(), &QAction::triggered);
        bool asked = false;
        // The handler has to be set up before the link is activated: the file dialog is modal, and
        // the rejection here is what lets the emit below return.
        whenModal<QFileDialog>([&asked](QFileDialog *dialog) {
            asked = true;
            dialog->reject();
        });
        Q_EMIT hint->linkActivated(QStringLiteral("lvq://open"));
        QCOMPARE(opens.count(), 1);
        QVERIFY(asked);
        QCOMPARE(tab.listModel()->rowCount(), 0);
    }

    // The empty state is checked before the load as well, so that the checks after the Delete key
    // show a return to it and not a state that never changed.
    void removingTheLastPhoto()
    {
        BatchWidget tab;
        tab.resize(1000, 700);
        tab.show();
        QVERIFY(tab.graphicsView()->dropHintLabel()->isVisible());
        QVERIFY(!tab.controlFrame()->isEnabled());
        QVERIFY(loadAndWait(&tab, {writePhoto(mDir, "last.png", QSize(90, 60))}));
        QVERIFY(!tab.previewImage().isNull());
        QVERIFY(tab.controlFrame()->isEnabled());
        QVERIFY(!tab.graphicsView()->dropHintLabel()->isVisible());

        tab.listView()->setFocus();
        QTest::keyClick(tab.listView(), Qt::Key_Delete);
        QCOMPARE(tab.listModel()->rowCount(), 0);
        QVERIFY(tab.previewImage().isNull());
        QVERIFY(tab.imageItem()->qImage().isNull());
        QVERIFY(tab.graphicsView()->dropHintLabel()->isVisible());
        QVERIFY(!tab.controlFrame()->isEnabled());
        QVERIFY(!tab.bottomFrame()->zoomSlider()->isEnabled());
        QVERIFY(!LvTest::child<CoIconButton>(tab.bottomFrame(), "rotateLeftButton")->isEnabled());
        QVERIFY(!LvTest::child<CoIconButton>(tab.bottomFrame(), "compareButton")->isEnabled());
        // isHidden looks at the widget's own flag, whereas isVisible also needs every parent to be
        // shown.
        QVERIFY(tab.bottomFrame()->sizeLabel()->isHidden());
        QVERIFY(tab.navigation()->isHidden());
    }

    // Loading files that are already listed must change neither the row count, nor the selection,
    // nor the current row.
    void listedFilesAddNoRow()
    {
        BatchWidget tab;
        const QStringList files{writePhoto(mDir, "a.png", QSize(20, 20)), writePhoto(mDir, "b.png", QSize(20, 20)),
                                writePhoto(mDir, "c.png", QSize(20, 20))};
        QVERIFY(loadAndWait(&tab, files));
        QCOMPARE(selectedRows(tab), (QList<int>{0, 1, 2}));
        // Row 2 alone replaces the selection of all three rows. The next load names rows 0 and 1,
        // so any move of the selection towards them would show.
        tab.listView()->selectionModel()->setCurrentIndex(tab.listModel()->index(2, 0),
                                                          QItemSelectionModel::ClearAndSelect);
        QVERIFY(waitIdle(&tab));
        tab.loadFiles({files[0], files[1]});
        QCOMPARE(tab.listModel()->rowCount(), 3);
        QCOMPARE(selectedRows(tab), (QList<int>{2}));
        QCOMPARE(tab.listView()->currentIndex().row(), 2);
    }

    // Three selected rows all turn; the current photo is decoded again.
    void turningSelectedRows()
    {
        BatchWidget tab;
        const QStringList files{writePhoto(mDir, "t1.png", QSize(40, 20)), writePhoto(mDir, "t2.png", QSize(40, 20)),
                                writePhoto(mDir, "t3.png", QSize(40, 20)), writePhoto(mDir, "t4.png", QSize(40, 20))};
        QVERIFY(loadAndWait(&tab, files.mid(0, 3)));
        tab.loadFiles({files[3]});
        QVERIFY(waitIdle(&tab));
        QItemSelectionModel *selection = tab.listView()->selectionModel();
        selection->select(QItemSelection(tab.listModel()->index(0, 0), tab.listModel()->index(2, 0)),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // NoUpdate makes row 0 current without touching the three selected rows.
        selection->setCurrentIndex(tab.listModel()->index(0, 0), QItemSelectionModel::NoUpdate);
        QVERIFY(waitIdle(&tab));
        QCOMPARE(tab.processing()->sourcePath(), files[0]);

        // Counting starts once the tab is idle, so the loads caused by the setup above are left
        // out.
        int loads = 0;
        connect(tab.processing(), &BatchWidgetPrivate::imageLoaded, &tab, [&loads] { ++loads; });
        LvTest::child<CoIconButton>(tab.bottomFrame(), "rotateRightButton")->click();
        // Exactly one load is accepted. If a second one arrived before the tab became idle, the
        // count would be 2 and the wait would fail.
        QVERIFY(LvTest::waitFor([&] { return loads == 1 && isIdle(&tab); }));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(tab.listModel()->index(row, 0).data(HIconListModel::StripUserDataRole).toInt(), 90);
        // The row outside the selection keeps its angle of 0.
        QCOMPARE(tab.listModel()->index(3, 0).data(HIconListModel::StripUserDataRole).toInt(), 0);
        QCOMPARE(tab.processing()->sourcePath(), files[0]);
        // A quarter turn swaps the sides, so 40 x 20 becomes 20 x 40.
        QCOMPARE(tab.previewImage().size(), QSize(20, 40));
    }

    // Holding compare shows the photo after the geometry steps, undecorated, with
    // "before" centred at the top of the view.
    void holdingCompare()
    {
        BatchWidget tab;
        tab.resize(1000, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        tab.controlFrame()->setRefreshInterval(0);
        QVERIFY(loadAndWait(&tab, {writePhoto(mDir, "compare.png", QSize(100, 80))}));
        // Taking 20 pixels off the left of a 100 pixel wide photo leaves 80. The wait checks this
        // width too, because idleness alone would not show that the margin has been applied.
        LvTest::child<QSpinBox>(tab.controlFrame(), "marginLeft")->setValue(20);
        QVERIFY(LvTest::waitFor([&] { return isIdle(&tab) && tab.previewImage().width() == 80; }));
        // A later stage's result, which compare must not show.
        QImage processed = tab.previewImage();
        // White pixels make this image differ from the geometry result, otherwise both pixel
        // comparisons below could pass with the same picture. The fill detaches the copy, so the
        // tab sees the change only through setImage.
        processed.fill(Qt::white);
        tab.setImage(processed);

        auto *compare = LvTest::child<CoIconButton>(tab.bottomFrame(), "compareButton");
        // Press and release are sent separately so that the checks between them see the button
        // held down.
        QTest::mousePress(compare, Qt::LeftButton);
        QVERIFY(samePixels(tab.imageItem()->qImage(), tab.processing()->geometryImage()));
        QVERIFY(!tab.imageItem()->decorationEnabled());
        QLabel *before = tab.beforeLabel();
        QVERIFY(before->isVisible());
        QCOMPARE(before->y(), 1);
        QCOMPARE(before->x(), (tab.graphicsView()->width() - before->width()) / 2);
        QTest::mouseRelease(compare, Qt::LeftButton);
        QVERIFY(samePixels(tab.imageItem()->qImage(), processed));
        QVERIFY(tab.imageItem()->decorationEnabled());
        QVERIFY(!before->isVisible());
    }

    // A result of the same size must leave zoom and scroll alone, while one of another size must
    // be shown at the fit zoom.
    void zoomKeptForTheSameSize()
    {
        BatchWidget tab;
        tab.resize(900, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        tab.controlFrame()->setRefreshInterval(0);
        QVERIFY(loadAndWait(&tab, {writePhoto(mDir, "zoom.png", QSize(3000, 2000))}));
        GraphicsView *view = tab.graphicsView();
        const double fit = tab.bottomFrame()->fitZoom();
        // In a window 900 wide, 3000 pixels fit at about 0.3 at most. This keeps the fit zoom well
        // apart from the 1.0 set next, which also leaves room to scroll.
        QVERIFY(fit < 0.5);
        QCOMPARE(view->zoom(), fit);
        view->setZoom(1.0);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum() + 300);
        // The value is read back because a scroll bar limits what it is given to its range.
        const int scroll = view->horizontalScrollBar()->value();

        // Half a turn keeps the size: zoom and scroll stay.
        tab.rotateImage(180);
        QVERIFY(waitIdle(&tab));
        QCOMPARE(view->zoom(), 1.0);
        QCOMPARE(view->horizontalScrollBar()->value(), scroll);
        QVERIFY(!tab.navigation()->isHidden());

        // A new size comes at fit.
        LvTest::child<QSpinBox>(tab.controlFrame(), "marginTop")->setValue(1000);
        // A top margin of 1000 on a height of 2000 leaves 1000, the height that shows the new
        // result has arrived.
        QVERIFY(LvTest::waitFor([&] { return isIdle(&tab) && tab.previewImage().height() == 1000; }));
        QCOMPARE(view->zoom(), tab.bottomFrame()->fitZoom());
        QCOMPARE(tab.bottomFrame()->sizeLabel()->text(), QString::fromUtf8("3000 x 2000 \u2794 3000 x 1000"));
    }
};

LV_TEST_CLASS(TstBatchWidget)
#include "tst_batchwidget.moc"
