// The metadata dialogs as the viewer reaches them once the module registered them:
// offered in the context menus of the tab, the loupe and full screen and behind the
// information pane's edit button only while the batch runs exist too; an accepted
// dialog starts the metadata run with what it yielded, a cancelled one nothing.
#include "LvTest.h"

#include "../fullscreen/LoupeFixture.h"
#include "../viewer/ViewerActionsDoubles.h"
#include "../viewer/ViewerTabFixture.h"
#include "CoIconButton.h"
#include "FullScreenView.h"
#include "IMGInfoHolder.h"
#include "ImageInfoFrame.h"
#include "ImageListView.h"
#include "ImageZoomView.h"
#include "MetaDataEditBaseFrame.h"
#include "MetaDataEditDialog.h"
#include "MetaDataPasteDialog.h"
#include "MetaFixture.h"
#include "MetaTimeEditDialog.h"
#include "MetaTimeEditItemModel.h"
#include "MimeUtils.h"
#include "ViewerModule.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The texts of the menu entries, in menu order. The list serves as a filter for the submenu and as
// the expected result, so a changed text or order in the menu must be followed here.
const QStringList kServiceCommands{"Edit Metadata", "Edit Date Taken", "Paste Metadata"};

// The batch double registered for the life of the object.
struct ServiceBatchDouble
{
    // The member is constructed before this body runs and destroyed after the destructor's body,
    // so the registered pointer is valid for as long as it is set. Two of these must not overlap:
    // the end of either one unregisters the service.
    ServiceBatchDouble() { ViewerServices::setBatchService(&batch); }
    ~ServiceBatchDouble() { ViewerServices::setBatchService(nullptr); }
    FakeBatchService batch;
};

