// The drag-and-drop handler with constructed drag events and the move-or-copy
// question answered through its seam: which drags may enter, a view's own drag
// refused, a single folder opened instead of copied, lists of files and folders,
// and pastes that always copy.
#include "LvTest.h"

#include "BrowserFixture.h"

#include "CoSys.h"
#include "FileDragDropHandler.h"
#include "MimeUtils.h"

#include <QDir>
#include <QDrag>
#include <QListView>
#include <QMimeData>
#include <QStandardItemModel>
#include <QUrl>

namespace {

// Rows that carry a file path each and drag as file URLs, as the folder model does.
class PathModel : public QStandardItemModel
{
public:
    // Adds one top-level row per path, with the path as the item's text. mimeData() reads it back
    // through the default display role, so the text has to stay the full path.
    explicit PathModel(const QStringList &paths)
    {
        for (const QString &path : paths)
            appendRow(new QStandardItem(path));
    }
    // The paths go into the data in the order the indexes arrive, without sorting. The row order
    // that aViewsOwnDragIsRefused expects therefore has to come from the caller. The caller also
    // owns the returned object.
    QMimeData *mimeData(const QModelIndexList &indexes) const override
    {
        QStringList paths;
        for (const QModelIndex &index : indexes)
            paths << index.data().toString();
        auto *data = new QMimeData;
        MimeUtils::setMimeData(data, paths);
        return data;
    }
};

// The caller owns the result. The tests hold it in a unique_ptr because a drop or drag-enter event
// only keeps a pointer to its data.
QMimeData *urlData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// A list view over a PathModel, with the handler under test attached to it. The model is declared
// before the view, so it is destroyed after the view that still points to it.
struct View
{
    PathModel model;
    QListView view;
    FileDragDropHandler *handler;
    explicit View(const QStringList &paths)
        : model(paths)
    {
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        handler = new FileDragDropHandler(&view);
    }
};

class TstFileDragDropHandler : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mSrc;
    QString mDst;
    // Numbers the folder pair that init() makes, so no test or data row meets files left by an
    // earlier one.
    int mSerial = 0;
    // How often the handler asked move or copy since init() last set this to zero.
    int mQuestions = 0;
    // The answer the installed question gives, read at the moment it is asked. init() does not
    // reset it, so a test that expects a question sets it first.
    Qt::DropAction mAnswer = Qt::IgnoreAction;

    // Builds the URL without looking at the disk, so it also serves for names that do not exist,
    // such as none.jpg.
    QUrl local(const QString &name) const { return QUrl::fromLocalFile(mSrc + "/" + name); }

