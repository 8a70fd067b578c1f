// The explorer panel on a real folder tree: location requests before and after the
// restore, the view modes and their heights, the settings it keeps, the options,
// the file commands it answers for the action table, and a real tab on it.
#include "LvTest.h"

#include "BrowserFixture.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSlider.h"
#include "CommWidget.h"
#include "DirListFrame.h"
#include "DirTreeView.h"
#include "ExplorerWidget.h"
#include "FS.h"
#include "FSWatcherEngine.h"
#include "FileItem.h"
#include "ImageFileModel.h"
#include "ImageListView.h"
#include "MapService.h"
#include "PathHistory.h"
#include "PathView.h"
#include "ThumbnailView.h"
#include "ViewerActionHandler.h"
#include "ViewerActionTable.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>

namespace {

// The viewer's table as the explorer sees it: what it was handed and asked.
class RecordingTable : public ViewerActionTable
{
public:
    explicit RecordingTable(QWidget *owner) : ViewerActionTable(owner) { sLast = this; }
    void setHandler(ViewerActionHandler *h) override { handler = h; }
    void setWaitingWidget(CoWaitingWidget *w) override { waiting = w; }
    void showContextMenu(const QPoint &pos, int count, const FileItem *item, bool flagGroups) override
    {
        menus << QStringLiteral("%1:%2:%3").arg(count).arg(item ? item->fileName : QStringLiteral("null")).arg(flagGroups);
        Q_UNUSED(pos)
    }
    void emitChanged(const QString &src, const QString &dst) { Q_EMIT fileChanged(src, dst); }
    void emitRenamed(const QString &src, const QString &dst) { Q_EMIT fileRenamed(src, dst); }
    void emitSelection(const QList<QString> &paths) { Q_EMIT fileSelectionRequested(paths); }

    ViewerActionHandler *handler = nullptr;
    CoWaitingWidget *waiting = nullptr;
    QStringList menus;
    static RecordingTable *sLast;
};
RecordingTable *RecordingTable::sLast = nullptr;

// A tab as the modules derive theirs, recording its hooks and events.
class RecordingTab : public CommWidget
{
public:
    QStringList hooks;
    QStringList events;
    void processMimeData(const QMimeData &, const QString &) override {}
    void explorerPathChanged(const FS::PathInfo &pathInfo, int requestId) override
    {
        hooks << QStringLiteral("pathChanged:%1:%2").arg(pathInfo.lastPathComponent()).arg(requestId);
    }
    void explorerImageClicked(const QString &path) override { hooks << "imageClicked:" + QFileInfo(path).fileName(); }
    void explorerImageDoubleClicked(const QString &path) override
    {
        hooks << "imageDoubleClicked:" + QFileInfo(path).fileName();
    }
    void explorerPreviewClicked(const QString &path) override { hooks << "previewClicked:" + QFileInfo(path).fileName(); }
    void explorerPreviewLoaded(const QString &path) override { hooks << "previewLoaded:" + QFileInfo(path).fileName(); }

protected:
    void onExplorerEvent(const QString &name, const QVariant &) override { events << name; }
};

struct PathEvent
{
    QString folder;
    int id;
};

QList<PathEvent> pathEvents(const QSignalSpy &spy)
{
    QList<PathEvent> events;
    for (const QList<QVariant> &args : spy)
        events.append({args.at(0).value<FS::PathInfo>().lastPathComponent(), args.at(1).toInt()});
    return events;
}

QString names(const QList<PathEvent> &events)
{
    QStringList parts;
    for (const PathEvent &e : events)
        parts << QStringLiteral("%1:%2").arg(e.folder).arg(e.id);
    return parts.join(' ');
}

class TstExplorerWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;

    FS::PathInfo folder(const QString &name) const { return FS::PathInfo::fromPath(mRoot + '/' + name); }
    QString file(const QString &folderName, const QString &name) const { return mRoot + '/' + folderName + '/' + name; }

