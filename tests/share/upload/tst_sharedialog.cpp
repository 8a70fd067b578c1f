/*
 * Runs the upload dialog against uploaders that only record what is asked of them. exec() blocks
 * in its own event loop, so a test first queues a step that runs inside that loop, emits the
 * uploader's signals as the service's answers and copies what the widgets show into local
 * variables. The step then closes the dialog, and the comparisons mostly follow once exec() has
 * returned. Calls are logged as strings, so one comparison covers their order and their arguments.
 */
#include "LvTest.h"
#include "TestModal.h"

#include "CoConfig.h"
#include "ShareCreateAlbumDialog.h"
#include "ShareDialog.h"
#include "ShareHandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// An uploader that records what the dialog asks of it; the test answers through
// its signals.
class RecordingHandler : public ShareHandler
{
public:
    RecordingHandler(const QString &name, bool albums) : mName(name), mAlbums(albums) {}

    QString name() const override { return mName; }
    void reset() override { calls << "reset"; }
    bool isAlbumSupported() const override { return mAlbums; }
    void listAlbum() override { calls << "list"; }
    void createAlbum(const QString &name, const QString &description) override
    {
        calls << "create:" + name + ":" + description;
    }
    bool isFormatSupported(const QString &) const override { return true; }
    void uploadPhoto(const QString &album, const QString &path, const QString &description, bool keep) override
    {
        // With album a1 and metadata kept this logs "upload:a1:/p/one.jpg:Holiday:1". An empty
        // album and description leave their places blank, as in "upload::/p/one.jpg::0".
        calls << QStringLiteral("upload:%1:%2:%3:%4").arg(album, path, description).arg(keep);
    }
    OAuth::OAuthBase *client() const override { return nullptr; }

    QStringList calls;

private:
    QString mName;
    bool mAlbums;
};

struct ShareDialogFixture
{
    ShareDialogFixture()
        : albums(new RecordingHandler("Picasa", true)), plain(new RecordingHandler("Twitter", false)),
          dialog(nullptr, {albums, plain})
    {
    }
    template<typename T> T *child(const char *name) { return LvTest::child<T>(&dialog, name); }
    // Reads the model and not the view; a cell or role without data gives an empty string.
    QString cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return dialog.model()->index(row, column).data(role).toString();
    }
    // Both uploaders must stay declared before dialog: members are initialised in the order of
    // declaration, and the dialog's constructor takes these pointers.
    RecordingHandler *albums;
    RecordingHandler *plain;
    ShareDialog dialog;
};

// Runs step once the dialog's own event loop is up, then closes the dialog.
void shareDialogWhileOpen(ShareDialog &dialog, const std::function<void()> &step)
{
    // The zero timer fires only when an event loop runs, which is inside exec(). step is captured
    // by copy because the function object passed in may be a temporary that is gone by then. What
    // step itself captures by reference lives in the test function, which is still waiting in
    // exec().
    QTimer::singleShot(0, &dialog, [&dialog, step] {
        step();
        dialog.reject();
    });
}

class TstShareDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The dialog stores the chosen album in the settings, so a choice made by one test would
        // otherwise preselect an album in the next.
        CoConfig::deleteCategory("ShareAlbum");
        // Drops an opener left by an earlier test, since it refers to a local list of that test.
        ShareDialog::setUrlOpenerForTesting(nullptr);
    }

    void unknownServiceReturnsAtOnce()
    {
        ShareDialogFixture f;
        // Service names are matched exactly: "picasa" does not find the uploader "Picasa", and no
        // uploader is named "facebook". Neither call may reach an uploader or show the dialog.
        QCOMPARE(f.dialog.exec("picasa", QList<QString>{"/x/a.jpg"}), 0);
        QCOMPARE(f.dialog.exec("facebook", QList<QString>{"/x/a.jpg"}), 0);
        QVERIFY(f.albums->calls.isEmpty() && f.plain->calls.isEmpty());
        QVERIFY(!f.dialog.isVisible());
    }

    void listsEntriesAndAlbums()
    {
        ShareDialogFixture f;
        CoConfig::setValue("ShareAlbum/Picasa", "id-b");
        // Results are carried out of the step in locals, because a failing check inside the lambda
        // would leave only the lambda and not the test.
        QStringList shown;
        QStringList items;
        QString selected;
        bool enabledBefore = true, enabledAfter = false;
        shareDialogWhileOpen(f.dialog, [&] {
            for (int row = 0; row < f.dialog.model()->rowCount(); ++row)
                shown << f.cell(row, 0) + "|" + f.cell(row, 0, ShareDialog::EntryRole) + "|" + f.cell(row, 1);
            // Joined with "or" here and with "and" after the listing: false now means that both
            // widgets are disabled, true later means that both are enabled.
            enabledBefore = f.child<QWidget>("controlWidget")->isEnabled() || f.child<QPushButton>("startButton")->isEnabled();
            // The ids arrive unsorted as c, a, b, and the titles would sort as Alpha, Middle,
            // Zulu, so order of arrival, order by title and order by id all differ.
            Q_EMIT f.albums->listAlbumFinished(true, {{"id-c", "Alpha"}, {"id-a", "Zulu"}, {"id-b", "Middle"}});
            auto *combo = f.child<QComboBox>("albumComboBox");
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i) + "=" + combo->itemData(i).toString();
            selected = combo->currentData().toString();
            enabledAfter = f.child<QWidget>("controlWidget")->isEnabled() && f.child<QPushButton>("startButton")->isEnabled();
        });
        QCOMPARE(f.dialog.exec("Picasa", QList<QString>{"/p/one.jpg", "/p/two.png", "/q/three.gif"}), 0);
        QCOMPARE(f.albums->calls, (QStringList{"reset", "list"}));
        QCOMPARE(shown, (QStringList{"one.jpg|/p/one.jpg|0", "two.png|/p/two.png|0", "three.gif|/q/three.gif|0"}));
        QVERIFY(!enabledBefore);
        QVERIFY(enabledAfter);
        // Ordered by id, not by title; the stored album chosen.
        QCOMPARE(items, (QStringList{"share/albumtooltip=", "Zulu=id-a", "Middle=id-b", "Alpha=id-c"}));
        QCOMPARE(selected, QString("id-b"));
        QCOMPARE(f.dialog.windowTitle(), QString("share/title"));

        // A stored album no longer listed is not chosen; the in-memory form shows its name.
        CoConfig::setValue("ShareAlbum/Picasa", "gone");
        QString name;
        // The same dialog runs a second time, so row 0 must now be the new entry and not one.jpg
        // from the first run.
        shareDialogWhileOpen(f.dialog, [&] {
            Q_EMIT f.albums->listAlbumFinished(true, {{"id-a", "Zulu"}});
            selected = f.child<QComboBox>("albumComboBox")->currentData().toString();
            name = f.cell(0, 0) + "|" + f.cell(0, 0, ShareDialog::EntryRole);
        });
        QImage picture(4, 4, QImage::Format_RGB32);
        QCOMPARE(f.dialog.exec("Picasa", "Untitled", IMG::Image(picture)), 0);
        // The placeholder entry carries an empty id, so an empty selection means that it is still
        // the current one.
        QCOMPARE(selected, QString());
        QCOMPARE(name, QString("Untitled|Untitled"));
    }

    void failedListingClosesTheDialog()
    {
        ShareDialogFixture f;
        // The step does not reject the dialog: the failed listing alone has to make exec() return.
        QTimer::singleShot(0, &f.dialog, [&] { Q_EMIT f.albums->listAlbumFinished(false, {}); });
        QCOMPARE(f.dialog.exec("Picasa", QList<QString>{"/p/one.jpg"}), 0);
        QVERIFY(!f.dialog.isVisible());
    }

    void uploadNeedsAnAlbum()
    {
        ShareDialogFixture f;
        QStringList callsAfterPlaceholder;
        QString stored;
        shareDialogWhileOpen(f.dialog, [&] {
            Q_EMIT f.albums->listAlbumFinished(true, {{"a1", "One"}});
            // The placeholder is still selected, so this click must not start an upload; the calls
            // are copied before the next steps add to them.
            QTest::mouseClick(f.child<QPushButton>("startButton"), Qt::LeftButton);
            callsAfterPlaceholder = f.albums->calls;
            // Index 0 is the placeholder, so 1 is the first real album.
            f.child<QComboBox>("albumComboBox")->setCurrentIndex(1);
            QTest::keyClicks(f.child<QPlainTextEdit>("plainTextEdit"), "Holiday");
            f.child<QCheckBox>("exifCheckBox")->setChecked(true);
            QTest::mouseClick(f.child<QPushButton>("startButton"), Qt::LeftButton);
            // Read before the dialog closes, which shows that the album is stored when the upload
            // starts and not on closing.
            stored = CoConfig::stringValue("ShareAlbum/Picasa", QString());
        });
        f.dialog.exec("Picasa", QList<QString>{"/p/one.jpg"});
        QCOMPARE(callsAfterPlaceholder, (QStringList{"reset", "list"}));
        QCOMPARE(f.albums->calls.last(), QString("upload:a1:/p/one.jpg:Holiday:1"));
        QCOMPARE(stored, QString("a1"));
    }

    void withoutAlbumsUploadSendsAtOnce()
    {
        ShareDialogFixture f;
        bool comboShown = true, buttonShown = true;
        shareDialogWhileOpen(f.dialog, [&] {
            Q_EMIT f.plain->listAlbumFinished(true, {});
            // Visibility has to be read while the dialog is open; once it is closed, its children
            // count as hidden whatever the dialog did with them.
            comboShown = f.child<QComboBox>("albumComboBox")->isVisible();
            buttonShown = f.child<QPushButton>("createAlbumButton")->isVisible();
            QTest::mouseClick(f.child<QPushButton>("startButton"), Qt::LeftButton);
        });
        f.dialog.exec("Twitter", QList<QString>{"/p/one.jpg"});
        QVERIFY(!comboShown && !buttonShown);
        // The listing is asked for even from a service without albums, and the upload goes out
        // with an empty album id.
        QCOMPARE(f.plain->calls, (QStringList{"reset", "list", "upload::/p/one.jpg::0"}));
    }

    void uploadsOneAfterAnotherAndStopsAtAFailure()
    {
        ShareDialogFixture f;
        QList<int> progress;
        QString errorShown;
        QStringList opened;
        ShareDialog::setUrlOpenerForTesting([&opened](const QUrl &url) { opened << url.toString(); });
        shareDialogWhileOpen(f.dialog, [&] {
            Q_EMIT f.plain->listAlbumFinished(true, {});
            QTest::mouseClick(f.child<QPushButton>("startButton"), Qt::LeftButton);
            // Bytes sent account for only 90 of the 100 percent: 50 of 100 shows as 45 and 100 of
            // 100 as 90. The rest is added when the service confirms the upload.
            Q_EMIT f.plain->uploadPhotoProgress(50, 100);
            progress << f.cell(0, 1).toInt();
            Q_EMIT f.plain->uploadPhotoProgress(100, 100);
            progress << f.cell(0, 1).toInt();
            Q_EMIT f.plain->uploadPhotoFinished(true, QString(), "https://photos.test/1");
            progress << f.cell(0, 1).toInt();
            // Registered before the error is emitted, so that it is in place when the message box
            // opens and can close it.
            whenModal<QMessageBox>([&errorShown](QMessageBox *box) {
                errorShown = box->text();
                box->button(QMessageBox::Close)->click();
            });
            // The second photo fails, and the third must not be asked for after that.
            Q_EMIT f.plain->uploadPhotoFinished(false, QString(), QString());
            Q_EMIT f.plain->error("Refused");
            QTRY_VERIFY_WITH_TIMEOUT(!errorShown.isEmpty(), 5000);

            // A completed status opens its web link; other cells and schemes do nothing.
            auto *view = f.child<QTreeView>("treeView");
            const auto clickCell = [view](const QModelIndex &index) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            };
            clickCell(f.dialog.model()->index(0, 2));
            clickCell(f.dialog.model()->index(1, 2));
            clickCell(f.dialog.model()->index(0, 0));
            // Replaces the link of the very cell that opened before, so that the scheme is the
            // only difference from the first click.
            f.dialog.model()->item(0, 2)->setData("file:///etc/passwd", ShareDialog::LinkRole);
            clickCell(f.dialog.model()->index(0, 2));
        });
        f.dialog.exec("Twitter", QList<QString>{"/p/one.jpg", "/p/two.jpg", "/p/three.jpg"});
        QCOMPARE(progress, (QList<int>{45, 90, 100}));
        QCOMPARE(f.plain->calls.filter("upload:"), (QStringList{"upload::/p/one.jpg::0", "upload::/p/two.jpg::0"}));
        QCOMPARE(f.cell(0, 2), QString("share/complete"));
        // A failed photo also ends at 100; the status text, not the progress, tells failure from
        // success. The third photo keeps 0 and no status.
        QCOMPARE(f.cell(1, 1), QString("100"));
        QCOMPARE(f.cell(1, 2), QString("status/failed"));
        QCOMPARE(f.cell(1, 2, ShareDialog::LinkRole), QString());
        QCOMPARE(f.cell(2, 1), QString("0"));
        QCOMPARE(f.cell(2, 2), QString());
        QCOMPARE(errorShown, QString("Refused"));
        // Of the four clicks only the first opens anything.
        QCOMPARE(opened, QStringList{"https://photos.test/1"});
        QVERIFY(!f.child<QPushButton>("startButton")->isEnabled());
    }

    void createsAnAlbum()
    {
        ShareDialogFixture f;
        QString selected;
        shareDialogWhileOpen(f.dialog, [&] {
            Q_EMIT f.albums->listAlbumFinished(true, {{"a1", "One"}});
            // Set up before the click, since the dialog for the new album is modal and has to be
            // filled in and accepted while it is open. The spaces around the name are there to be
            // trimmed: the uploader is asked for "Trip".
            whenModal<ShareCreateAlbumDialog>([](ShareCreateAlbumDialog *ask) {
                QTest::keyClicks(LvTest::child<QLineEdit>(ask, "nameLineEdit"), "  Trip  ");
                LvTest::child<QTextEdit>(ask, "descriptionTextEdit")->setPlainText("Summer");
                ask->accept();
            });
            QTest::mouseClick(f.child<QPushButton>("createAlbumButton"), Qt::LeftButton);
            // The uploader only recorded the request, so the test gives the answer. The new album
            // must then be listed and selected under the id from this signal.
            Q_EMIT f.albums->createAlbumFinished(true, "n9", "Trip");
            selected = f.child<QComboBox>("albumComboBox")->currentText() + "=" +
                       f.child<QComboBox>("albumComboBox")->currentData().toString();
        });
        f.dialog.exec("Picasa", QList<QString>{"/p/one.jpg"});
        QCOMPARE(f.albums->calls.last(), QString("create:Trip:Summer"));
        QCOMPARE(selected, QString("Trip=n9"));
    }
};

} // namespace

LV_TEST_CLASS(TstShareDialog)
#include "tst_sharedialog.moc"
