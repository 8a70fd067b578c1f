// The paste dialog as a user drives it: the copied metadata beside each file's own,
// the fields chosen with their boxes, and what an accepted paste hands on; and a
// whole copy and paste of every offered field through the metadata library.
#include "LvTest.h"

#include "CoElidedLabel.h"
#include "CoIconButton.h"
#include "CoWaitingWidget.h"
#include "ExifFixture.h"
#include "IMGExif.h"
#include "IMGInfoHolder.h"
#include "MetaDataPasteDialog.h"
#include "MetaFixture.h"
#include "MimeUtils.h"
#include "TestModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace {

// Copy Metadata of the viewer, on the file.
void pasteCopyMetadataOf(const QString &path)
{
    // The widget and the Exif object live just for this call. The values are read from the file
    // here, so the caller must have written the file before, and must call this before it builds
    // the dialog that is to show them.
    QWidget owner;
    const IMG::Exif exif(path);
    MimeUtils::copyExifToClipboard(&owner, IMG::InfoHolder(path, QSize(8, 6), QPoint(72, 72), 0, exif));
}

void pastePutTextOnClipboard()
{
    // The clipboard takes ownership of the mime data in setMimeData(), so it is not deleted here.
    auto *data = new QMimeData;
    data->setText(QStringLiteral("plain"));
    QApplication::clipboard()->setMimeData(data);
}

QPushButton *pasteOkButton(MetaDataPasteDialog *dialog)
{
    return dialog->buttonBox()->button(QDialogButtonBox::Ok);
}

CoIconButton *pasteButton(MetaDataPasteDialog *dialog, const char *name)
{
    return LvTest::child<CoIconButton>(dialog, name);
}

QString pasteCounter(MetaDataPasteDialog *dialog)
{
    return LvTest::child<QLabel>(dialog, "counter")->text();
}

// The table row of a field, found by its name as the user reads it.
int pasteRowOf(MetaDataPasteDialog *dialog, const QString &id)
{
    // The match goes by the text shown in column 0, compared with nameOfId(), so it does not
    // depend on the order in which the dialog lists its fields. If two fields showed the same
    // name, the first row would be returned for both.
    QAbstractItemModel *model = dialog->treeView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == IMG::Exif::nameOfId(id))
            return row;
    // No row shows the name of this field.
    return -1;
}

// Column 0 holds the field name, column 1 the file's own value and column 2 the copied one. With
// Qt::UserRole a cell answers whether it is emphasised, instead of its text.
QVariant pasteCell(MetaDataPasteDialog *dialog, const QString &id, int column, int role = Qt::DisplayRole)
{
    return dialog->treeView()->model()->index(pasteRowOf(dialog, id), column).data(role);
}

int pasteRowHeight(MetaDataPasteDialog *dialog, const QString &id)
{
    QTreeView *tree = dialog->treeView();
    const QModelIndex index = tree->model()->index(pasteRowOf(dialog, id), 0);
    // visualRect() gives an invalid rectangle for a row outside the viewport, so the row is
    // scrolled into view before it is measured.
    tree->scrollTo(index);
    return tree->visualRect(index).height();
}

