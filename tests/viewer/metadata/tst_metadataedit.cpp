/*
 * Tests the metadata dialog from reading the photos to the values it hands back.
 * MetaFixture::write makes the photos in a temporary directory, and the loader is checked alone
 * through its signals before the dialog is run on such files. In the dialog tests a callback acts
 * on the loaded dialog, copies what it sees into local variables and ends the dialog; the checks
 * on those copies and on parameters() mostly follow afterwards. A method that loads the English
 * texts comes after the one that compares bare text keys.
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoWaitingWidget.h"
#include "MetaDataEditDialog.h"
#include "MetaDataEditGpsFrame.h"
#include "MetaDataEditStringFrame.h"
#include "MetaFixture.h"
#include "TestModal.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The field ids used both for asking the loader and, in the dialog, for finding a frame;
// parameters() has the same ids as keys.
const QList<QString> kIds{"artist", "copyright", "rating", "keywords", "imagedescription", "usercomment", "gps"};

// Builds the loader's result for one field: each value's text leads to a map with the number of
// files that have it. It does not fit GPS, whose entries also carry "data".
QVariantMap counted(const QList<QPair<QString, int>> &counts)
{
    QVariantMap map;
    for (const auto &c : counts)
        map.insert(c.first, QVariantMap{{QStringLiteral("count"), c.second}});
    return map;
}

QPushButton *okButton(MetaDataEditDialog *dialog)
{
    return dialog->buttonBox()->button(QDialogButtonBox::Ok);
}

using MetaFixture::Run;

// The callback has to end the dialog itself, by Escape, reject() or a click on OK, as the callers
// here do. The returned Run tells whether loading came through and how the dialog ended: 0 for
// rejected, 1 for accepted.
Run runDialog(MetaDataEditDialog *dialog, const QList<QString> &files, std::function<void(MetaDataEditDialog *)> act)
{
    return MetaFixture::runLoaded(dialog, files, act);
}

} // namespace

class TestMetaDataEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three photos: two with artist A and rating 3, one with neither, and a position in the first
    // alone. Each field's counts therefore add up to three, files without the value included.
    void loaderCountsValuesPerField()
    {
        QTemporaryDir holder;
        const QList<QString> files = MetaFixture::write(
            LvTest::newTempDir(holder),
            {{"A", "3", {}, true}, {"A", "3", {}, false}, {{}, {}, {}, false}});
        QCOMPARE(files.size(), 3);
        MetaDataLoadWorker worker;
        QSignalSpy progress(&worker, &MetaDataLoadWorker::progressChanged);
        QSignalSpy finished(&worker, &MetaDataLoadWorker::loadFinished);
        // The unknown id must neither stop the loader nor leave an entry in the result.
        worker.load(files, kIds + QList<QString>{QStringLiteral("nosuchfield")});
        // Checked right after load() without running an event loop: called directly, the worker
        // has finished by the time it returns.
        QCOMPARE(finished.size(), 1);
        const QVariantMap map = finished.first().first().toMap();
        QCOMPARE(map.value("artist").toMap(), counted({{"A", 2}, {"", 1}}));
        // A missing rating is counted as "0", while a missing text is counted under the empty
        // string.
        QCOMPARE(map.value("rating").toMap(), counted({{"3", 2}, {"0", 1}}));
        QCOMPARE(map.value("copyright").toMap(), counted({{"", 3}}));
        QVERIFY(!map.contains("nosuchfield"));
        const QVariantMap gps = map.value("gps").toMap();
        QCOMPARE(gps.size(), 2);
        QCOMPARE(gps.value("").toMap().value("count").toInt(), 2);
        // Two keys exist, the empty one for the photos without a position and the position's text.
        // Whichever is not empty is taken, so the order does not matter.
        const QString where = gps.firstKey().isEmpty() ? gps.lastKey() : gps.firstKey();
        const IMG::ExifGpsTag position = gps.value(where).toMap().value("data").value<IMG::ExifGpsTag>();
        QVERIFY(position.valid);
        QVERIFY(qAbs(position.latitude - 48.8582222f) < 1e-4f);
        QCOMPARE(where, position.toString());
        QList<int> reported;
        for (const auto &args : progress)
            reported << args.first().toInt();
        // Percentages are rounded down: one file of three gives 33 and two give 66, not 67.
        QCOMPARE(reported, (QList<int>{33, 66, 100}));
    }

    // With 300 files three of them share a percent. After the first file 0.33 rounds down to 0 and
    // nothing is reported; the third brings 1, the fourth and fifth stay at 1 and are silent, the
    // sixth brings 2.
    void progressOver300FilesReportsEachPercentOnce()
    {
        QTemporaryDir holder;
        const QList<QString> one = MetaFixture::write(LvTest::newTempDir(holder), {{"A", {}, {}, false}});
        QCOMPARE(one.size(), 1);
        QList<QString> files;
        // One photo listed 300 times will do, since progress goes by the place in the list and not
        // by different files.
        for (int i = 0; i < 300; ++i)
            files << one.first();
        MetaDataLoadWorker worker;
        QSignalSpy progress(&worker, &MetaDataLoadWorker::progressChanged);
        worker.load(files, {QStringLiteral("artist")});
        QList<int> reported;
        for (const auto &args : progress)
            reported << args.first().toInt();
        QList<int> expected;
        for (int p = 1; p <= 100; ++p)
            expected << p;
        QCOMPARE(reported, expected);
    }

    void oneFileOrSeveral_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("three") << 3;
    }

    void oneFileOrSeveral()
    {
        QFETCH(int, count);
        QTemporaryDir holder;
        QList<MetaFixture::Fields> photos;
        // All photos have the same artist, so what changes between the rows comes from the number
        // of files and not from differing values.
        for (int i = 0; i < count; ++i)
            photos.append({"A", {}, {}, false});
        const QList<QString> files = MetaFixture::write(LvTest::newTempDir(holder), photos);
        MetaDataEditDialog dialog;
        // Each start value is wrong for at least one row, so a callback that never ran cannot go
        // unnoticed.
        bool countShown = true, modeBoxShown = true, okEnabled = true;
        int artistMode = -1;
        QString okText;
        const Run run = runDialog(&dialog, files, [&](MetaDataEditDialog *d) {
            // Has to be read while the dialog is open; once it is closed, isVisible() is false for
            // everything in it.
            countShown = d->countLabel()->isVisible();
            okText = okButton(d)->text();
            okEnabled = okButton(d)->isEnabled();
            artistMode = d->frame("artist")->mode();
            modeBoxShown = d->frame("artist")->modeBox()->isVisible();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QVERIFY(run.loaded);
        QCOMPARE(run.result, 0);
        QCOMPARE(countShown, count > 1);
        QCOMPARE(okText, QString::fromLatin1(count > 1 ? "applyall" : "apply"));
        // A single file starts in edit mode (1), several start with the field left as it is (0).
        QCOMPARE(artistMode, count > 1 ? 0 : 1);
        QCOMPARE(modeBoxShown, count > 1);
        // Opening the dialog without touching a field leaves nothing to write, for one file as for
        // several.
        QVERIFY(!okEnabled);
        if (count > 1)
            QCOMPARE(dialog.countLabel()->text(), QStringLiteral("file/nfilesselectedfmt"));
    }

    void escapeAndCloseDoNothingWhileLoading()
    {
        QTemporaryDir holder;
        const QList<QString> files =
            MetaFixture::write(LvTest::newTempDir(holder), {{"A", {}, {}, false}, {"B", {}, {}, false}});
        MetaDataEditDialog dialog;
        // All checks are in the shared fixture; this test supplies a fresh dialog and two photos
        // with different artists.
        MetaFixture::checkHeldLoad(&dialog, files);
    }

    // OK follows the comparison with the loaded value and not the fact that something was typed:
    // Ann, Anne, Ann gives disabled, enabled, disabled.
    void changingAFieldAndBackDisablesOk()
    {
        QTemporaryDir holder;
        const QList<QString> files = MetaFixture::write(LvTest::newTempDir(holder), {{"Ann", {}, {}, false}});
        MetaDataEditDialog dialog;
        QList<bool> enabled;
        const Run run = runDialog(&dialog, files, [&](MetaDataEditDialog *d) {
            auto *edit = LvTest::child<QLineEdit>(d->frame("artist"), "edit");
            enabled << okButton(d)->isEnabled();
            // Puts the cursor behind the text, so that the "e" is appended and Backspace takes
            // away exactly that letter.
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, QStringLiteral("e"));
            enabled << okButton(d)->isEnabled();
            QTest::keyClick(edit, Qt::Key_Backspace);
            enabled << okButton(d)->isEnabled();
            d->reject();
        });
        QVERIFY(run.loaded);
        QCOMPARE(enabled, (QList<bool>{false, true, false}));
    }

    // The photos differ in artist, rating and position, but the fields left alone must not appear
    // in the result, or accepting would write to them as well.
    void acceptedDeleteOfGpsGivesOnlyThatField()
    {
        QTemporaryDir holder;
        const QList<QString> files = MetaFixture::write(LvTest::newTempDir(holder),
                                                        {{"A", "2", {}, true}, {"B", {}, {}, false}});
        MetaDataEditDialog dialog;
        const Run run = runDialog(&dialog, files, [&](MetaDataEditDialog *d) {
            d->frame("gps")->modeBox()->setCurrentIndex(2);
            QTest::mouseClick(okButton(d), Qt::LeftButton);
        });
        QVERIFY(run.loaded);
        QCOMPARE(run.result, 1);
        const QVariantMap parameters = dialog.parameters();
        QCOMPARE(parameters.keys(), QStringList{"gps"});
        // value() on a variant of another type returns a default tag, which is invalid too.
        // Without this check a wrong type would look like a proper delete.
        QVERIFY(parameters.value("gps").canConvert<IMG::ExifGpsTag>());
        QVERIFY(!parameters.value("gps").value<IMG::ExifGpsTag>().valid);
    }

    // A copied text that is no position: once GPS is set to be edited, why it cannot
    // be pasted stands under the disabled paste button, not only in its tool tip,
    // and goes as soon as the clipboard holds a position.
    void gpsPasteSaysWhyBesideTheButton()
    {
        // Comes after oneFileOrSeveral, which expects keys such as "applyall"; the method that
        // follows compares ids and values, which do not depend on the language.
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        QTemporaryDir holder;
        // Two files: GPS starts left as it is.
        const QList<QString> files =
            MetaFixture::write(LvTest::newTempDir(holder), {{"A", "2", {}, false}, {"B", {}, {}, false}});
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("37°65'N 122°1'W"));
        MetaDataEditDialog dialog;
        QString shownAtLeave, shownAtEdit, shownAtPosition;
        QRect button, reason;
        const Run run = runDialog(&dialog, files, [&](MetaDataEditDialog *d) {
            auto *gps = qobject_cast<MetaDataEditGpsFrame *>(d->frame("gps"));
            QVERIFY(gps);
            QLabel *label = gps->pasteReasonLabel();
            // The timer is fired in leave mode as well, to show that the reason stays hidden even
            // after the clipboard was looked at.
            QVERIFY(LvTest::fireTimer(gps->clipboardTimer()));
            // A hidden label is noted as an empty text, so one string covers both whether it is
            // shown and what it says.
            shownAtLeave = label->isVisible() ? label->text() : QString();
            gps->modeBox()->setCurrentIndex(1);
            QVERIFY(LvTest::fireTimer(gps->clipboardTimer()));
            QVERIFY(!gps->pasteButton()->isEnabled());
            shownAtEdit = label->isVisible() ? label->text() : QString();
            // Both rectangles are moved into the dialog's coordinates; the widgets' own positions
            // count from their parents and could not be compared.
            button = QRect(gps->pasteButton()->mapTo(d, QPoint()), gps->pasteButton()->size());
            reason = QRect(label->mapTo(d, QPoint()), label->size());
            clipboard->setText(QStringLiteral("48.8582, 2.2945"));
            QVERIFY(LvTest::fireTimer(gps->clipboardTimer()));
            QVERIFY(gps->pasteButton()->isEnabled());
            shownAtPosition = label->isVisible() ? label->text() : QString();
            d->reject();
        });
        // Done before the checks, because a failing QVERIFY leaves the method and the text would
        // stay on the clipboard.
        clipboard->clear();
        QVERIFY(run.loaded);
        QVERIFY(shownAtLeave.isEmpty());
        QVERIFY2(shownAtEdit.contains("minutes must be below 60 (65)"), qPrintable(shownAtEdit));
        // Right under the button, reaching to its right edge, inside the dialog.
        QVERIFY(reason.top() >= button.bottom() && reason.top() - button.bottom() < 20);
        // The text may start left of the button, being wider, while its right edge may fall short
        // of the button's by 4 pixels at most.
        QVERIFY(reason.left() < button.left() && reason.right() >= button.right() - 4);
        QVERIFY(QRect(QPoint(), dialog.size()).contains(reason));
        QVERIFY(shownAtPosition.isEmpty());
    }

    // Edits one field, deletes another and leaves the rest. The ratings 2 and 4 differ, but that
    // frame stays in leave mode and so is missing from the result.
    void acceptedEditsCarryTheValuesToWrite()
    {
        QTemporaryDir holder;
        const QList<QString> files = MetaFixture::write(LvTest::newTempDir(holder),
                                                        {{"A", "2", {}, false}, {"A", "4", {}, false}});
        MetaDataEditDialog dialog;
        const Run run = runDialog(&dialog, files, [&](MetaDataEditDialog *d) {
            MetaDataEditBaseFrame *artist = d->frame("artist");
            artist->modeBox()->setCurrentIndex(1);
            auto *edit = LvTest::child<QLineEdit>(artist, "edit");
            // The shared artist A already stands in the editor; selecting it makes the typed text
            // replace it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral(" Bea "));
            d->frame("copyright")->modeBox()->setCurrentIndex(2);
            QTest::mouseClick(okButton(d), Qt::LeftButton);
        });
        QCOMPARE(run.result, 1);
        const QVariantMap parameters = dialog.parameters();
        // A QVariantMap returns its keys sorted, so the order in which the fields were edited
        // plays no part.
        QCOMPARE(parameters.keys(), (QStringList{"artist", "copyright"}));
        // Typed with a blank on each side, handed back without them.
        QCOMPARE(parameters.value("artist").toString(), QStringLiteral("Bea"));
        QVERIFY(parameters.value("copyright").toString().isEmpty());
    }
};

LV_TEST_CLASS(TestMetaDataEdit)
#include "tst_metadataedit.moc"