    // The panel of the test: 300 x 600, shown, with the history left at folder a.
    std::unique_ptr<ExplorerWidget> newExplorer()
    {
        PathHistory stored;
        stored.changePath(folder("a"));
        CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), stored.save());
        auto explorer = std::make_unique<ExplorerWidget>();
        explorer->resize(300, 600);
        explorer->show();
        if (!QTest::qWaitForWindowExposed(explorer.get()))
            return nullptr;
        return explorer;
    }

    // Switches to the mode and waits for the restore's first location.
    static bool start(ExplorerWidget *explorer, int mode)
    {
        explorer->setPendingViewMode(mode);
        explorer->commitPendingViewMode();
        return LvTest::waitFor([explorer] { return explorer->isRestored(); });
    }

    static bool listed(ExplorerWidget *explorer, int rows)
    {
        return LvTest::waitFor([explorer, rows] { return explorer->fileModel()->rowCount() == rows; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(BrowserFixture::loadEnglishTexts());
        mRoot = LvTest::newTempDir(mHolder);
        for (const char *name : {"a/1.png", "a/2.png", "a/3.png", "b/4.png", "b/5.png", "c/6.png"}) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(qRgb(10 * name[2], 90, 160));
            QVERIFY(QDir().mkpath(QFileInfo(mRoot + '/' + name).absolutePath()));
            QVERIFY(image.save(mRoot + '/' + name));
        }
        FS::setSoundHandlerForTesting([](const QString &) {});
        qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
    }

    void init()
    {
        for (const char *key : {"ExplorerWidget/Splitter0", "ExplorerWidget/Splitter1", "ExplorerWidget/DirTreeView",
                                "ExplorerWidget/Location", "ExplorerWidget/List.Sort", "ExplorerWidget/List.Scale",
                                "ExplorerWidget/ShowDirList"})
            CoConfig::setValue(QLatin1String(key), QVariant());
        CoConfig::setValue(QStringLiteral("Common/DeleteConfirmation"), true);
    }

    void cleanup()
    {
        ViewerActionTable::setFactory({});
        MapService::setShowFunction(nullptr);
        FS::setPromptHandlerForTesting({});
    }

    // Location changes and the ids they report, as a table: what happens before and
    // after the restore, and what is reported for each step.
    void locationRequests_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("reported");
        // "r:<folder>:<id>" a tab's request, "s:<folder>" setCurrentPath, "go" the
        // first view-mode switch with its restore.
        QTest::newRow("restore starts at the stored folder") << QStringList{"go"} << "a:0";
        QTest::newRow("request before the restore") << QStringList{"r:b:7", "go"} << "b:7";
        QTest::newRow("request after the restore") << QStringList{"go", "r:b:100"} << "a:0 b:100";
        QTest::newRow("request to the current folder") << QStringList{"go", "r:a:5"} << "a:0 a:5";
        QTest::newRow("current folder set again") << QStringList{"go", "s:a"} << "a:0";
        QTest::newRow("other change discards a waiting request")
            << QStringList{"r:b:7", "s:c", "go"} << "c:0 a:0";
        QTest::newRow("requests in a row") << QStringList{"go", "r:b:1", "r:c:2", "s:a"} << "a:0 b:1 c:2 a:0";
    }
    void locationRequests()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, reported);
        auto explorer = newExplorer();
        QVERIFY(explorer);
        QSignalSpy spy(explorer.get(), &ExplorerWidget::pathChanged);
        for (const QString &step : steps) {
            const QStringList parts = step.split(':');
            if (step == "go")
                QVERIFY(start(explorer.get(), ExplorerWidget::ListMode));
            else if (parts.first() == "r")
                explorer->requestChangePath(folder(parts.at(1)), parts.at(2).toInt());
            else
                explorer->setCurrentPath(folder(parts.at(1)));
        }
        QCOMPARE(names(pathEvents(spy)), reported);
        QCOMPARE(explorer->currentPath(), folder(pathEvents(spy).last().folder));
        QCOMPARE(explorer->dirTreeView()->currentPath(), explorer->currentPath());
    }

    // A request to the folder already shown is answered, and the grid is not
    // loaded again.
    void requestToTheCurrentFolderDoesNotReload()
    {
        auto explorer = newExplorer();
        QVERIFY(explorer);
        QVERIFY(start(explorer.get(), ExplorerWidget::ListMode));
        QVERIFY(listed(explorer.get(), 3));
        QSignalSpy loads(explorer->fileModel(), &ImageFileModel::started);
        explorer->requestChangePath(folder("a"), 9);
        QTest::qWait(50);
        QCOMPARE(loads.count(), 0);
        // The path bar's reload loads it again all the same.
        Q_EMIT explorer->pathView()->reloadRequeted(folder("a"));
        QCOMPARE(loads.count(), 1);
    }

    // Preview mode follows the folder without listing it; list mode then lists it.
    void previewModeLoadsNothing()
    {
        auto explorer = newExplorer();
        QVERIFY(explorer);
        QVERIFY(start(explorer.get(), ExplorerWidget::PreviewMode));
        explorer->setCurrentPath(folder("b"));
        QTest::qWait(50);
        QCOMPARE(explorer->lowerStack()->currentIndex(), 0);
        QCOMPARE(explorer->fileModel()->rowCount(), 0);
        QVERIFY(explorer->loadedPath().isEmpty());
        explorer->setPendingViewMode(ExplorerWidget::ListMode);
        explorer->commitPendingViewMode();
        QCOMPARE(explorer->lowerStack()->currentIndex(), 1);
        QVERIFY(listed(explorer.get(), 2));
        QCOMPARE(explorer->dirListFrame()->currentPath(), folder("b"));
    }

    // The first switch reads the heights (defaults a sixth and a half of the
    // panel), each mode keeps its own, and both are stored on quitting.
    void lowerPaneHeights()
    {
        auto explorer = newExplorer();
        QVERIFY(explorer);
        QCOMPARE(explorer->height(), 600);
        QVERIFY(start(explorer.get(), ExplorerWidget::PreviewMode));
        QCOMPARE(explorer->splitterSize(ExplorerWidget::PreviewMode), 100);
        QCOMPARE(explorer->splitterSize(ExplorerWidget::ListMode), 300);
        QCOMPARE(explorer->splitter()->sizes().value(1), 100);
        QCOMPARE(explorer->lowerStack()->minimumHeight(), 4);

        explorer->setPendingViewMode(ExplorerWidget::ListMode);
        explorer->commitPendingViewMode();
        QCOMPARE(explorer->splitter()->sizes().value(1), 300);
        QCOMPARE(explorer->lowerStack()->minimumHeight(), 80);
        explorer->splitter()->setSizes({350, 250 - explorer->splitter()->handleWidth()});
        const int list = explorer->splitter()->sizes().value(1);
        explorer->setPendingViewMode(ExplorerWidget::PreviewMode);
        explorer->commitPendingViewMode();
        QCOMPARE(explorer->splitter()->sizes().value(1), 100);
        QCOMPARE(explorer->splitterSize(ExplorerWidget::ListMode), list);

        explorer->saveConfig();
        QCOMPARE(CoConfig::intValue("ExplorerWidget/Splitter0", -1), 100);
        QCOMPARE(CoConfig::intValue("ExplorerWidget/Splitter1", -1), list);
        QVERIFY(!CoConfig::value("ExplorerWidget/Location").toByteArray().isEmpty());
        QVERIFY(!CoConfig::mapValue("ExplorerWidget/DirTreeView").isEmpty());
    }

    // Stored heights from another screen or a damaged store stay within the panel.
    void storedHeightsAreClampedToThePanel()
    {
        CoConfig::setValue("ExplorerWidget/Splitter1", 100000);
        CoConfig::setValue("ExplorerWidget/Splitter0", -50);
        auto explorer = newExplorer();
        QVERIFY(explorer);
        QVERIFY(start(explorer.get(), ExplorerWidget::ListMode));
        const QList<int> sizes = explorer->splitter()->sizes();
        QVERIFY2(sizes.value(1) <= 600 && sizes.value(0) >= 0, qPrintable(QString::number(sizes.value(1))));
        explorer->setPendingViewMode(ExplorerWidget::PreviewMode);
        explorer->commitPendingViewMode();
        QVERIFY(explorer->splitter()->sizes().value(1) >= 0);
    }

    // A quit before the restore keeps the stored location and tree.
    void quitBeforeTheRestoreKeepsTheStoredLocation()
    {
        auto explorer = newExplorer();
        QVERIFY(explorer);
        const QByteArray stored = CoConfig::value("ExplorerWidget/Location").toByteArray();
        explorer->setPendingViewMode(ExplorerWidget::ListMode);
        explorer->commitPendingViewMode();
        explorer->saveConfig();
        QVERIFY(!explorer->isRestored());
        QCOMPARE(CoConfig::value("ExplorerWidget/Location").toByteArray(), stored);
        QVERIFY(CoConfig::mapValue("ExplorerWidget/DirTreeView").isEmpty());
    }

    // Sorting by the options' buttons, by the shared setting, and a stored id that
    // is no button; the scale slider and the folder list toggle are stored.
    void optionsAndSettings()
    {
        CoConfig::setValue("ExplorerWidget/List.Sort", "nosuchorder");
        CoConfig::setValue("ExplorerWidget/List.Scale", 40);
        CoConfig::setValue("ExplorerWidget/ShowDirList", true);
        auto explorer = newExplorer();
        QVERIFY(explorer);
        QButtonGroup *sort = explorer->sortGroup();
        QCOMPARE(sort->buttons().size(), 12);
        QCOMPARE(sort->checkedId(), 0);
        QCOMPARE(sort->checkedButton()->text(), QString("Name (A to Z)"));
        QCOMPARE(explorer->imageListView()->scale(), 40);
        QVERIFY(explorer->dirListButton()->isChecked());
        QVERIFY(start(explorer.get(), ExplorerWidget::ListMode));
        QVERIFY(listed(explorer.get(), 3));

        sort->button(1)->click();
        QCOMPARE(explorer->fileModel()->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(explorer->fileModel()->index(0, 0).data(ImageFileModel::FileNameRole).toString(), QString("3.png"));
        QCOMPARE(CoConfig::stringValue("ExplorerWidget/List.Sort", QString()), QString("name.desc"));
        // The viewer shares the setting: its change comes back through the listener.
        CoConfig::setValue("Viewer/Sort", "size.asc");
        explorer->configChanged("ExplorerWidget/List.Sort", "size.asc");
        QCOMPARE(sort->checkedId(), 6);
        QCOMPARE(explorer->fileModel()->sortColumn(), 3);
        explorer->configChanged("explorerwidget/list.sort", "name.asc");
        explorer->configChanged("ExplorerWidget/List.Sort", "nosuchorder");
        QCOMPARE(sort->checkedId(), 6);

        explorer->optionButton()->click();
        QVERIFY(explorer->optionPopup()->isVisible());
        QCOMPARE(explorer->scaleSlider()->value(), 40);
        explorer->scaleSlider()->setValue(60);
        QCOMPARE(explorer->imageListView()->scale(), 60);
        QCOMPARE(CoConfig::intValue("ExplorerWidget/List.Scale", 0), 60);
        explorer->optionButton()->click();
        QVERIFY(!explorer->optionPopup()->isVisible());

        explorer->dirListButton()->click();
        QVERIFY(!explorer->dirListFrame()->isVisible());
        QCOMPARE(CoConfig::value("ExplorerWidget/ShowDirList").toBool(), false);
    }

    // What the explorer tells the table: its selection, its flag groups, and the
    // commands it carries out itself.
    void actionTableHandler()
    {
        ViewerActionTable::setFactory([](const QList<int> &excluded, bool shortcuts, QWidget *owner) {
            if (excluded != ExplorerWidget::excludedActionCodes() || shortcuts)
                return static_cast<ViewerActionTable *>(nullptr);
            return static_cast<ViewerActionTable *>(new RecordingTable(owner));
        });
        QList<QVariantList> shown;
        MapService::setShowFunction([&](QWidget *parent, double lat, double lng) {
            shown.append({QVariant::fromValue(parent), lat, lng});
            return 0;
        });
        auto explorer = newExplorer();
        QVERIFY(explorer);
        RecordingTable *table = RecordingTable::sLast;
        QCOMPARE(explorer->viewerActions(), table);
        QCOMPARE(table->handler, static_cast<ViewerActionHandler *>(explorer.get()));
        CoWaitingWidget *overlay = reinterpret_cast<CoWaitingWidget *>(explorer.get());
        explorer->setWaitingWidget(overlay);
        QCOMPARE(table->waiting, overlay);
        QVERIFY(start(explorer.get(), ExplorerWidget::ListMode));
        QVERIFY(listed(explorer.get(), 3));

        QCOMPARE(explorer->flaggedPathCount(0), 3);
        QCOMPARE(explorer->flaggedPathCount(3), 0);
        QCOMPARE(explorer->flaggedPathCount(-1), 0);
        QCOMPARE(explorer->flaggedPathList(0).size(), 3);
        QVERIFY(explorer->flaggedPathList(1).isEmpty());

        // The grid selects the cell clicked (column 0 alone): the table hears of it,
        // and so does the context menu that a right-click on it opens.
        ImageListView *grid = explorer->imageListView();
        const QPoint second = grid->visualRect(explorer->fileModel()->index(file("a", "2.png"))).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, second);
        QCOMPARE(explorer->selectedPathList(), QList<QString>{file("a", "2.png")});
        QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, second);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, second, grid->viewport()->mapToGlobal(second));
        QApplication::sendEvent(grid->viewport(), &menuEvent);
        QCOMPARE(table->menus, QStringList{"1:2.png:1"});
        QTest::keyClick(grid, Qt::Key_End);
        QCOMPARE(explorer->selectedPathList(), QList<QString>{file("a", "3.png")});

        // The table asks for a selection after a copy: the files it knows.
        table->emitSelection({file("a", "3.png"), file("b", "4.png"), file("a", "1.png")});
        QCOMPARE(explorer->selectedPathList().size(), 2);
        QCOMPARE(grid->currentIndex().data(ImageFileModel::FileNameRole).toString(), QString("1.png"));
        Q_EMIT grid->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(table->menus.last(), QString("2::1"));

        // 33: the first selected file's position on the map, with the window.
        QVERIFY(explorer->handleAction(33));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().at(0).value<QWidget *>(), explorer->window());
        // 4: the options, as if the button were clicked.
        QVERIFY(explorer->handleAction(4));
        QVERIFY(LvTest::waitFor([&] { return explorer->optionPopup()->isVisible(); }));
        explorer->optionPopup()->hide();
        for (int code : {0, 1, 5, 9, 12, 99})
            QVERIFY(!explorer->handleAction(code));

        // 13: files on the clipboard are copied into the folder.
        const QString outside = mRoot + "/c/6.png";
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(outside)});
        QGuiApplication::clipboard()->setMimeData(data);
        QVERIFY(explorer->handleAction(13));
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(file("a", "6.png")); }, 10000));
        QVERIFY(listed(explorer.get(), 4));

        // A file the table changed in place is read again: its new size shows. A
        // rename follows. The folder's watcher holds its news meanwhile, so that
        // only the table's word can bring them.
        FS::WatcherEngine *engine = FS::WatcherEngine::instance();
        const int latency = engine->latency();
        engine->setLatency(3600 * 1000);
        QImage wider(60, 20, QImage::Format_RGB32);
        wider.fill(qRgb(20, 140, 60));
        QVERIFY(wider.save(file("a", "1.png")));
        table->emitChanged(file("a", "1.png"), file("a", "1.png"));
        QVERIFY(LvTest::waitFor([&] {
            const QModelIndex changed = explorer->fileModel()->index(file("a", "1.png"));
            return changed.data(ImageFileModel::FileItemRole).value<FileItem>().width == 60;
        }));
        QVERIFY(QFile::rename(file("a", "6.png"), file("a", "7.png")));
        table->emitRenamed(file("a", "6.png"), file("a", "7.png"));
        QVERIFY(explorer->fileModel()->index(file("a", "7.png")).isValid());
        QVERIFY(!explorer->fileModel()->index(file("a", "6.png")).isValid());
        QVERIFY(QFile::remove(file("a", "7.png")));
        engine->setLatency(latency);
        engine->deliverNow();
    }

    // Delete asks through the file operations' question, and only Yes removes;
    // without the confirmation setting nothing is asked.
    void deleteThroughThePrompt()
    {
        QVERIFY(QFile::copy(file("b", "4.png"), file("c", "8.png")));
        QVERIFY(QFile::copy(file("b", "5.png"), file("c", "9.png")));
        auto explorer = newExplorer();
        QVERIFY(explorer);
        QVERIFY(start(explorer.get(), ExplorerWidget::ListMode));
        explorer->setCurrentPath(folder("c"));
        // Folder a has three files too: wait for c's own.
        QVERIFY(LvTest::waitFor([&] { return explorer->fileModel()->index(file("c", "8.png")).isValid(); }));
        QVERIFY(listed(explorer.get(), 3));
        QStringList asked;
        int answer = QMessageBox::No;
        FS::setPromptHandlerForTesting([&](const FS::Prompt &prompt) {
            asked << prompt.text;
            return answer;
        });
        ImageListView *grid = explorer->imageListView();
        explorer->setSelectedImagePath(file("c", "8.png"));
        grid->selectionModel()->select(grid->currentIndex(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(explorer->handleAction(16));
        QCOMPARE(asked, QStringList{"Move \"8.png\" to the Trash?"});
        QVERIFY(QFileInfo::exists(file("c", "8.png")));

        answer = QMessageBox::Yes;
        grid->selectAll();
        QVERIFY(explorer->handleAction(16));
        QCOMPARE(asked.last(), QString("Move the 3 selected files to the Trash?"));
        QVERIFY(listed(explorer.get(), 0));
        QVERIFY(!QFileInfo::exists(file("c", "8.png")));

        // Without the confirmation: nothing asked; with nothing selected: nothing.
        QVERIFY(QFile::copy(file("b", "4.png"), file("c", "10.png")));
        QVERIFY(listed(explorer.get(), 1));
        CoConfig::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
        asked.clear();
        grid->selectionModel()->clear();
        QVERIFY(explorer->handleAction(16));
        grid->selectAll();
        QVERIFY(explorer->handleAction(16));
        QVERIFY(asked.isEmpty());
        QVERIFY(listed(explorer.get(), 0));
    }

    // A real tab on the real panel: every call reaches the panel and every event
    // comes back to the tab's hooks.
    void tabOnTheRealPanel()
    {
        auto explorer = newExplorer();
        QVERIFY(explorer);
        RecordingTab tab;
        tab.setExplorerWidget(explorer.get());
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        tab.requestExploperChangePath(folder("b"), 100);
        QVERIFY(tab.hooks.isEmpty());
        QVERIFY(start(explorer.get(), ExplorerWidget::ListMode));
        QCOMPARE(tab.hooks, QStringList{"pathChanged:b:100"});
        QCOMPARE(tab.explorerPath(), folder("b"));
        QCOMPARE(tab.explorerPathHistory(), explorer->pathHistory());
        tab.setExplorerPath(folder("a"));
        QCOMPARE(tab.hooks.last(), QString("pathChanged:a:0"));
        QVERIFY(listed(explorer.get(), 3));

        // Clicks in the grid, the neighbours of a file, selection.
        ImageListView *grid = explorer->imageListView();
        const QModelIndex second = explorer->fileModel()->index(file("a", "2.png"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(second).center());
        QCOMPARE(tab.hooks.last(), QString("imageClicked:2.png"));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(second).center());
        QCOMPARE(tab.hooks.last(), QString("imageDoubleClicked:2.png"));
        tab.hooks.clear();
        tab.selectPrevNextImage(file("a", "2.png"), 1);
        tab.selectPrevNextImage(file("a", "2.png"), -1);
        tab.selectPrevNextImage(file("a", "3.png"), 1);  // the last: nothing
        tab.selectPrevNextImage(file("a", "1.png"), 0);  // the first: nothing
        tab.selectPrevNextImage(file("b", "9.png"), -1); // unknown: the first row
        QCOMPARE(tab.hooks, (QStringList{"imageClicked:3.png", "imageClicked:1.png", "imageClicked:1.png"}));
        tab.setSelectedImagePath(file("a", "3.png"));
        QCOMPARE(grid->currentIndex().data(ImageFileModel::FileNameRole).toString(), QString("3.png"));
        tab.setSelectedImagePath(file("b", "9.png"));
        QCOMPARE(grid->currentIndex().data(ImageFileModel::FileNameRole).toString(), QString("3.png"));

        // The preview: a loaded picture is reported, an unreadable one is not; a
        // click names the preview path.
        explorer->setPendingViewMode(ExplorerWidget::PreviewMode);
        explorer->commitPendingViewMode();
        tab.hooks.clear();
        tab.setPreviewPath(file("a", "1.png"));
        QCOMPARE(tab.previewPath(), file("a", "1.png"));
        QVERIFY(LvTest::waitFor([&] { return tab.hooks.contains("previewLoaded:1.png"); }));
        QTest::mouseClick(explorer->thumbnailView(), Qt::LeftButton);
        QCOMPARE(tab.hooks.last(), QString("previewClicked:1.png"));
        tab.setPreviewPath(QString());
        QVERIFY(explorer->thumbnailView()->currentImage().isNull());

        // The window's requests travel as the explorer's own signals.
        QSignalSpy lock(explorer.get(), &CommExplorerWidget::lockFloatingRequested);
        QSignalSpy mode(explorer.get(), &CommExplorerWidget::setVisibilityModeRequested);
        tab.lockExplorerFloating(true);
        tab.setExplorerVisibilityMode(true);
        QCOMPARE(lock.count(), 1);
        QCOMPARE(lock.first().first().toBool(), true);
        QCOMPARE(mode.first().first().toBool(), true);

        // Every event also reaches the tab's event hook, visible or not.
        tab.hide();
        tab.events.clear();
        tab.hooks.clear();
        tab.setExplorerPath(folder("c"));
        QCOMPARE(tab.events, QStringList{"pathChanged"});
        QVERIFY(tab.hooks.isEmpty());
    }

    // Pause empties the grid; resume lists the folder again. A re-dock keeps the
    // grid's scroll position.
    void pauseResumeAndRedock()
    {
        auto explorer = newExplorer();
        QVERIFY(explorer);
        QVERIFY(start(explorer.get(), ExplorerWidget::ListMode));
        QVERIFY(listed(explorer.get(), 3));
        explorer->pauseThumbnail();
        QCOMPARE(explorer->fileModel()->rowCount(), 0);
        explorer->resumeThumbnail();
        QVERIFY(listed(explorer.get(), 3));

        explorer->imageListView()->setScale(100);
        explorer->resize(300, 300);
        QScrollBar *bar = explorer->imageListView()->verticalScrollBar();
        QVERIFY(LvTest::waitFor([&] { return bar->maximum() > 0; }));
        bar->setValue(bar->maximum());
        const int kept = bar->value();
        explorer->panelChangeStarted();
        bar->setValue(0);
        explorer->panelChangeFinished();
        QVERIFY(LvTest::waitFor([&] { return bar->value() == kept; }));
    }
};

} // namespace

LV_TEST_CLASS(TstExplorerWidget)
#include "tst_explorerwidget.moc"