// A click on the box of a check box, where it reacts.
void pasteClickBox(QCheckBox *box)
{
    // Without a position QTest clicks the centre of the widget, which in a wide column can lie to
    // the right of the box and its text. Six pixels from the left edge stays on the box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

using MetaFixture::Run;

// Each act passed here ends by closing the dialog, with reject() for a result of 0 or a click on
// OK for 1. Values that are needed afterwards are written to variables the caller captured by
// reference.
Run runPasteDialog(MetaDataPasteDialog *dialog, const QList<QString> &files, std::function<void(MetaDataPasteDialog *)> act)
{
    return MetaFixture::runLoaded(dialog, files, act);
}

// The percentages the load reported, as the overlay's bar took them (each show of
// the overlay starts the bar at 0).
QList<int> pasteProgressOfLoad(const QList<QString> &files)
{
    MetaDataPasteDialog dialog;
    // The bar is looked up and connected before the run starts, otherwise the first values of the
    // load would be missed.
    auto *bar = dialog.waitingWidget()->findChild<QProgressBar *>();
    QList<int> values;
    // An empty list cannot equal the percentages the test expects, so a missing bar shows up as a
    // failed comparison instead of a crash.
    if (!bar)
        return values;
    // QProgressBar signals a value just when it changes, so files that leave the whole percentage
    // as it was add no entry.
    QObject::connect(bar, &QProgressBar::valueChanged, [&values](int value) { values << value; });
    runPasteDialog(&dialog, files, [](MetaDataPasteDialog *d) { d->reject(); });
    // A new bar stands at -1, so setting it to 0 does signal. That 0 belongs to the overlay being
    // shown, not to a loaded file.
    if (!values.isEmpty() && values.first() == 0)
        values.removeFirst();
    return values;
}

// A JPEG holding every field the dialog offers, written by the metadata library.
QByteArray pasteJpegWithEveryField()
{
    // The fields are spread over four places: Exif tags, IPTC, XMP and the comment of the JPEG
    // itself. everyFieldSurvivesCopyAndPaste() requires a non-empty value for each offered field,
    // so a field added to the dialog needs a line here too.
    return ExifFixture::jpeg([](Exiv2::Image &image) {
        Exiv2::ExifData &exif = image.exifData();
        exif["Exif.Image.Make"] = "Lumi";
        exif["Exif.Image.Model"] = "Lumi One";
        exif["Exif.Image.Software"] = "Darkroom 2";
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:00:00";
        exif["Exif.Photo.DateTimeDigitized"] = "2024:05:01 10:00:05";
        exif["Exif.Image.DateTime"] = "2024:05:02 08:30:00";
        exif["Exif.Image.Artist"] = "Ann Example";
        exif["Exif.Image.Copyright"] = "(c) 2024 Ann";
        exif["Exif.Image.ImageDescription"] = "Harbour at dusk";
        // The charset prefix is Exiv2's notation for the encoding of a user comment. It is taken
        // off when the value is parsed, and the text itself is "Second roll".
        exif["Exif.Photo.UserComment"] = "charset=Ascii Second roll";
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        // Aperture values are stored on the logarithmic APEX scale: the f-number is 2 to the power
        // of half the value. 2.97 gives about 2.8, in line with the FNumber above, and 2.00 below
        // gives 2.
        exif["Exif.Photo.ApertureValue"] = Exiv2::URational(297, 100);
        exif["Exif.Photo.MaxApertureValue"] = Exiv2::URational(200, 100);
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
        exif["Exif.Photo.SubjectDistance"] = Exiv2::URational(250, 100);
        // This is an APEX value as well: 8 means 1/2^8, or 1/256 second, which lies close to the
        // exposure time of 1/250 in the next line. It is a signed rational, as is the exposure
        // bias, which can be negative.
        exif["Exif.Photo.ShutterSpeedValue"] = Exiv2::Rational(8, 1);
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-1, 3);
        // The cast picks the tag type. Exiv2 chooses the stored type by the C++ type assigned, so
        // a plain int would write a signed 32-bit number instead of the unsigned short these tags
        // use.
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
        exif["Exif.Photo.WhiteBalance"] = uint16_t(1);
        exif["Exif.Photo.MeteringMode"] = uint16_t(5);
        exif["Exif.Photo.Flash"] = uint16_t(16);
        exif["Exif.Photo.LightSource"] = uint16_t(1);
        exif["Exif.Photo.ExposureProgram"] = uint16_t(2);
        exif["Exif.Photo.ExposureIndex"] = Exiv2::URational(400, 1);
        exif["Exif.Photo.ExposureMode"] = uint16_t(1);
        exif["Exif.Photo.DigitalZoomRatio"] = Exiv2::URational(2, 1);
        exif["Exif.Photo.FocalLengthIn35mmFilm"] = uint16_t(75);
        exif["Exif.Photo.ColorSpace"] = uint16_t(1);
        exif["Exif.Photo.LensMake"] = "Lumi Optics";
        exif["Exif.Photo.LensModel"] = "Lumi 50mm F2.8";
        // The lens specification is one tag with four rationals: shortest and longest focal
        // length, then the f-number at each. It is parsed into a value object first, and add()
        // stores a copy, so the local object may go out of scope.
        Exiv2::URationalValue specification;
        specification.read("50/1 50/1 28/10 28/10");
        exif.add(Exiv2::ExifKey("Exif.Photo.LensSpecification"), &specification);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        // Degrees, minutes and seconds as three rationals: 48 + 51/60 + 29.6/3600 = 48.8582222.
        // The longitude below is 2 + 17/60 + 40.2/3600 = 2.2945. The hemisphere is kept in the
        // separate Ref tags.
        exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 296/10";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif["Exif.GPSInfo.GPSLongitude"] = "2/1 17/1 402/10";
        image.iptcData()["Iptc.Application2.Keywords"] = "sea";
        image.xmpData()["Xmp.xmp.Rating"] = "4";
        image.setComment("note on the file");
    });
}

} // namespace