    // Runs the drop and waits for the copy it starts, if any.
    bool drop(View &view, const QList<QUrl> &urls, Qt::DropAction *action)
    {
        const std::unique_ptr<QMimeData> data(urlData(urls));
        // Both spies are attached before the drop, because signals sent during dropEvent() would
        // otherwise be missed.
        QSignalSpy finished(view.handler, &FileDragDropHandler::finished);
        QSignalSpy started(view.handler, &FileDragDropHandler::started);
        // Copy and move are both offered, so the action read back afterwards shows which one the
        // handler settled on.
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        view.handler->dropEvent(&event, mDst);
        *action = event.dropAction();
        // A drop that is refused or only opens a folder starts nothing, and waiting for finished
        // would then use up the whole ten seconds. This relies on started being sent before
        // dropEvent() returns. A timeout only warns; the caller's comparisons decide the result.
        if (!started.isEmpty() && !LvTest::waitFor([&] { return !finished.isEmpty(); }, 10000))
            qWarning("the copy did not finish");
        return event.isAccepted();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mHolder.isValid());
        QVERIFY(BrowserFixture::loadEnglishTexts());
        // The question hook is static and the lambda captures this test object, so
        // cleanupTestCase() has to take it out before the object goes away.
        FileDragDropHandler::setDropQuestionForTesting([this](QWidget *, const QString &) {
            ++mQuestions;
            return mAnswer;
        });
    }
    void cleanupTestCase()
    {
        FileDragDropHandler::setDropQuestionForTesting(nullptr);
        // Clears the drag runner as well, in case aViewsOwnDragIsRefused ended before its own
        // reset; that runner refers to local variables of the test.
        FileDragDropHandler::setDragRunnerForTesting(nullptr);
    }

    // Runs before each test function and each data row. Every run starts with two files and two
    // folders in src and an empty dst.
    void init()
    {
        const QString root = QStringLiteral("%1/case%2").arg(mHolder.path()).arg(++mSerial);
        mSrc = root + "/src";
        mDst = root + "/dst";
        QVERIFY(LvTest::writeFile(mSrc + "/a.jpg", "alpha"));
        QVERIFY(LvTest::writeFile(mSrc + "/b.jpg", "bravo"));
        QVERIFY(QDir().mkpath(mSrc + "/d1"));
        QVERIFY(QDir().mkpath(mSrc + "/d2"));
        QVERIFY(QDir().mkpath(mDst));
        mQuestions = 0;
    }

    void dragsThatMayEnter_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("actions");
        QTest::addColumn<bool>("oneFolderMode");
        QTest::addColumn<bool>("accepted");
        const int copy = Qt::CopyAction;
        QTest::newRow("a file") << QStringList{"a.jpg"} << copy << true << true;
        // A link offer is enough for a file, and the folder mode plays no part in it.
        QTest::newRow("a file offered as a link") << QStringList{"a.jpg"} << int(Qt::LinkAction) << false << true;
        QTest::newRow("a file without actions") << QStringList{"a.jpg"} << int(Qt::IgnoreAction) << true << false;
        QTest::newRow("a file that is gone") << QStringList{"none.jpg"} << copy << true << false;
        // A lone folder is accepted only with the mode on and a copy on offer; the next two rows
        // take away one condition each.
        QTest::newRow("one folder") << QStringList{"d1"} << copy << true << true;
        QTest::newRow("one folder that may only move") << QStringList{"d1"} << int(Qt::MoveAction) << true << false;
        QTest::newRow("one folder, mode off") << QStringList{"d1"} << copy << false << false;
        QTest::newRow("two folders") << QStringList{"d1", "d2"} << copy << true << false;
        // With the mode on, a folder that has company is not a single folder and is refused. The
        // next row puts the file first and is accepted even with the mode off.
        QTest::newRow("a folder, then a file") << QStringList{"d1", "a.jpg"} << copy << true << false;
        QTest::newRow("a file, then a folder") << QStringList{"a.jpg", "d1"} << copy << false << true;
        // The web link is passed over and the local file after it decides; the next row has no
        // local file left and is refused.
        QTest::newRow("a web link, then a file") << QStringList{"http:a.jpg", "a.jpg"} << copy << true << true;
        QTest::newRow("only a web link") << QStringList{"http:a.jpg"} << copy << true << false;
        QTest::newRow("nothing") << QStringList{} << copy << true << false;
    }
    void dragsThatMayEnter()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, actions);
        QFETCH(bool, oneFolderMode);
        QFETCH(bool, accepted);
        QList<QUrl> urls;
        // "http:" marks an entry that becomes a web URL: for "http:a.jpg", mid(5) drops the five
        // characters of the mark and leaves "a.jpg" for the address. Other entries become file
        // URLs in src.
        for (const QString &entry : entries)
            urls << (entry.startsWith("http:") ? QUrl("http://example.org/" + entry.mid(5)) : local(entry));
        std::unique_ptr<QMimeData> data(urlData(urls));
        View view({});
        view.handler->setOneFolderDropModeEnabled(oneFolderMode);
        QDragEnterEvent event(QPoint(5, 5), Qt::DropActions(actions), data.get(), Qt::LeftButton, Qt::NoModifier);
        // The event starts out refused, so an accepted result can only come from the handler.
        event.ignore();
        view.handler->dragEnterEvent(&event);
        QCOMPARE(event.isAccepted(), accepted);
    }

    void aViewsOwnDragIsRefused()
    {
        View source({mSrc + "/a.jpg", mSrc + "/b.jpg", mSrc + "/d1"});
        View other({});
        // Row 1 is selected before row 0, so the expected a.jpg, b.jpg order shows row order and
        // not selection order. The row for d1 stays unselected and must not appear in the drag.
        source.view.selectionModel()->select(source.model.index(1, 0), QItemSelectionModel::Select);
        source.view.selectionModel()->select(source.model.index(0, 0), QItemSelectionModel::Select);
        QPixmap picture(8, 8);
        picture.fill(Qt::red);
        bool ran = false;
        Qt::DropAction result = Qt::IgnoreAction;
        FileDragDropHandler::setDragRunnerForTesting([&](QDrag *drag, Qt::DropActions supported,
                                                         Qt::DropAction preferred) {
            // While the drag runs it may enter another view but not its own.
            ran = true;
            const QList<QUrl> urls = drag->mimeData()->urls();
            QDragEnterEvent onSource(QPoint(5, 5), supported, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            onSource.ignore();
            source.handler->dragEnterEvent(&onSource);
            QDragEnterEvent onOther(QPoint(5, 5), supported, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            onOther.ignore();
            other.handler->dragEnterEvent(&onOther);
            // The selected rows in row order, with the picture; copy and move.
            const bool right = urls == QList<QUrl>{local("a.jpg"), local("b.jpg")} &&
                               drag->pixmap().size() == QSize(8, 8) &&
                               supported == (Qt::CopyAction | Qt::MoveAction) && preferred == Qt::MoveAction;
            // QVERIFY cannot be used in here, as it returns without a value from a lambda that
            // must return an action. The checks are folded into the result instead: CopyAction
            // means they all held, and the comparison after startDrag() reports it.
            result = right && !onSource.isAccepted() && onOther.isAccepted() ? Qt::CopyAction : Qt::IgnoreAction;
            return result;
        });
        source.handler->startDrag(Qt::CopyAction | Qt::MoveAction, picture);
        // The runner captures locals by reference, so it is removed before the checks below can
        // leave the function early.
        FileDragDropHandler::setDragRunnerForTesting(nullptr);
        QVERIFY(ran);
        QCOMPARE(result, Qt::CopyAction);

        // Once the drag is over, the same data from elsewhere may enter.
        std::unique_ptr<QMimeData> data(urlData({local("a.jpg")}));
        QDragEnterEvent later(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        later.ignore();
        source.handler->dragEnterEvent(&later);
        QVERIFY(later.isAccepted());
    }

    void aSingleFolderIsOpenedNotCopied()
    {
        View view({});
        view.handler->setOneFolderDropModeEnabled(true);
        QSignalSpy opened(view.handler, &FileDragDropHandler::folderDropped);
        Qt::DropAction action = Qt::IgnoreAction;
        QVERIFY(drop(view, {local("d1")}, &action));
        // The drop counts as a copy for the drag's source, although the folder is only announced
        // through folderDropped and dst stays empty.
        QCOMPARE(action, Qt::CopyAction);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().value<FS::PathInfo>().path(), mSrc + "/d1");
        QCOMPARE(mQuestions, 0);
        QVERIFY(BrowserFixture::entries(mDst).isEmpty());

        // Without the mode a folder alone gives nothing to copy.
        view.handler->setOneFolderDropModeEnabled(false);
        QVERIFY(!drop(view, {local("d1")}, &action));
        // Still the one signal from the first drop; the refused drop added none.
        QCOMPARE(opened.count(), 1);
        QVERIFY(BrowserFixture::entries(mDst).isEmpty());
    }

    void dropsCopyOrMoveThePlainFiles_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("target");
        QTest::addColumn<QStringList>("source");
        // Folders are never taken along, so d1 and d2 stay in src even in the move row, where only
        // the two files leave.
        const QStringList all{"a.jpg", "b.jpg", "d1", "d2"};
        QTest::newRow("copy") << int(Qt::CopyAction) << true << QStringList{"a.jpg", "b.jpg"} << all;
        QTest::newRow("move") << int(Qt::MoveAction) << true << QStringList{"a.jpg", "b.jpg"}
                              << QStringList{"d1", "d2"};
        QTest::newRow("cancel") << int(Qt::IgnoreAction) << false << QStringList{} << all;
    }
    void dropsCopyOrMoveThePlainFiles()
    {
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        QFETCH(QStringList, target);
        QFETCH(QStringList, source);
        // The row's path need not exist. It only gives the view something to select, so that the
        // test can see an accepted drop clear the selection.
        View view({mDst + "/x"});
        view.handler->setOneFolderDropModeEnabled(true);
        view.view.selectionModel()->select(view.model.index(0, 0), QItemSelectionModel::Select);
        mAnswer = Qt::DropAction(answer);
        Qt::DropAction action = Qt::IgnoreAction;
        // The folder and the web link stand between the two files, so b.jpg arrives only if the
        // handler skips them and carries on.
        const bool done = drop(view,
                               {local("a.jpg"), local("d1"), QUrl("https://example.org/c.jpg"), local("b.jpg")},
                               &action);
        // One question covers the whole list, not one per file.
        QCOMPARE(mQuestions, 1);
        QCOMPARE(done, accepted);
        if (accepted) {
            QCOMPARE(int(action), answer);
            QVERIFY(!view.view.selectionModel()->hasSelection());
        }
        QCOMPARE(BrowserFixture::entries(mDst), target);
        QCOMPARE(BrowserFixture::entries(mSrc), source);
    }

    void pasteCopiesWhatAnotherProgramCut()
    {
        View view({});
        QSignalSpy finished(view.handler, &FileDragDropHandler::finished);
        QSignalSpy processed(view.handler, &FileDragDropHandler::processed);
        QVERIFY(CoSys::copyFilesToClipboard({mSrc + "/a.jpg", mSrc + "/d1", mSrc + "/b.jpg"}, true));
        view.handler->pasteFilesFromClipboard(mDst);
        QVERIFY(LvTest::waitFor([&] { return !finished.isEmpty(); }, 10000));
        // One signal for each of the two files; the folder between them is not counted.
        QCOMPARE(processed.count(), 2);
        QCOMPARE(BrowserFixture::entries(mDst), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(BrowserFixture::entries(mSrc), (QStringList{"a.jpg", "b.jpg", "d1", "d2"}));
        QCOMPARE(mQuestions, 0);
    }
};

} // namespace

// The .moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
LV_TEST_CLASS(TstFileDragDropHandler)
#include "tst_filedragdrophandler.moc"
