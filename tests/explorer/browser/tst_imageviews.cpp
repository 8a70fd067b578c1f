// The thumbnail grid and the details list over scanned folders, driven by mouse,
// keys and the clipboard: Left and Right across lines, presses on the menu badge,
// the drag area of a cell, thumbnails asked for in device pixels, the last pasted
// file made current, and the name column following the view's width.
#include "LvTest.h"

#include "BrowserFixture.h"

#include "../thumbnail/MetaBuilder.h"

#include "CoSys.h"
#include "FSPathInfo.h"
#include "FileDragDropHandler.h"
#include "FileItem.h"
#include "ImageFileModel.h"
#include "ImageListItemDelegate.h"
#include "ImageListView.h"
#include "ImageTreeView.h"

#include <QBuffer>
#include <QDir>
#include <QDrag>
#include <QHeaderView>
#include <QImageWriter>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>

namespace MB = MetaBuilder;

namespace {

// QImage::save picks the format from the path's suffix, and false comes back when the file can't
// be written.
bool writePicture(const QString &path, const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path);
}

// A JPEG with a GPS position in its Exif block, so that its cell shows the badge.
bool writeGpsPhoto(const QString &path)
{
    // The JPEG is encoded in memory first, because the Exif segment has to be spliced into
    // finished JPEG bytes before anything reaches the disk.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 60));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The buffer has no file name to take a format from, so "jpg" is named. The temporary writer
    // is gone at the end of the statement, before the bytes are read.
    QImageWriter(&buffer, "jpg").write(image);
    MB::Tiff exif;
    // Latitude and longitude are degrees, minutes and seconds as fractions, each with its
    // hemisphere letter: 46/1, 30/1, 0/1 with "N" is 46 + 30/60 = 46.5 degrees north.
    exif.ascii(MB::GpsIfd, 1, "N")
        .rationals(MB::GpsIfd, 2, {{46, 1}, {30, 1}, {0, 1}})
        .ascii(MB::GpsIfd, 3, "E")
        .rationals(MB::GpsIfd, 4, {{8, 1}, {10, 1}, {0, 1}});
    return LvTest::writeFile(path, MB::withSegments(jpeg, {MB::exifSegment(exif.bytes())}));
}

// An invalid index yields an empty string, so a missing row shows up as a failed comparison and
// not as a crash.
QString pathAt(const QModelIndex &index)
{
    return index.data(ImageFileModel::FilePathRole).toString();
}

// The order is the one the handler returns. The expected lists in pressesOnTheMenuBadge are
// ascending, even where row 2 was selected before row 0.
QList<int> selectedRows(const QAbstractItemView &view)
{
    QList<int> rows;
    for (const QModelIndex &index : FileDragDropHandler::selectedRows(view.selectionModel()))
        rows << index.row();
    return rows;
}

// A move has no button that caused it, hence NoButton, while LeftButton in the held buttons makes
// it part of a drag. sendEvent delivers at once, so the event may live on the stack and its
// effects are complete on return.
void sendMove(QWidget *viewport, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

} // namespace