// The three photos are written once and shared by the tests, which leave them unchanged. Tests
// that write, or that need other metadata, make their own files in a temporary folder of their
// own.
class TestMetaDataPaste : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;
    QList<QString> mThree; // artists A, B and C; the first with rating and position

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder);
        // Each entry gives artist, rating, capture time and whether a position is written. An
        // empty string leaves the field out, which is why checkAllAndCheckNone() finds just
        // artist, gps and rating checked for the first photo.
        mThree = MetaFixture::write(mRoot, {{"A", "3", {}, true}, {"B", {}, {}, false}, {"C", {}, {}, false}});
        // A failure in initTestCase() makes QTest skip all tests of the class, so the tests may
        // use mThree.at(0) to at(2) without checking.
        QCOMPARE(mThree.size(), 3);
    }

    // Runs before every test and every data row. Some tests put something else on the clipboard,
    // and this keeps them from affecting the next one.
    void init() { pasteCopyMetadataOf(mThree.first()); }

    void oneFileOrThree_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }

    void oneFileOrThree()
    {
        QFETCH(int, count);
        MetaDataPasteDialog dialog;
        QString okText;
        QStringList steps;
        // Writes down one state of the dialog as a line: counter, file name, the enabled state of
        // both arrows as two digits, and the file's own artist. "2/3 2.jpg 11 B" is the second of
        // three files with both arrows enabled.
        auto step = [&steps](MetaDataPasteDialog *d) {
            steps << QStringLiteral("%1 %2 %3%4 %5")
                         .arg(pasteCounter(d), LvTest::child<CoElidedLabel>(d, "fileName")->text(),
                              QString::number(pasteButton(d, "previous")->isEnabled()),
                              QString::number(pasteButton(d, "next")->isEnabled()), pasteCell(d, "artist", 1).toString());
        };
        const Run run = runPasteDialog(&dialog, mThree.mid(0, count), [&](MetaDataPasteDialog *d) {
            okText = pasteOkButton(d)->text();
            step(d);
            // With three files the third "next" hits an arrow that is disabled by then, so the
            // last file is recorded twice. The state before the first click makes five lines in
            // all.
            for (const char *name : {"next", "next", "next", "previous"}) {
                QTest::mouseClick(pasteButton(d, name), Qt::LeftButton);
                step(d);
            }
            d->reject();
        });
        QVERIFY(run.loaded);
        QCOMPARE(run.result, 0);
        if (count == 1) {
            QCOMPARE(okText, QStringLiteral("apply"));
            // Disabled arrows do nothing.
            QCOMPARE(steps, QVector<QString>(5, QStringLiteral("1/1 1.jpg 00 A")).toList());
        } else {
            QCOMPARE(okText, QStringLiteral("applyall"));
            // "01" on the first file means no way back, "10" on the last no way on. The artist
            // changes with the file, which shows that the table follows the arrows and not just
            // the counter.
            QCOMPARE(steps,
                     (QStringList{"1/3 1.jpg 01 A", "2/3 2.jpg 11 B", "3/3 3.jpg 10 C", "3/3 3.jpg 10 C",
                                  "2/3 2.jpg 11 B"}));
        }
    }

    // The copied values stand beside the file's own; a checked field's emphasis is
    // on the copied value, an unchecked one's on the file's.
    void checkingMovesTheEmphasis()
    {
        // The second photo is used because its artist B differs from the copied A, so the two
        // columns can be told apart.
        MetaDataPasteDialog dialog;
        QList<QVariant> seen;
        auto emphasis = [&seen](MetaDataPasteDialog *d) {
            seen << pasteCell(d, "artist", 0, Qt::UserRole) << pasteCell(d, "artist", 1, Qt::UserRole)
                 << pasteCell(d, "artist", 2, Qt::UserRole);
        };
        QString original, paste;
        runPasteDialog(&dialog, {mThree.at(1)}, [&](MetaDataPasteDialog *d) {
            original = pasteCell(d, "artist", 1).toString();
            paste = pasteCell(d, "artist", 2).toString();
            emphasis(d);
            // The clipboard holds an artist, so the box starts checked: this click unchecks it and
            // the one below checks it again.
            pasteClickBox(d->checkBox("artist"));
            emphasis(d);
            pasteClickBox(d->checkBox("artist"));
            emphasis(d);
            d->reject();
        });
        QCOMPARE(original, QStringLiteral("B"));
        QCOMPARE(paste, QStringLiteral("A"));
        // Three groups of three, one for each call of emphasis(), in the order name, original,
        // copied. Checked gives true, false, true; unchecked gives true, true, false. The name
        // stays emphasised in both states.
        QCOMPARE(seen, (QList<QVariant>{true, false, true, true, true, false, true, false, true}));
        // The header names the columns.
        QAbstractItemModel *model = dialog.treeView()->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("file/name"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("original"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("filecopy/paste"));
    }

    // Fields the clipboard lacks start unchecked; check-none turns OK off, check-all
    // on, also with fields whose copied value is empty, which then paste as nothing.
    void checkAllAndCheckNone()
    {
        MetaDataPasteDialog dialog;
        QStringList checkedAtStart;
        QList<bool> okEnabled;
        int checkedAfterAll = 0;
        const Run run = runPasteDialog(&dialog, mThree.mid(1), [&](MetaDataPasteDialog *d) {
            for (const QString &id : MetaDataPasteDialog::fieldIds())
                if (d->checkBox(id)->isChecked())
                    checkedAtStart << id;
            // The three entries are OK at the start, after check-none and after check-all. The
            // first is true because the copied fields are checked from the beginning.
            okEnabled << pasteOkButton(d)->isEnabled();
            QTest::mouseClick(pasteButton(d, "checkNone"), Qt::LeftButton);
            okEnabled << pasteOkButton(d)->isEnabled();
            QTest::mouseClick(pasteButton(d, "checkAll"), Qt::LeftButton);
            okEnabled << pasteOkButton(d)->isEnabled();
            for (const QString &id : MetaDataPasteDialog::fieldIds())
                checkedAfterAll += d->checkBox(id)->isChecked() ? 1 : 0;
            QTest::mouseClick(pasteOkButton(d), Qt::LeftButton);
        });
        QCOMPARE(run.result, 1);
        // Sorted so that the comparison does not depend on the order of fieldIds().
        std::sort(checkedAtStart.begin(), checkedAtStart.end());
        QCOMPARE(checkedAtStart, (QStringList{"artist", "gps", "rating"}));
        QCOMPARE(okEnabled, (QList<bool>{true, false, true}));
        // The number of fields the dialog offers. It also stands in the other tests of this class
        // that count fields, and has to be changed there too when a field is added or removed.
        QCOMPARE(checkedAfterAll, 36);
        const QVariantMap parameters = dialog.parameters();
        QCOMPARE(parameters.size(), 36);
        QCOMPARE(parameters.value("artist").toString(), QStringLiteral("A"));
        // Both checks are needed: value() returns an invalid QVariant for a missing key as well,
        // so contains() is what shows that the checked field was handed on.
        QVERIFY(parameters.contains("copyright"));
        QVERIFY(!parameters.value("copyright").isValid());
    }

    void clipboardWithoutMetadata()
    {
        // Replaces the metadata that init() has just put on the clipboard, and must come before
        // the dialog is built.
        pastePutTextOnClipboard();
        MetaDataPasteDialog dialog;
        QStringList pasteTexts, checked;
        // Starts as true, the opposite of what is expected, so that the test fails if the lambda
        // never ran.
        bool okEnabled = true;
        QString emptyShown;
        runPasteDialog(&dialog, {mThree.first()}, [&](MetaDataPasteDialog *d) {
            for (const QString &id : MetaDataPasteDialog::fieldIds()) {
                pasteTexts << pasteCell(d, id, 2).toString();
                if (d->checkBox(id)->isChecked())
                    checked << id;
            }
            okEnabled = pasteOkButton(d)->isEnabled();
            d->reject();
        });
        QCOMPARE(pasteTexts, QVector<QString>(36, QString()).toList());
        QVERIFY(checked.isEmpty());
        QVERIFY(!okEnabled);
        QVERIFY(dialog.parameters().isEmpty());
    }

    // Rows are as high as their wrapped lines plus 6 pixels; a narrower column makes
    // them taller once the deferred update ran.
    void rowHeightsFollowTheWrappedText()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QString source = dir + QStringLiteral("/source.jpg");
        const QString target = dir + QStringLiteral("/target.jpg");
        // The two files each fill one field: three explicit lines in the copied comment, and a
        // long text without line breaks in the file's own artist. A field set in neither, such as
        // "make", gives the height of a single line.
        QVERIFY(LvTest::writeFile(source, ExifFixture::jpeg([](Exiv2::Image &image) {
            image.setComment("one\ntwo\nthree");
        })));
        QVERIFY(LvTest::writeFile(target, ExifFixture::jpeg([](Exiv2::Image &image) {
            image.exifData()["Exif.Image.Artist"] = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
        })));
        pasteCopyMetadataOf(source);
        MetaDataPasteDialog dialog;
        int oneLine = 0, threeLines = 0, before = 0, atOnce = 0, after = 0, narrowed = 0;
        bool timerStarted = false;
        runPasteDialog(&dialog, {target}, [&](MetaDataPasteDialog *d) {
            d->resize(1400, 700);
            QTest::qWait(50);
            // Runs the pending height update now instead of waiting for its delay. The waits
            // around it let layout and painting settle before anything is measured.
            LvTest::fireTimer(d->rowHeightTimer());
            QTest::qWait(50);
            oneLine = pasteRowHeight(d, "make");
            threeLines = pasteRowHeight(d, "comment");
            before = pasteRowHeight(d, "artist");
            // The divider between the file's and the copied values dragged to the left.
            QHeaderView *header = d->treeView()->header();
            header->resizeSection(1, 120);
            // Read back because a header may refuse a size, for example below its minimum. The
            // check on 120 below shows that the column really became narrow.
            narrowed = header->sectionSize(1);
            QTest::qWait(50);
            // Measured before the deferred update has run. This works as long as the delay of the
            // timer is longer than the wait above; with a shorter one the row would have grown
            // already.
            atOnce = pasteRowHeight(d, "artist");
            timerStarted = LvTest::fireTimer(d->rowHeightTimer());
            QTest::qWait(50);
            after = pasteRowHeight(d, "artist");
            d->reject();
        });
        // Makes sure that a real row was measured and that oneLine - 6, the height of one text
        // line, is positive for the sums below.
        QVERIFY(oneLine > 6);
        // The 6 pixels are added once to a row, not to each line. With text lines of 17 pixels,
        // for example, one line gives 23 and three give 57, and 57 - 6 = 3 * 17.
        QCOMPARE(threeLines - 6, 3 * (oneLine - 6));
        QCOMPARE(narrowed, 120);
        QCOMPARE(atOnce, before);
        QVERIFY(timerStarted);
        // Some 60 characters in 114 pixels: several lines.
        QVERIFY2(after >= before + 2 * (oneLine - 6), qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    }

    void progressOfTheLoad()
    {
        // The percentage is cut off, not rounded: two of three files are 66, not 67.
        QCOMPARE(pasteProgressOfLoad(mThree), (QList<int>{33, 66, 100}));
        QList<QString> many;
        // The same three photos over and over. With 300 files three of them make one percent, so
        // each value from 1 to 100 is expected once and in order.
        for (int i = 0; i < 300; ++i)
            many << mThree.at(i % 3);
        QList<int> each;
        for (int p = 1; p <= 100; ++p)
            each << p;
        QCOMPARE(pasteProgressOfLoad(many), each);
    }

    void escapeDuringTheLoadLeavesItOpen()
    {
        MetaDataPasteDialog dialog;
        MetaFixture::checkHeldLoad(&dialog, mThree);
    }

    // The raw values of the clipboard, only for the fields checked.
    void parametersHoldTheCheckedRawValues()
    {
        MetaDataPasteDialog dialog;
        const Run run = runPasteDialog(&dialog, mThree.mid(1), [&](MetaDataPasteDialog *d) {
            // Clears the boxes that start checked. The two clicks that follow then check exactly
            // rating and gps, and artist must be missing from the result although the clipboard
            // holds it.
            QTest::mouseClick(pasteButton(d, "checkNone"), Qt::LeftButton);
            pasteClickBox(d->checkBox("rating"));
            pasteClickBox(d->checkBox("gps"));
            QTest::mouseClick(pasteOkButton(d), Qt::LeftButton);
        });
        QCOMPARE(run.result, 1);
        const QVariantMap parameters = dialog.parameters();
        // A QVariantMap keeps its keys sorted, so the expected list is alphabetical and not in the
        // order of the clicks.
        QCOMPARE(parameters.keys(), (QStringList{"gps", "rating"}));
        // The type is checked apart from the value, since toInt() would also accept the text "3".
        QCOMPARE(parameters.value("rating").userType(), int(QMetaType::Int));
        QCOMPARE(parameters.value("rating").toInt(), 3);
        QVERIFY(parameters.value("gps").canConvert<IMG::ExifGpsTag>());
        const IMG::ExifGpsTag gps = parameters.value("gps").value<IMG::ExifGpsTag>();
        QVERIFY(gps.valid);
        // The coordinates are floats, whose steps near 48 are about 0.000004, so a tolerance of
        // 0.0001 degrees leaves room for rounding on the way through the file.
        QVERIFY(qAbs(gps.latitude - 48.8582222f) < 1e-4f);
        QVERIFY(qAbs(gps.longitude - 2.2945000f) < 1e-4f);
    }

    // Every offered field copied from one photo and pasted onto a photo without
    // metadata, as the batch worker writes them, reads back as it was shown.
    void everyFieldSurvivesCopyAndPaste()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QString source = dir + QStringLiteral("/source.jpg");
        const QString target = dir + QStringLiteral("/target.jpg");
        QVERIFY(LvTest::writeFile(source, pasteJpegWithEveryField()));
        QVERIFY(LvTest::writeFile(target, ExifFixture::encoded("JPEG")));
        pasteCopyMetadataOf(source);

        MetaDataPasteDialog dialog;
        QStringList unchecked;
        const Run run = runPasteDialog(&dialog, {target}, [&](MetaDataPasteDialog *d) {
            // Recorded before check-all is clicked. An empty list shows that the clipboard
            // delivered a value for each field, because fields without one start unchecked.
            for (const QString &id : MetaDataPasteDialog::fieldIds())
                if (!d->checkBox(id)->isChecked())
                    unchecked << id;
            QTest::mouseClick(pasteButton(d, "checkAll"), Qt::LeftButton);
            QTest::mouseClick(pasteOkButton(d), Qt::LeftButton);
        });
        QCOMPARE(run.result, 1);
        QCOMPARE(unchecked, QStringList());
        const QVariantMap parameters = dialog.parameters();
        QCOMPARE(parameters.size(), 36);

        IMG::Exif pasted(target);
        // The map is keyed by field id, while Exif works with numeric keys, so each id is
        // translated before its value is set.
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            pasted.setValue(IMG::Exif::keyOfId(it.key()), it.value());
        QVERIFY(pasted.writeFile(target));

        // Both files are read again from disk, so the comparison covers what was really written
        // and not what the object above still holds in memory.
        const IMG::Exif original(source);
        const IMG::Exif back(target);
        QStringList lost;
        for (const QString &id : MetaDataPasteDialog::fieldIds()) {
            const int key = IMG::Exif::keyOfId(id);
            // An empty original counts as lost too. Otherwise a field that the source photo does
            // not fill would compare empty with empty and pass untested.
            if (original.displayValue(key).isEmpty() || back.displayValue(key) != original.displayValue(key))
                lost << QStringLiteral("%1: \"%2\" became \"%3\"")
                            .arg(id, original.displayValue(key), back.displayValue(key));
        }
        // All lost fields are gathered first and reported in one message, instead of stopping at
        // the first one.
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("\n"))));
    }
};

LV_TEST_CLASS(TestMetaDataPaste)
#include "tst_metadatapaste.moc"
