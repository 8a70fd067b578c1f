// The Animated GIF tab and its bar driven as a user: files opened and selected,
// drops on the preview, pausing while hidden or inactive, the preview's menu, the
// counter and the buttons without frames, the strip menu's open and paste
// requests, the paste keys, the open dialog's folder, and the tab in the window.
#include "AniGifTabFixture.h"

#include "AniGifAlphaDialog.h"

#include "BackgroundBrushButton.h"
#include "CoIconButton.h"
#include "CommTabRegistry.h"
#include "FS.h"
#include "MainWindow.h"
#include "TestModal.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <memory>

using namespace AniGifFixture;

namespace {

// A drag that enters the widget and drops there; whether the drop was accepted as a copy.
bool dropOn(QWidget *target, const QMimeData &data)
{
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction)
        return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

QMimeData *filesData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

} // namespace

class TstAniGifWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }
    void cleanup()
    {
        FS::setBundleFoldersForTesting({});
        QApplication::clipboard()->clear();
    }

    // Opened files are appended and become the selection, the first of them current.
    void openedFilesAreSelected()
    {
        AniGifTab t;
        t.addFrames({500, 500});
        t.selectRows({0});
        QStringList files;
        for (int i = 0; i < 3; ++i)
            files << writeImage(mDir, QStringLiteral("open%1.png").arg(i), solid(QSize(30, 20), Qt::blue));
        t.tab.loadFiles(files);
        // The files are read off the window's thread; their rows come after.
        QCOMPARE(t.model()->rowCount(), 2);
        QTRY_COMPARE(t.model()->rowCount(), 5);
        QCOMPARE(t.selectedRows(), (QList<int>{2, 3, 4}));
        QCOMPARE(t.strip()->currentIndex().row(), 2);
        QCOMPARE(t.preview()->currentRow(), 2);
        QCOMPARE(t.bar()->counter()->text(), QStringLiteral("3/5"));
        // A double-click in the explorer adds one more.
        t.tab.explorerImageDoubleClicked(files.first());
        QTRY_COMPARE(t.selectedRows(), QList<int>{5});
    }

    // Pictures with soft edges dropped on the tab are asked about once they are read,
    // each in turn: a cancel ends that drop with the frames before it, and a load given
    // meanwhile comes in after them. A list emptied before a load's files are read
    // takes none of them.
    void softPicturesAskOnceRead()
    {
        AniGifTab t;
        t.addFrames({500, 500});
        QStringList soft;
        for (int i = 0; i < 3; ++i)
            soft << writeImage(mDir, QStringLiteral("soft%1.png").arg(i), softEdged(QSize(20, 10), {100, 201}));
        const QString plain = writeImage(mDir, "plain.png", solid(QSize(12, 8), Qt::green));
        QStringList answers{"applyButton", "cancelButton"};
        std::function<void()> answer = [&] {
            whenModal<AniGifAlphaDialog>(
                [&](AniGifAlphaDialog *dialog) {
                    const QString button = answers.takeFirst();
                    if (!answers.isEmpty())
                        answer();
                    QTest::mouseClick(LvTest::child<QPushButton>(dialog, button.toLatin1().constData()),
                                      Qt::LeftButton);
                },
                5000);
        };
        answer();
        std::unique_ptr<QMimeData> files(filesData(soft));
        QVERIFY(dropOn(t.preview(), *files));
        t.tab.explorerImageDoubleClicked(plain);
        QTRY_COMPARE(t.model()->rowCount(), 4);
        QVERIFY(answers.isEmpty());
        QCOMPARE(t.model()->index(2, 0).data(AniGifListModel::FileNameRole).toString(), QStringLiteral("soft0.png"));
        QCOMPARE(t.model()->index(3, 0).data(AniGifListModel::FileNameRole).toString(), QStringLiteral("plain.png"));
        QCOMPARE(t.selectedRows(), QList<int>{3});

        t.tab.explorerImageDoubleClicked(plain);
        t.model()->clear();
        QTest::qWait(300);
        QCOMPARE(t.model()->pendingLoads(), 0);
        QCOMPARE(t.model()->rowCount(), 0);
    }

    // Drops on the preview are taken as copies; what carries no picture adds
    // nothing and keeps the selection.
    void dropsOnThePreview()
    {
        AniGifTab t;
        t.addFrames({500, 500});
        t.selectRows({1});
        QMimeData text;
        text.setText(QStringLiteral("not a picture"));
        QVERIFY(dropOn(t.preview(), text));
        QCOMPARE(t.model()->rowCount(), 2);
        QCOMPARE(t.selectedRows(), QList<int>{1});
        std::unique_ptr<QMimeData> files(filesData({writeImage(mDir, "drop.png", solid(QSize(10, 10), Qt::red)),
                                                    writeGif(mDir, "drop.gif", {5, 6, 7}, QSize(4, 4))}));
        QVERIFY(dropOn(t.preview(), *files));
        QTRY_COMPARE(t.model()->rowCount(), 6);
        QCOMPARE(t.selectedRows(), (QList<int>{2, 3, 4, 5}));
        QCOMPARE(t.times().mid(3), (QList<int>{50, 60, 70}));
    }

    // Hidden (another tab shown), the tab pauses; shown, it resumes as the user left it.
    void hidingPausesAndResumes()
    {
        QWidget window;
        window.resize(1000, 700);
        auto *tab = new AniGifWidget(&window);
        tab->resize(1000, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        tab->listModel()->loadImages({qMakePair(solid(QSize(20, 20), Qt::red), QStringLiteral("a.png")),
                                      qMakePair(solid(QSize(20, 20), Qt::blue), QStringLiteral("b.png"))},
                                     -1, nullptr, nullptr);
        AniGifFrame *preview = tab->preview();
        QVERIFY(preview->frameTimer()->isActive());
        tab->hide();
        QVERIFY(!preview->isPlay());
        QVERIFY(!preview->frameTimer()->isActive());
        tab->show();
        QVERIFY(preview->isPlay());
        QVERIFY(preview->frameTimer()->isActive());
        // The user's pause survives hiding and showing.
        QTest::mouseClick(tab->bottomFrame()->pauseButton(), Qt::LeftButton);
        tab->hide();
        tab->show();
        QVERIFY(!preview->isPlay());
        QVERIFY(tab->bottomFrame()->playButton()->isVisible());
    }

    // Deactivating the window pauses; activating resumes only while the tab shows.
    void deactivationPauses()
    {
        AniGifTab t;
        t.addFrames({500, 500});
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&t.tab, &deactivate);
        QVERIFY(!t.preview()->isPlay());
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&t.tab, &activate);
        QVERIFY(t.preview()->isPlay());
        QApplication::sendEvent(&t.tab, &deactivate);
        t.tab.hide();
        QApplication::sendEvent(&t.tab, &activate);
        QVERIFY(!t.preview()->isPlay());
        // Hidden while inactive, it still comes back playing once shown and active.
        t.tab.show();
        QApplication::sendEvent(&t.tab, &activate);
        QVERIFY(t.preview()->isPlay());
    }

    // A right-click on the preview opens the bar's more menu there.
    void previewMenuIsTheMoreMenu()
    {
        AniGifTab t;
        QStringList entries;
        QMenu *shown = nullptr;
        whenPopup([&](QMenu *menu) {
            shown = menu;
            entries = menuEntries(menu);
        });
        const QPoint at(40, 50);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, t.preview()->mapToGlobal(at));
        QApplication::sendEvent(t.preview(), &event);
        QCOMPARE(shown, t.bar()->moreMenu());
        QCOMPARE(entries.first(), t.bar()->openAction()->text());
        QCOMPARE(entries.size(), 2); // open and paste, the paste off with nothing to paste
        QVERIFY(entries.last().endsWith(QStringLiteral(" (off)")));
        QVERIFY(event.isAccepted());
    }

    // The counter and the buttons follow the frames; Save only with frames.
    void counterAndButtons()
    {
        AniGifTab t;
        QCOMPARE(t.bar()->counter()->text(), QString());
        QVERIFY(!t.bar()->backgroundButton()->isEnabled());
        QVERIFY(!t.bar()->playButton()->isEnabled());
        QVERIFY(!t.bar()->pauseButton()->isEnabled());
        QVERIFY(t.bar()->pauseButton()->isVisible());
        QVERIFY(t.bar()->openButton()->isEnabled());
        QVERIFY(t.bar()->moreButton()->isEnabled());
        QVERIFY(t.bar()->counter()->minimumWidth() >= t.bar()->counter()->fontMetrics().horizontalAdvance("999/999"));
        QCOMPARE(t.bar()->saveButton()->iconName(), QStringLiteral("nav_save"));
        QCOMPARE(t.bar()->saveButton()->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_S));
        QVERIFY(t.bar()->saveButton()->property("_emphasis").toBool());
        QVERIFY(!t.bar()->saveButton()->isEnabled());

        t.addFrames(QVector<int>(12, 500).toList());
        QTest::mouseClick(t.bar()->pauseButton(), Qt::LeftButton);
        t.selection()->setCurrentIndex(t.model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(t.bar()->counter()->text(), QStringLiteral("3/12"));
        QVERIFY(t.bar()->backgroundButton()->isEnabled());
        QVERIFY(t.bar()->playButton()->isEnabled());
        QVERIFY(t.bar()->saveButton()->isEnabled());
        t.strip()->removeAllFiles();
        QCOMPARE(t.bar()->counter()->text(), QString());
        QVERIFY(!t.bar()->playButton()->isEnabled());
        QVERIFY(!t.bar()->saveButton()->isEnabled());
    }

    // The strip menu's "open" runs the open dialog, "paste" pastes; "Open" is no request.
    void stripMenuRequests()
    {
        AniGifTab t;
        int dialogs = 0;
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            ++dialogs;
            dialog->reject();
        });
        t.bar()->processListContextMenu(QStringLiteral("open"));
        QCOMPARE(dialogs, 1);
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            ++dialogs;
            dialog->reject();
        }, 400);
        t.bar()->processListContextMenu(QStringLiteral("Open"));
        QTest::qWait(500);
        QCOMPARE(dialogs, 1);

        QApplication::clipboard()->setImage(solid(QSize(12, 9), Qt::magenta));
        t.bar()->processListContextMenu(QStringLiteral("paste"));
        QCOMPARE(t.model()->rowCount(), 1);
        QCOMPARE(t.model()->index(0, 0).data(AniGifListModel::ImageRole).value<QImage>().size(), QSize(12, 9));
        // The paste keys paste too.
        t.strip()->setFocus();
        QApplication::setActiveWindow(&t.tab);
        QVERIFY(QTest::qWaitForWindowActive(&t.tab));
        QTest::keyClick(t.strip(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(t.model()->rowCount(), 2);
        QCOMPARE(t.selectedRows(), QList<int>{1});
    }

    void openDialogFolder_data()
    {
        QTest::addColumn<bool>("bundle");
        QTest::newRow("plain folder") << false;
        QTest::newRow("bundle") << true;
    }

    // The open dialog stores the first file's folder unless it is a bundle.
    void openDialogFolder()
    {
        QFETCH(bool, bundle);
        const QString folder = mDir + (bundle ? "/pack.bundle" : "/plain");
        QDir().mkpath(folder);
        const QString path = writeImage(folder, "open.png", solid(QSize(30, 30), Qt::green));
        if (bundle)
            FS::setBundleFoldersForTesting({folder});
        AniGifTab t;
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            chooseFile(dialog, path);
            static_cast<QDialog *>(dialog)->accept();
        });
        QTest::mouseClick(t.bar()->openButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return t.model()->rowCount() == 1; }, 3000));
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Common/OpenPath"), QString()), bundle ? QString() : folder);
        QCOMPARE(t.model()->index(0, 0).data(AniGifListModel::FilePathRole).toString(), path);
    }

    // The tab row shows "anigif" once the tab is registered; drops on its button add frames.
    void tabInTheWindow()
    {
        QVERIFY(!CommTabRegistry::hasFactory(QStringLiteral("anigif")));
        AniGifWidget::registerTab();
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("intro"));
        MainWindow window(false);
        window.resize(1200, 800);
        window.show();
        QAbstractButton *button = window.tabButton(QStringLiteral("anigif"));
        QVERIFY(button);
        QVERIFY(button->isVisible());
        std::unique_ptr<QMimeData> files(filesData({writeImage(mDir, "tab1.png", solid(QSize(20, 20), Qt::red)),
                                                    writeImage(mDir, "tab2.png", solid(QSize(20, 20), Qt::blue))}));
        dropOn(button, *files);
        QCOMPARE(window.currentTab(), QStringLiteral("anigif"));
        auto *tab = qobject_cast<AniGifWidget *>(window.tabs().value(QStringLiteral("anigif")));
        QVERIFY(tab);
        QTRY_COMPARE(tab->listModel()->rowCount(), 2);
        CommTabRegistry::unregisterTab(QStringLiteral("anigif"));
    }

    // Frames dragged along the strip with the pointer land where they are dropped:
    // the selected block when the pressed frame is in it, the pressed frame alone
    // when every frame is selected (as after opening them), which could go nowhere
    // as a block. A drop back on its own place changes nothing. The window system's
    // drag loop runs the drag, so this runs on an X server (its Xvfb entry).
    void framesReorderByDraggingInTheStrip_data()
    {
        QTest::addColumn<QList<int>>("selected"); // empty: every frame, as opened
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("onto"); // the frame whose left half takes the drop
        QTest::addColumn<QString>("order");
        QTest::newRow("every frame selected, first behind the third") << QList<int>() << 0 << 3 << "f1 f2 f0 f3";
        QTest::newRow("every frame selected, last to the front") << QList<int>() << 3 << 0 << "f3 f0 f1 f2";
        QTest::newRow("one selected, another dragged") << QList<int>{0} << 2 << 1 << "f0 f2 f1 f3";
        QTest::newRow("a selected block to the front") << QList<int>{1, 2} << 2 << 0 << "f1 f2 f0 f3";
        QTest::newRow("back onto its own place") << QList<int>{1} << 1 << 1 << "f0 f1 f2 f3";
    }
    void framesReorderByDraggingInTheStrip()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("a drag needs the window system's drag loop (the Xvfb run of this test)");
        QFETCH(QList<int>, selected);
        QFETCH(int, from);
        QFETCH(int, onto);
        QFETCH(QString, order);
        AniGifWidget::registerTab();
        const std::shared_ptr<void> unregister(nullptr,
                                               [](void *) { CommTabRegistry::unregisterTab(QStringLiteral("anigif")); });
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("anigif"));
        MainWindow window(false);
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showTab(QStringLiteral("anigif"));
        auto *tab = qobject_cast<AniGifWidget *>(window.tabs().value(QStringLiteral("anigif")));
        QVERIFY(tab);
        // Four frames opened together, selected as the open dialog leaves them.
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        QStringList files;
        for (int i = 0; i < 4; ++i)
            files << writeImage(mDir, QStringLiteral("f%1.png").arg(i), solid(QSize(80, 60), colours[i]));
        tab->loadFiles(files);
        AniGifListModel *model = tab->listModel();
        HIconListView *strip = tab->listView();
        QVERIFY(LvTest::waitFor([&] { return strip->selectionModel()->selectedRows().size() == 4; }, 5000));
        if (!selected.isEmpty()) {
            strip->selectionModel()->clearSelection();
            for (int row : selected)
                strip->selectionModel()->select(model->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        strip->doItemsLayout();
        QTest::qWait(50);

        // In window coordinates, over the thumbnails (the band below them opens the
        // cell menu): the pressed cell's middle, and a little into the target's left half.
        QWindow *handle = window.windowHandle();
        auto at = [&](int row, int dx) {
            const QRect cell = strip->visualRect(model->index(row, 0));
            const QPoint p(cell.left() + (dx < 0 ? cell.width() / 2 : dx), cell.top() + cell.height() / 4);
            return strip->viewport()->mapTo(&window, p);
        };
        const QPoint press = at(from, -1);
        const QPoint drop = at(onto, 12);
        const int step = QApplication::startDragDistance() + 4;
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(handle, press + QPoint(step, 0));
        // The drag runs a loop of its own once the pointer has gone far enough; the
        // rest of the gesture comes from inside it.
        bool released = false;
        QTimer::singleShot(100, [&] {
            QTest::mouseMove(handle, (press + drop) / 2);
            QTest::mouseMove(handle, drop - QPoint(2, 0));
            QTest::mouseMove(handle, drop);
            QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, drop);
            released = true;
        });
        QTest::mouseMove(handle, press + QPoint(2 * step, 0));
        QVERIFY(LvTest::waitFor([&] { return released; }, 3000));
        QTest::qWait(50);

        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data(AniGifListModel::FileNameRole).toString().section('.', 0, 0);
        QCOMPARE(names.join(' '), order);
    }
};

LV_TEST_CLASS(TstAniGifWidget)
#include "tst_anigifwidget.moc"