// The visible entries of the metadata submenu of the next context menu, which is
// closed afterwards; open opens it.
QStringList serviceMetadataEntriesOf(const std::function<void()> &open)
{
    QStringList entries;
    bool seen = false;
    // Set up before open() is called, because a context menu may run its own event loop and open()
    // would then not return until the menu is closed.
    whenPopup([&](QMenu *menu) {
        seen = true;
        for (QAction *action : menu->actions()) {
            if (!action->menu() || !action->isVisible() || action->text() != QStringLiteral("Metadata"))
                continue;
            // A disabled entry is kept but marked with " (off)", so that it fails the comparison
            // with the plain texts instead of passing as offered.
            for (QAction *entry : action->menu()->actions())
                if (entry->isVisible() && !entry->isSeparator() && kServiceCommands.contains(entry->text()))
                    entries << entry->text() + (entry->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
    });
    open();
    // Covers a menu that appears some time after open() has returned.
    LvTest::waitFor([&seen] { return seen; });
    // Without this a menu that never came up would look like one without metadata entries, which
    // is exactly what is expected when no batch service is registered.
    if (!seen)
        entries << QStringLiteral("no menu");
    return entries;
}

void serviceSendContextMenu(QWidget *widget)
{
    // The event carries the point twice, in the widget's own coordinates and in those of the
    // screen. sendEvent() delivers it directly, before it returns.
    const QPoint at = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

// Must be called before the command that opens the dialog, as the command does not return while
// the dialog is open. It waits up to 10 seconds for the load, so that act works on filled fields.
template<typename Dialog> void whenServiceDialogLoaded(const std::function<void(Dialog *)> &act)
{
    // act is captured by copy because the handler runs after this function has returned.
    whenModal<Dialog>([act](Dialog *d) {
        LvTest::waitFor([d] { return !d->isLoading(); }, 10000);
        act(d);
    });
}

// The viewer's command table on a selection, with the batch double: a command runs
// its dialog, which the test answers, and what the batch was asked to run.
struct ServiceCommandStage
{
    explicit ServiceCommandStage(const QList<QString> &selection)
    {
        handler.selection = selection;
        table.setHandler(&handler);
    }
    // triggerAction() returns when the dialog has been answered. The result is the last processor
    // the batch double created, or null if there is none, as after a cancelled dialog.
    FakeProcessor *run(int code)
    {
        table.triggerAction(code);
        return services.batch.last();
    }

    // The order of the members matters. The batch service is registered before the command table
    // is built and unregistered after it is gone, and the table receives a pointer to owner, which
    // therefore has to come before it.
    ServiceBatchDouble services;
    RecordingHandler handler;
    QWidget owner;
    ViewerActions table{{}, true, &owner};
};

} // namespace

class TestMetaDataService : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;
    QList<QString> mPhotos; // 1.jpg to 3.jpg: artists A, B, C, taken 10:05, 10:00, 09:00

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(LoupeFixture::prepareLoupe());
        // Done once for the class and before any view or command table is built, since they find
        // the metadata dialogs through this registration.
        ViewerModule::registerModule();
        mRoot = LvTest::newTempDir(mHolder);
        QVERIFY(QDir().mkpath(mRoot + "/photos"));
        mPhotos = MetaFixture::write(mRoot + "/photos",
                                     {{"A", "3", "2024:05:01 10:05:00", true},
                                      {"B", {}, "2024:05:01 10:00:00", false},
                                      {"C", {}, "2024:05:01 09:00:00", false}});
        QCOMPARE(mPhotos.size(), 3);
    }

    // Fills the clipboard with the metadata of the first photo before each test: artist A, rating
    // 3, the capture time and a position. The paste tests below rely on it.
    void init()
    {
        const IMG::Exif exif(mPhotos.first());
        QWidget owner;
        MimeUtils::copyExifToClipboard(&owner, IMG::InfoHolder(mPhotos.first(), QSize(8, 6), QPoint(72, 72), 0, exif));
    }

    void offeredInEveryView_data()
    {
        QTest::addColumn<bool>("withBatch");
        QTest::newRow("with the batch runs") << true;
        QTest::newRow("without") << false;
    }

    void offeredInEveryView()
    {
        QFETCH(bool, withBatch);
        // Declared before the views so that it is destroyed after them; the service stays
        // registered for their whole life. In the row without batch the pointer is null and
        // nothing gets registered.
        std::unique_ptr<ServiceBatchDouble> batch(withBatch ? new ServiceBatchDouble : nullptr);
        const QStringList expected = withBatch ? kServiceCommands : QStringList();

        auto stage = ViewerTabFixture::newStage(mRoot + "/photos");
        QVERIFY(stage);
        ViewerWidget *tab = stage->tab.get();
        QVERIFY(ViewerTabFixture::showListed(tab));
        QAbstractItemView *list = tab->listView();
        const QModelIndex first = tab->fileModel()->index(0, 0);
        // The list lays out its items after it is shown. Until the first one has a valid rectangle
        // there is no point to open the menu at.
        QTRY_VERIFY(list->visualRect(first).isValid());
        // The signal is emitted directly, in place of a right click, with the centre of the first
        // item as its position.
        QCOMPARE(serviceMetadataEntriesOf([&] { Q_EMIT list->customContextMenuRequested(list->visualRect(first).center()); }),
                 expected);

        LoupeFixture::LoupeStage loupe;
        QVERIFY(loupe.load(mRoot + "/photos"));
        loupe.setCurrentRow(0);
        loupe.loupe->start();
        QVERIFY(loupe.waitShown());
        // The event goes to the cell that shows the photo and not to the loupe window.
        QCOMPARE(serviceMetadataEntriesOf([&] { serviceSendContextMenu(loupe.loupe->currentCell()); }), expected);

        QWidget window;
        window.resize(800, 600);
        auto *full = new FullScreenView(&window);
        full->start(mPhotos, 0, 0);
        // Shown as a normal window of a fixed size, so that the test does not depend on the screen
        // it runs on.
        full->showNormal();
        full->setGeometry(0, 0, 1000, 700);
        QCoreApplication::processEvents();
        // Starts the delayed loading at once. The menu is opened after the first photo has arrived
        // in the view, as the path check below waits for.
        QVERIFY(LvTest::fireTimer(full->loadingTimer()));
        QTRY_COMPARE(full->zoomView()->imagePath(), mPhotos.first());
        QCOMPARE(serviceMetadataEntriesOf([&] { serviceSendContextMenu(full); }), expected);
    }

    void infoEditButtonForAJpeg_data()
    {
        QTest::addColumn<bool>("withBatch");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        // The first row has everything the button needs. Each of the others takes away one
        // condition, the file type or the batch service, and must turn the button off.
        QTest::newRow("jpeg") << true << "a.jpg" << true;
        QTest::newRow("gif, which the runs cannot write") << true << "a.gif" << false;
        QTest::newRow("jpeg without the batch runs") << false << "a.jpg" << false;
    }

    void infoEditButtonForAJpeg()
    {
        QFETCH(bool, withBatch);
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        std::unique_ptr<ServiceBatchDouble> batch(withBatch ? new ServiceBatchDouble : nullptr);
        ImageInfoFrame frame;
        // Neither a.jpg nor a.gif is written to disk. The frame receives a name, some sizes and an
        // empty Exif, so the file type can be told from the name alone.
        frame.setFile(IMG::InfoHolder(mRoot, name, 100, 1, 1, QSize(10, 10), 0, IMG::Exif()));
        QCOMPARE(LvTest::child<CoIconButton>(&frame, "editButton")->isEnabled(), enabled);
    }

    void acceptedEditRunsTheFieldsOnEveryFile()
    {
        ServiceCommandStage stage(mPhotos.mid(0, 2));
        whenServiceDialogLoaded<MetaDataEditDialog>([](MetaDataEditDialog *d) {
            MetaDataEditBaseFrame *artist = d->frame("artist");
            // The mode has to be switched for the typed name to end up in the data of the run.
            artist->modeBox()->setCurrentIndex(1);
            auto *edit = LvTest::child<QLineEdit>(artist, "edit");
            // Selecting everything first makes the typed text replace what the field holds instead
            // of adding to it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("Bea"));
            QTest::mouseClick(d->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        FakeProcessor *run = stage.run(ViewerActions::EditMetadata);
        QVERIFY(run);
        QCOMPARE(run->worker, ViewerBatchProcessor::ExifWorker);
        QCOMPARE(run->files, mPhotos.mid(0, 2));
        QCOMPARE(run->parameters.value("operation").toInt(), 3);
        QCOMPARE(run->parameters.value("title").toString(), QStringLiteral("Edit Metadata"));
        // The whole map is compared, so a field the user left alone must not appear in it and be
        // written to the files.
        QCOMPARE(run->parameters.value("data").toMap(), (QVariantMap{{"artist", QStringLiteral("Bea")}}));
        QCOMPARE(run->startCount, 1);
    }

    void acceptedPasteRunsTheCheckedValues()
    {
        // The second and third photo, whose own artists are B and C. An A in the result can
        // therefore only come from the clipboard.
        ServiceCommandStage stage(mPhotos.mid(1));
        whenServiceDialogLoaded<MetaDataPasteDialog>([](MetaDataPasteDialog *d) {
            QTest::mouseClick(LvTest::child<CoIconButton>(d, "checkNone"), Qt::LeftButton);
            for (const char *id : {"artist", "rating"}) {
                QCheckBox *box = d->checkBox(id);
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            }
            QTest::mouseClick(d->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        FakeProcessor *run = stage.run(ViewerActions::PasteMetadata);
        QVERIFY(run);
        QCOMPARE(run->worker, ViewerBatchProcessor::ExifWorker);
        QCOMPARE(run->files, mPhotos.mid(1));
        QCOMPARE(run->parameters.value("operation").toInt(), 3);
        QCOMPARE(run->parameters.value("title").toString(), QStringLiteral("Paste Metadata"));
        // The rating is expected as the number 3, not as text, just as the dialog's parameters()
        // yields it.
        QCOMPARE(run->parameters.value("data").toMap(), (QVariantMap{{"artist", QStringLiteral("A")}, {"rating", 3}}));
        QCOMPARE(run->startCount, 1);
    }

    void acceptedCaptureTimesRunOneTimePerFile()
    {
        ServiceCommandStage stage(mPhotos);
        // Filled while the dialog is open, since the dialog no longer exists when the run is
        // examined.
        QList<QString> dialogOrder;
        whenServiceDialogLoaded<MetaTimeEditDialog>([&dialogOrder](MetaTimeEditDialog *d) {
            auto *corrected = LvTest::child<QDateTimeEdit>(d, "shiftCorrected");
            // The difference between the original and the corrected time is what the dialog
            // applies to every photo, here 3600 seconds.
            corrected->setDateTime(corrected->dateTime().addSecs(3600));
            for (const auto &row : d->model()->toList())
                dialogOrder << row.first;
            QTest::mouseClick(d->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        FakeProcessor *run = stage.run(ViewerActions::EditCaptureTime);
        QVERIFY(run);
        QCOMPARE(run->worker, ViewerBatchProcessor::ExifWorker);
        QCOMPARE(run->parameters.value("operation").toInt(), 4);
        // The run must take the files in the order of the dialog's model, which need not be the
        // order of the selection.
        QCOMPARE(run->files, dialogOrder);
        QCOMPARE(run->files.size(), 3);
        // Keyed by path, so that the expected times hold in whatever order the files come.
        const QMap<QString, QDateTime> taken{{mPhotos.at(0), QDateTime({2024, 5, 1}, {10, 5}, Qt::UTC)},
                                             {mPhotos.at(1), QDateTime({2024, 5, 1}, {10, 0}, Qt::UTC)},
                                             {mPhotos.at(2), QDateTime({2024, 5, 1}, {9, 0}, Qt::UTC)}};
        QCOMPARE(run->perFileData.size(), 3);
        // Entry i of the per-file data belongs to file i, so both lists must stay in step. 1.jpg,
        // taken at 10:05, has to become 11:05.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(run->perFileData.at(i).toDateTime(), taken.value(run->files.at(i)).addSecs(3600));
    }

    void cancelledDialogsRunNothing()
    {
        ServiceCommandStage stage(mPhotos);
        int cancelled = 0;
        // Takes a plain QDialog and looks up its button box as a child, so one lambda serves all
        // three dialog types.
        const auto cancel = [&cancelled](QDialog *d) {
            ++cancelled;
            QTest::mouseClick(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        };
        whenServiceDialogLoaded<MetaDataEditDialog>(cancel);
        QVERIFY(!stage.run(ViewerActions::EditMetadata));
        whenServiceDialogLoaded<MetaDataPasteDialog>(cancel);
        QVERIFY(!stage.run(ViewerActions::PasteMetadata));
        whenServiceDialogLoaded<MetaTimeEditDialog>(cancel);
        QVERIFY(!stage.run(ViewerActions::EditCaptureTime));
        // Shows that each dialog really opened and was cancelled. A command that did nothing at
        // all would also leave the batch without a run.
        QCOMPARE(cancelled, 3);
        QVERIFY(stage.services.batch.processors.isEmpty());
    }
};

LV_TEST_CLASS(TestMetaDataService)
#include "tst_metadataservice.moc"