// Tests build their own folder, model and view, and share just the temporary directory, the serial
// number and the static drag runner. Models are declared before their views, so a view is
// destroyed while its model still exists.
class TstImageViews : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Raised by scanned() for a new folder name each time, so pictures of an earlier test or data
    // row never turn up in a later scan.
    int mSerial = 0;

    // A folder of count pictures p01.png, p02.png ... (and the GPS photo g.jpg
    // first when asked), scanned into a new model.
    std::unique_ptr<ImageFileModel> scanned(int count, bool gps = false, QString *dir = nullptr)
    {
        const QString folder = QStringLiteral("%1/folder%2").arg(mHolder.path()).arg(++mSerial);
        QDir().mkpath(folder);
        if (gps)
            writeGpsPhoto(folder + "/g.jpg");
        // Numbers are padded to two digits so that name order is number order: p02 comes before
        // p10. Without the GPS photo, picture i is therefore at row i - 1; with it, g.jpg has row
        // 0 and picture i has row i.
        for (int i = 1; i <= count; ++i)
            writePicture(folder + QStringLiteral("/p%1.png").arg(i, 2, 10, QLatin1Char('0')), QSize(40, 30),
                         QColor::fromHsv(i * 37 % 360, 160, 200));
        std::unique_ptr<ImageFileModel> model(new ImageFileModel);
        // The spy must be connected before loading starts, or an early finished signal would be
        // missed.
        QSignalSpy finished(model.get(), &ImageFileModel::finished);
        model->loadFiles(FS::PathInfo::fromPath(folder));
        // QVERIFY returns without a value and can't be used in a function that returns one, so a
        // timeout just warns. The model is still handed back, and the caller's checks then fail on
        // it.
        if (!finished.wait(30000))
            qWarning("the scan did not finish");
        if (dir)
            *dir = folder;
        return model;
    }

    // A grid of the model, shown at the size and laid out.
    static std::unique_ptr<ImageListView> grid(ImageFileModel *model, const QSize &size)
    {
        std::unique_ptr<ImageListView> view(new ImageListView);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setScale(40);
        view->setFileModel(model);
        view->resize(size);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qWarning("the grid was not shown");
        // QListView may put its layout off. Forcing it here makes visualRect() valid for the
        // callers, which compute click positions from it right away.
        view->doItemsLayout();
        QApplication::processEvents();
        return view;
    }

    // Cells on the first line of the grid.
    static int columns(const ImageListView &view)
    {
        // Counts the leading rows whose top equals that of row 0. With four cells on a line, row 4
        // has a larger top and the loop stops at n = 4; an empty model gives 0.
        const int top = view.visualRect(view.model()->index(0, 0)).top();
        int n = 0;
        while (n < view.model()->rowCount() && view.visualRect(view.model()->index(n, 0)).top() == top)
            ++n;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
        // without a usable directory.
        QVERIFY(mHolder.isValid());
        QVERIFY(BrowserFixture::loadEnglishTexts());
    }

    // The runner is static and outlives a test function. Clearing it here also covers a drag test
    // that returned early on a failed check.
    void cleanupTestCase() { FileDragDropHandler::setDragRunnerForTesting(nullptr); }

    void leftAndRightRunInReadingOrder_data()
    {
        // Rows as offsets: n is the number of cells on a line, last the last row.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        // The offsets stay symbolic because the number of cells on a line is known only after
        // layout. With n = 4, "n-1" to "n" is row 3 to row 4, the step over the line break.
        QTest::newRow("right within a line") << "0" << int(Qt::Key_Right) << "1";
        QTest::newRow("right at the end of a line") << "n-1" << int(Qt::Key_Right) << "n";
        QTest::newRow("left at the start of a line") << "n" << int(Qt::Key_Left) << "n-1";
        QTest::newRow("right on the last cell") << "last" << int(Qt::Key_Right) << "last";
        QTest::newRow("left on the first cell") << "0" << int(Qt::Key_Left) << "0";
        QTest::newRow("down keeps its column") << "1" << int(Qt::Key_Down) << "n+1";
    }
    void leftAndRightRunInReadingOrder()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        auto model = scanned(11);
        auto view = grid(model.get(), QSize(520, 400));
        const int n = columns(*view);
        // With fewer than three cells, "1" and "n-1" could be the same row; with eleven, there
        // would be no second line to step to.
        QVERIFY2(n >= 3 && n < 11, qPrintable(QString::number(n)));
        // The cells fill the line: what is left is narrower than one cell.
        const QRect lastOnLine = view->visualRect(model->index(n - 1, 0));
        // QRect::right() is the last pixel inside the rectangle, so it has to be strictly less
        // than the viewport width.
        QVERIFY(lastOnLine.right() < view->viewport()->width());
        QVERIFY(view->viewport()->width() - lastOnLine.right() < lastOnLine.width());
        const QMap<QString, int> rows{{"0", 0}, {"1", 1}, {"n-1", n - 1}, {"n", n}, {"n+1", n + 1}, {"last", 10}};
        // Arrow keys move from the current index, so it is set before the key is sent.
        view->setCurrentIndex(model->index(rows.value(from), 0));
        QTest::keyClick(view.get(), Qt::Key(key));
        QCOMPARE(view->currentIndex().row(), rows.value(to));
    }

    void pressesOnTheMenuBadge_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<QList<int>>("after");
        // Cell 0 is the one pressed. A plain press opens the menu and keeps a selection that
        // already includes the cell, otherwise the cell replaces it. With a modifier the press is
        // ordinary selection: Ctrl adds row 0 to {2}, Shift fills the range from 2 to 0.
        QTest::newRow("unselected cell") << QList<int>{1} << int(Qt::NoModifier) << true << QList<int>{0};
        QTest::newRow("selected cell") << QList<int>{0, 2} << int(Qt::NoModifier) << true << QList<int>{0, 2};
        QTest::newRow("with Ctrl") << QList<int>{2} << int(Qt::ControlModifier) << false << QList<int>{0, 2};
        QTest::newRow("with Shift") << QList<int>{2} << int(Qt::ShiftModifier) << false << QList<int>{0, 1, 2};
    }
    void pressesOnTheMenuBadge()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, modifiers);
        QFETCH(bool, menu);
        QFETCH(QList<int>, after);
        auto model = scanned(3, true);
        // The rest of the test presses row 0, so the GPS photo has to sort first and its position
        // must have been read by the scan.
        QCOMPARE(pathAt(model->index(0, 0)).section('/', -1), QStringLiteral("g.jpg"));
        QVERIFY(model->index(0, 0).data(ImageFileModel::FileItemRole).value<FileItem>().hasGps);
        auto view = grid(model.get(), QSize(600, 400));
        view->setItemMenuEnabled(true);
        // Setting the current index comes first, since it may replace the selection; the loop then
        // adds rows without moving the current one. For {0, 2} row 2 stays current, and for Shift
        // it is the start of the range.
        view->setCurrentIndex(model->index(selected.last(), 0));
        for (const int row : selected)
            view->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select);
        // The badge: found by the painter's own hit test over the cell.
        const QModelIndex cell = model->index(0, 0);
        const QRect rect = view->visualRect(cell);
        QPoint badge(-1, -1);
        QRect badgeRect;
        // Searches from the top right corner leftwards and downwards. x = -1 means not found and
        // ends both loops once replaced. The press goes to the centre of the rectangle that
        // checkMenu fills in, not to the first pixel hit, which may lie on its border.
        for (int y = rect.top(); y <= rect.bottom() && badge.x() < 0; ++y)
            for (int x = rect.right(); x >= rect.left() && badge.x() < 0; --x)
                if (!view->delegate()->checkMenu(cell, rect, QPoint(x, y), badgeRect).isEmpty())
                    badge = badgeRect.center();
        QVERIFY(badge.x() >= 0);

        QSignalSpy clicked(view.get(), &ImageListView::itemMenuClicked);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers), badge);
        QCOMPARE(clicked.count(), menu ? 1 : 0);
        if (menu) {
            QCOMPARE(clicked.first().at(0).toModelIndex(), cell);
            QCOMPARE(clicked.first().at(1).toString(), QStringLiteral("gps"));
            QCOMPARE(clicked.first().at(2).toRect(), badgeRect);
            // A press on a selected cell leaves the current index alone: for {0, 2} it is still
            // row 2. For {1} the pressed cell becomes current.
            QCOMPARE(view->currentIndex(), selected.contains(0) ? model->index(selected.last(), 0) : cell);
        }
        QCOMPARE(selectedRows(*view), after);
    }

    void dragsStartAwayFromTheCellEdge()
    {
        auto model = scanned(6);
        auto view = grid(model.get(), QSize(600, 400));
        // Row 1 is used because it has a neighbour on its left, which the check between two cells
        // needs.
        const QRect cell = view->visualRect(model->index(1, 0));
        // The margin is a tenth of the cell, rounded down. For a width of 123 it is 12: the pixel
        // at left + 12 can start a drag, the one at left + 11 can't.
        const int dx = int(0.1 * cell.width());
        const int dy = int(0.1 * cell.height());
        const QPoint middle = cell.center();
        QVERIFY(view->inDragArea(middle));
        QVERIFY(view->inDragArea(QPoint(cell.left() + dx, middle.y())));
        QVERIFY(!view->inDragArea(QPoint(cell.left() + dx - 1, middle.y())));
        QVERIFY(!view->inDragArea(QPoint(cell.right() - dx + 1, middle.y())));
        QVERIFY(!view->inDragArea(QPoint(middle.x(), cell.top() + dy - 1)));
        QVERIFY(view->inDragArea(QPoint(middle.x(), cell.bottom() - dy)));
        // Between two cells of the line.
        QVERIFY(!view->inDragArea(QPoint(cell.left() - 1, middle.y())));

        QStringList dragged;
        // Stands in for running the drag, which would otherwise block in its own loop.
        // IgnoreAction reports that nothing was dropped. The lambda holds a reference to the local
        // list, so it must be removed before the function ends.
        FileDragDropHandler::setDragRunnerForTesting([&](QDrag *drag, Qt::DropActions, Qt::DropAction) {
            for (const QUrl &url : drag->mimeData()->urls())
                dragged << url.toLocalFile().section('/', -1);
            return Qt::IgnoreAction;
        });
        // Three times the start distance puts the first move already well past the threshold below
        // which Qt treats a movement as a click.
        const int far = QApplication::startDragDistance() * 3;
        for (const QPoint &press : {QPoint(cell.left() + dx - 2, middle.y()), middle}) {
            // The selection is set again for each press, because a press and move at the edge may
            // change it, and the dragged files are expected to be p02.png alone.
            view->selectionModel()->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect);
            QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, press);
            // Qt's item views enter their dragging state on one move and start the drag on a later
            // one, so a single move would not be enough.
            sendMove(view->viewport(), press + QPoint(1, far));
            sendMove(view->viewport(), press + QPoint(2, 2 * far));
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, press + QPoint(2, 2 * far));
            // Only the press in the middle starts a drag.
            QCOMPARE(dragged, press == middle ? QStringList{"p02.png"} : QStringList{});
        }
        FileDragDropHandler::setDragRunnerForTesting(nullptr);
    }

    void flashAndScrollingReachThePainter()
    {
        // Forty pictures don't fit into 400 x 250, which gives the scroll bar a range. Without
        // one, setValue() would change nothing and the scrolling check below would fail.
        auto model = scanned(40);
        auto view = grid(model.get(), QSize(400, 250));
        ImageListItemDelegate *delegate = view->delegate();
        view->flashIndex(QModelIndex());
        // Row -1 stands for no flash. An invalid index leads to it, and so does the end of a run.
        QCOMPARE(delegate->flashRow(), -1);
        view->flashIndex(model->index(3, 0));
        QCOMPARE(delegate->flashRow(), 3);
        // The strict bounds catch the animation in the middle: 1.0 is the value at rest, so it
        // would not prove that a flash is running.
        QVERIFY(LvTest::waitFor([&] { return view->flash() > 0.2 && view->flash() < 1.0; }, 2000));
        QCOMPARE(delegate->flashValue(), view->flash());
        // A second flash during the run moves it without starting over.
        view->flashIndex(model->index(5, 0));
        QCOMPARE(delegate->flashRow(), 5);
        QVERIFY(LvTest::waitFor([&] { return delegate->flashRow() == -1; }, 2000));
        QCOMPARE(view->flash(), 1.0);

        QVERIFY(!delegate->inScrolling());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 30);
        // Checked without returning to the event loop, so the painter must learn of the scrolling
        // directly from the scroll bar's change. The flag then drops by itself within two seconds.
        QVERIFY(delegate->inScrolling());
        QVERIFY(LvTest::waitFor([&] { return !delegate->inScrolling(); }, 2000));
    }

    // Thumbnails are asked for in device pixels; the screen's scale factor comes
    // from a child run of this function under QT_SCALE_FACTOR.
    void cellRequestsInDevicePixels_data()
    {
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<QSize>("request");
        QTest::newRow("scale 2") << "2" << QSize(120, 90) << QSize(240, 180);
        // The fractional case tests rounding: 101 * 1.5 = 151.5, which qRound takes to 152.
        QTest::newRow("scale 1.5") << "1.5" << QSize(101, 101) << QSize(152, 152);
    }
    void cellRequestsInDevicePixels()
    {
        QFETCH(QString, factor);
        QFETCH(QSize, cell);
        QFETCH(QSize, request);
        // Qt reads the variable when the application starts, so this process can't change its own
        // factor. The child finds the variable equal to the factor, skips this block and runs the
        // real checks, which also ends the recursion.
        if (qEnvironmentVariable("QT_SCALE_FACTOR") != factor) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("imageviews"),
                         QStringLiteral("cellRequestsInDevicePixels:%1").arg(QString::fromLatin1(QTest::currentDataTag()))});
            // False both when the child can't be started and when it takes longer than a minute.
            QVERIFY(child.waitForFinished(60000));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAllStandardOutput().constData());
            // The parent's result for this row is the child's exit code, with its output as the
            // failure message. The checks below run where the factor matches.
            return;
        }
        ImageFileModel model;
        ImageListView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(CoSys::scaleFactor(&view), factor.toDouble());
        // Attaching asks for the painter's cell at once; later cells follow it.
        view.setFileModel(&model);
        const QSize painted = view.delegate()->cellSize();
        QCOMPARE(model.cellSize(), QSize(qRound(painted.width() * factor.toDouble()),
                                         qRound(painted.height() * factor.toDouble())));
        // The signal is emitted by hand to pass an exact cell size, independent of the zoom and of
        // the style's margins.
        emit view.delegate()->cellSizeChanged(cell, true);
        QCOMPARE(model.cellSize(), request);
        QVERIFY(model.cellFill());
        // A detached grid asks for nothing.
        view.setFileModel(nullptr);
        emit view.delegate()->cellSizeChanged(QSize(10, 10), false);
        // Had the connection survived, the model would now hold the scaled 10 x 10 cell instead of
        // the earlier request.
        QCOMPARE(model.cellSize(), request);
    }

    void pastedFilesBecomeCurrent_data()
    {
        QTest::addColumn<bool>("details");
        QTest::newRow("grid") << false;
        QTest::newRow("details") << true;
    }
    void pastedFilesBecomeCurrent()
    {
        QFETCH(bool, details);
        QString dir;
        // The 60 pictures take rows 0 to 59, so the pasted z1, z2 and z3 land on 60, 61 and 62.
        // Copying z2 last keeps the last file copied (row 61) distinct from the last one sorted
        // (row 62).
        auto model = scanned(60, false, &dir);
        const QString elsewhere = mHolder.path() + QStringLiteral("/elsewhere%1").arg(mSerial);
        QDir().mkpath(elsewhere);
        QStringList sources;
        for (const char *name : {"z1.png", "z3.png", "z2.png"}) {
            QVERIFY(writePicture(elsewhere + "/" + name, QSize(30, 30), Qt::darkBlue));
            sources << elsewhere + "/" + name;
        }
        // Both owners are declared outside the branches so that the chosen view lives to the end;
        // view and handler are borrowed pointers into it.
        std::unique_ptr<ImageListView> gridView;
        std::unique_ptr<ImageTreeView> treeView;
        QAbstractItemView *view;
        FileDragDropHandler *handler;
        if (details) {
            treeView.reset(new ImageTreeView);
            treeView->setFileModel(model.get());
            treeView->resize(500, 200);
            treeView->show();
            view = treeView.get();
            handler = treeView->dragDropHandler();
        } else {
            gridView = grid(model.get(), QSize(500, 200));
            view = gridView.get();
            handler = gridView->dragDropHandler();
        }
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Starting at the top makes a scroll position above 0 at the end the effect of the paste.
        view->scrollToTop();
        QSignalSpy finished(handler, &FileDragDropHandler::finished);
        QVERIFY(CoSys::copyFilesToClipboard(sources, false));
        if (details)
            treeView->pasteFilesFromClipboard();
        else
            gridView->pasteFilesFromClipboard();
        // Asks whether the signal has come at all. QSignalSpy::wait() would look for a new one and
        // miss a signal sent during the paste call itself.
        QVERIFY(LvTest::waitFor([&] { return !finished.isEmpty(); }, 10000));
        QApplication::processEvents();

        // The last file copied is current and in view, though it sorts last.
        QCOMPARE(model->rowCount(), 63);
        QCOMPARE(pathAt(view->currentIndex()), dir + "/z2.png");
        QCOMPARE(view->currentIndex().row(), 61);
        QVERIFY(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));
        QVERIFY(view->verticalScrollBar()->value() > 0);
        QCOMPARE(details ? treeView->lastCopiedPath() : gridView->lastCopiedPath(), dir + "/z2.png");
    }

    void detailsNameColumnFollowsTheWidth()
    {
        auto model = scanned(5);
        ImageTreeView view;
        view.setFileModel(model.get());
        view.resize(900, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QHeaderView *header = view.header();
        QCOMPARE(header->count(), 6);
        QList<int> before;
        for (int i = 0; i < 6; ++i)
            before << header->sectionSize(i);
        // The name takes what the other columns leave.
        int others = 0;
        for (int i = 1; i < 6; ++i)
            others += before.at(i);
        // Column 0 has no width of its own: it is the header's width minus the sum of columns 1 to
        // 5.
        QCOMPARE(before.at(0), header->width() - others);
        QVERIFY(before.at(3) < 200);

        view.resize(950, 300);
        QApplication::processEvents();
        // The whole change goes to the name: 950 - 900 = 50. Going down to 920 must give 900 + 20
        // again, so shrinking works from the same rule and leaves no remainder of the wider state.
        QCOMPARE(header->sectionSize(0), before.at(0) + 50);
        for (int i = 1; i < 6; ++i)
            QCOMPARE(header->sectionSize(i), before.at(i));
        view.resize(920, 300);
        QApplication::processEvents();
        QCOMPARE(header->sectionSize(0), before.at(0) + 20);
        // The header shows the model's order and sorts it when clicked.
        QCOMPARE(header->sortIndicatorSection(), 0);
        // Changing the indicator emits the same signal as a click on the header. The model must be
        // sorted by the time the call returns, as the next line reads row 0 at once.
        header->setSortIndicator(0, Qt::DescendingOrder);
        QCOMPARE(pathAt(model->index(0, 0)).section('/', -1), QStringLiteral("p05.png"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it.
LV_TEST_CLASS(TstImageViews)
#include "tst_imageviews.moc"
