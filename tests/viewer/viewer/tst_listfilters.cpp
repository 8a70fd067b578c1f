/*
 * Drives the rating rows, the rating dialog and the custom filter dialog through their real
 * widgets and checks the labels, masks and filter data that come back. The custom filter tests
 * work on one invented folder of five files, so a total such as "3 / 5" can be worked out by hand
 * from that list. They pass the files, a counter map and the active filter to setData, change
 * controls, then read the result label and the map from filterData. Widgets are built anew in each
 * test; what carries over is the resource bundle and language loaded before the first one.
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "FileItem.h"
#include "ImageFileModelFilter.h"
#include "InfoFixture.h"
#include "ListCustomFilterDialog.h"
#include "ListRatingFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// A file of the folder as the scans describe it; taken on the 15th at noon.
FileItem file(const QString &name, int fileType, int formatType, QDate taken, const QString &make,
              const QString &model, const QStringList &keywords = {})
{
    FileItem item;
    item.fileName = name;
    // The base name ends before the last dot and the suffix starts after it: "IMG_0001.jpg" gives
    // "IMG_0001" and "jpg". customNameCounts relies on this, as its end text "3" fits "DSC_0003"
    // but not "DSC_0003.jpg".
    item.baseName = name.section(QLatin1Char('.'), 0, -2);
    item.suffix = name.section(QLatin1Char('.'), -1);
    item.filePath = QStringLiteral("/photos/") + name;
    item.fileType = fileType;
    item.formatType = formatType;
    item.width = 4000;
    item.height = 3000;
    // The time is fixed in UTC so that the stored value does not depend on the machine. Noon also
    // leaves room on both sides: read in a zone less than twelve hours away, the file still falls
    // on the same day, month and year.
    item.takenTime = QDateTime(taken, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    item.make = make;
    item.model = model;
    item.keywords = keywords;
    return item;
}

// Three JPEG photos and two videos.
QList<FileItem> folder()
{
    // The five entries differ where the tests need it: a keyword in two spellings, a make without
    // a model, a model without a make, and a file with neither. The expected counts are written
    // out in the tests, so a changed or added entry shifts many of them, including every "/ 5".
    return {file("IMG_0001.jpg", 0, 1, QDate(2021, 3, 15), "Canon", "EOS R5", {"Beach", "sea"}),
            file("img_0002.jpg", 0, 1, QDate(2021, 3, 16), "Canon", "", {"beach"}),
            file("DSC_0003.jpg", 0, 1, QDate(2022, 7, 1), "", ""),
            file("clip1.mp4", 2, 0, QDate(2022, 7, 2), "Sony", "ZV-1"),
            file("movie.mov", 2, 0, QDate(2020, 1, 5), "", "Phone X")};
}

// Feeds the files one by one into a fresh filter and returns its counters, the numbers that
// customCounts expects beside the options. Tests that pass an empty map instead look only at texts
// the dialog works out from the files.
QMap<int, int> countersOf(const QList<FileItem> &files)
{
    ImageFileModelFilter filter;
    for (const FileItem &item : files)
        filter.updateCounters(item, true);
    return filter.counterMap();
}

// Returns the rows in order with each separator as "---", so one comparison covers texts, order
// and grouping. QComboBox marks a separator by the accessible description "separator"; its text
// alone would not tell it from an empty entry.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << (box->itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator" ? QString("---")
                                                                                             : box->itemText(i));
    return texts;
}

// The match is exact, with case, count and leading spaces, and gives -1 if nothing fits. The
// spaces matter for cameras: "<...> (1)" is a make heading, while the same text after three spaces
// is a model row.
int indexOfText(const QComboBox *box, const QString &text)
{
    return box->findText(text);
}

} // namespace

class TstListFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the tests and skips them all if the check fails. The language
    // is loaded after its path is set, and before the tests compare widget texts with their own
    // tr() results.
    void initTestCase()
    {
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
    }

    // Row r shows r lit stars of the rating images and reads its counter, 0 when the
    // map has none.
    void ratingRows()
    {
        ListRatingFrame frame;
        // A row reads the key 100 plus its stars: 102 gives row 2 its 7. Key 3 is a decoy, since
        // row 3 must show 0 and not 99.
        frame.setCounterMap({{100, 4}, {102, 7}, {105, 1}, {3, 99}});
        const QStringList expected{"  (4)", "  (0)", "  (7)", "  (0)", "  (0)", "  (1)"};
        for (int r = 0; r < ListRatingFrame::RowCount; ++r) {
            QCOMPARE(frame.countLabel(r)->text(), expected.at(r));
            const QPixmap stars = frame.starLabel(r)->pixmap(Qt::ReturnByValue);
            QCOMPARE(InfoFixture::litStars(stars, "common_metadata_rating_nor.png", "common_metadata_rating_sel.png"), r);
            QVERIFY(!frame.checkBox(r)->isChecked());
        }
    }

    // Clicks on boxes and star pictures toggle their rows and report the mask; the
    // mask set by the owner is not reported, and only bits 0 to 5 count.
    void ratingMask()
    {
        ListRatingFrame frame;
        QSignalSpy changed(&frame, &ListRatingFrame::changed);
        // Row r is bit r of the mask. Row 0 gives 1, row 5 adds 32 for 33, and the second click on
        // the same stars takes the 32 away again.
        frame.checkBox(0)->click();
        QTest::mouseClick(frame.starLabel(5), Qt::LeftButton);
        QCOMPARE(frame.ratingMask(), 33);
        QTest::mouseClick(frame.starLabel(5), Qt::LeftButton);
        QCOMPARE(frame.ratingMask(), 1);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QCOMPARE(changed.at(1).at(0).toInt(), 33);
        QCOMPARE(changed.at(2).at(0).toInt(), 1);

        // 255 has bits 0 to 7 set; cut to the six rows it leaves 63. The signal count stays at 3
        // after both calls, so an owner that sets the mask from its own handler is not called
        // back.
        frame.setRatingMask(255);
        QCOMPARE(frame.ratingMask(), 63);
        frame.setRatingMask(0b100100);
        QVERIFY(frame.checkBox(2)->isChecked() && frame.checkBox(5)->isChecked() && !frame.checkBox(0)->isChecked());
        QCOMPARE(changed.count(), 3);
    }

    // Ok only with at least one checked row, whether the owner or the user set it.
    void ratingDialogOk()
    {
        ListRatingFilterDialog dialog;
        QPushButton *ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
        QVERIFY(!ok->isEnabled());
        // Mask 0b10 checks row 1 alone, so the click on that row empties the mask and must disable
        // Ok. Row 3 then gives 1 << 3, which is 8.
        dialog.setRatingMask(0b10);
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.ratingMask(), 2);
        dialog.frame()->checkBox(1)->click();
        QVERIFY(!ok->isEnabled());
        QTest::mouseClick(dialog.frame()->starLabel(3), Qt::LeftButton);
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.ratingMask(), 8);
        QCOMPARE(dialog.windowTitle(), tr("filtering/filter") + " > " + tr("metadata/rating"));
    }

    // Counts beside the options and of the whole filter: every option checked admits
    // every file; without videos 3 of 5 pass.
    void customCounts()
    {
        ListCustomFilterDialog dialog;
        const QList<FileItem> files = folder();
        // The invalid QVariant means that no filter is active, and the dialog then starts with
        // everything admitted, hence 5 of 5.
        dialog.setData(files, countersOf(files), QVariant());
        QCOMPARE(dialog.optionBox(7)->text(), QString("JPEG (3)"));
        QCOMPARE(dialog.optionBox(2)->text(), tr("viewerfilter/allvideos") + " (2)");
        QCOMPARE(dialog.optionBox(14)->text(), QString("RAW (0)"));
        QCOMPARE(dialog.ratingFrame()->countLabel(0)->text(), QString("  (5)"));
        QCOMPARE(dialog.resultLabel()->text(), QString("5 / 5"));
        // The index of an option box is also its bit in "filter". Unchecking box 2 drops the two
        // videos, 5 - 2 = 3, and must clear the bit with value 4.
        dialog.optionBox(2)->click();
        QCOMPARE(dialog.resultLabel()->text(), QString("3 / 5"));
        QCOMPARE(dialog.filterData().toMap().value("filter").toLongLong() & (1 << 2), 0);
    }

    // The start text counts names that begin with it in any case; an empty text
    // leaves its count empty.
    void customNameCounts()
    {
        ListCustomFilterDialog dialog;
        dialog.setData(folder(), {}, QVariant());
        // Matches "IMG_0001" and "img_0002". The counter map is empty here, so the count beside
        // the text and the total both come from the files.
        dialog.prefixEdit()->setText("img");
        QCOMPARE(dialog.prefixCountLabel()->text(), QString("(2)"));
        QCOMPARE(dialog.resultLabel()->text(), QString("2 / 5"));
        // The blanks around the 3 are trimmed before matching and in the stored "nameSuffix". The
        // count beside a text looks at that text alone, giving 1 for "DSC_0003", while the total
        // needs both texts to fit, and no file starts with "img" and ends in "3".
        dialog.suffixEdit()->setText(" 3 ");
        QCOMPARE(dialog.suffixCountLabel()->text(), QString("(1)"));
        QCOMPARE(dialog.resultLabel()->text(), QString("0 / 5"));
        dialog.prefixEdit()->clear();
        QCOMPARE(dialog.prefixCountLabel()->text(), QString());
        QCOMPARE(dialog.resultLabel()->text(), QString("1 / 5"));
        QCOMPARE(dialog.filterData().toMap().value("nameSuffix").toString(), QString("3"));
    }

    // Newest year first, each followed by its months; a month gives year * 100 +
    // month, a year year * 100.
    void customDates()
    {
        ListCustomFilterDialog dialog;
        dialog.setData(folder(), {}, QVariant());
        QCOMPARE(itemTexts(dialog.dateBox()),
                 (QStringList{"<" + tr("savename/date") + ">", "---", "2022 (2)", "2022.07 (2)", "---", "2021 (2)",
                              "2021.03 (2)", "---", "2020 (1)", "2020.01 (1)"}));
        // The first entry stands for no choice, and the key is then left out rather than stored as
        // 0 or empty.
        QVERIFY(!dialog.filterData().toMap().contains("date"));
        // March 2021 gives 2021 * 100 + 3 = 202103. A whole year keeps 00 in the month's place, so
        // 202200 takes in both files of July 2022.
        dialog.dateBox()->setCurrentIndex(indexOfText(dialog.dateBox(), "2021.03 (2)"));
        QCOMPARE(dialog.filterData().toMap().value("date").toInt(), 202103);
        QCOMPARE(dialog.resultLabel()->text(), QString("2 / 5"));
        dialog.dateBox()->setCurrentIndex(indexOfText(dialog.dateBox(), "2022 (2)"));
        QCOMPARE(dialog.filterData().toMap().value("date").toInt(), 202200);
        QCOMPARE(dialog.resultLabel()->text(), QString("2 / 5"));
    }

    // Makes in order with their models and the make's files without a model; models
    // without a make under an unknown heading; files without either last.
    void customCameras_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QString>("result");
        QTest::newRow("make heading") << "Canon (2)" << QVariantMap{{"make", "Canon"}} << "2 / 5";
        QTest::newRow("model") << "   EOS R5 (1)" << QVariantMap{{"make", "Canon"}, {"model", "EOS R5"}} << "1 / 5";
        // An empty model and a missing one are different filters: {"make": "Canon"} admits both
        // Canon files, while adding "model": "" leaves only img_0002.jpg.
        QTest::newRow("make without model") << "   <" + tr("option/unknown") + "> (1)"
                                            << QVariantMap{{"make", "Canon"}, {"model", ""}} << "1 / 5";
        // An empty make without a "model" key stands for files that have a model but no make. That
        // is movie.mov alone; DSC_0003.jpg has neither and belongs to the last entry.
        QTest::newRow("unknown make heading") << "<" + tr("option/unknown") + "> (1)" << QVariantMap{{"make", ""}}
                                              << "1 / 5";
        QTest::newRow("model without make") << "   Phone X (1)" << QVariantMap{{"make", ""}, {"model", "Phone X"}}
                                            << "1 / 5";
        QTest::newRow("unknown camera") << "<" + tr("option/unknowncamera") + "> (1)"
                                        << QVariantMap{{"make", ""}, {"model", ""}} << "1 / 5";
    }
    void customCameras()
    {
        QFETCH(QString, entry);
        QFETCH(QVariantMap, expected);
        QFETCH(QString, result);
        ListCustomFilterDialog dialog;
        dialog.setData(folder(), {}, QVariant());
        const QString unknown = "<" + tr("option/unknown") + ">";
        QCOMPARE(itemTexts(dialog.cameraBox()),
                 (QStringList{"<" + tr("metadata/model") + ">", "---", "Canon (2)", "   EOS R5 (1)",
                              "   " + unknown + " (1)", "---", "Sony (1)", "   ZV-1 (1)", "---", unknown + " (1)",
                              "   Phone X (1)", "---", "<" + tr("option/unknowncamera") + "> (1)"}));
        const int index = indexOfText(dialog.cameraBox(), entry);
        // -1 would mean the entry is not listed, and 0 is the first entry, which chooses no
        // camera.
        QVERIFY(index > 0);
        dialog.cameraBox()->setCurrentIndex(index);
        const QVariantMap data = dialog.filterData().toMap();
        QCOMPARE(data.value("make"), expected.value("make"));
        // The presence of the key is compared first because a missing "model" and an empty one
        // must be told apart: a make heading leaves the key out.
        QCOMPARE(data.contains("model"), expected.contains("model"));
        QCOMPARE(data.value("model"), expected.value("model"));
        QCOMPARE(dialog.resultLabel()->text(), result);
    }

    // Keywords that differ only in case are one entry, spelled as first seen, with
    // the sum of their counts and the lower-case form as data.
    void customKeywords()
    {
        ListCustomFilterDialog dialog;
        dialog.setData(folder(), {}, QVariant());
        for (QComboBox *box : {dialog.keywordIncludeBox(), dialog.keywordExcludeBox()}) {
            // "Beach" of the first file and "beach" of the second become one entry with 1 + 1 = 2,
            // shown in the spelling met first. Both boxes list the same entries, so an index means
            // the same keyword in each.
            QCOMPARE(itemTexts(box), (QStringList{"<" + tr("none") + ">", "Beach (2)", "sea (1)"}));
            QCOMPARE(box->itemData(1).toString(), QString("beach"));
            QVERIFY(box->isEnabled());
        }
        dialog.keywordIncludeBox()->setCurrentIndex(1);
        QCOMPARE(dialog.filterData().toMap().value("keywordInclude").toString(), QString("beach"));
        QCOMPARE(dialog.resultLabel()->text(), QString("2 / 5"));
        // Index 2 is "sea". Of the two beach files IMG_0001.jpg also has that keyword, so the
        // exclusion leaves one.
        dialog.keywordExcludeBox()->setCurrentIndex(2);
        QCOMPARE(dialog.resultLabel()->text(), QString("1 / 5"));

        // A folder without keywords leaves both boxes disabled.
        dialog.setData(folder().mid(2), {}, QVariant());
        QVERIFY(!dialog.keywordIncludeBox()->isEnabled());
        QCOMPARE(dialog.keywordIncludeBox()->count(), 1);
    }

    // An active custom filter comes back into every control; a date that is no longer
    // listed falls back to the first entry.
    void customRestore()
    {
        // Only bits 1, 4, 7 and 18 are set, so box 7 must come back checked and box 8 unchecked.
        const qint64 bits = (1 << 1) | (1 << 4) | (1 << 7) | (1 << 18);
        const QVariantMap active{{"namePrefix", "img"},     {"nameSuffix", ""},    {"nameContains", "00"},
                                 {"keywordInclude", "beach"}, {"keywordExclude", "sea"}, {"filter", bits},
                                 {"rating", 1},             {"date", 202103},      {"make", "Canon"},
                                 {"model", ""}};
        ListCustomFilterDialog dialog;
        dialog.setData(folder(), {}, active);
        // Everything put in must come out unchanged, including the empty texts and the empty
        // model, which means Canon files without a model. Just img_0002.jpg passes: IMG_0001.jpg
        // is dropped by its "sea" keyword and by its model.
        QCOMPARE(dialog.filterData().toMap(), active);
        QCOMPARE(dialog.prefixEdit()->text(), QString("img"));
        QVERIFY(dialog.optionBox(7)->isChecked() && !dialog.optionBox(8)->isChecked());
        QCOMPARE(dialog.ratingFrame()->ratingMask(), 1);
        QCOMPARE(dialog.resultLabel()->text(), QString("1 / 5"));

        QVariantMap gone = active;
        // The listed dates are from 2020 to 2022, so 199901 has no entry to select. Without its
        // "model" key the camera falls on the make heading instead of the row for an unknown
        // model.
        gone["date"] = 199901;
        gone.remove("model");
        ListCustomFilterDialog again;
        again.setData(folder(), {}, gone);
        QCOMPARE(again.dateBox()->currentIndex(), 0);
        QCOMPARE(again.cameraBox()->currentText(), QString("Canon (2)"));
    }

    // Reset checks everything, clears texts and choices and counts again at once.
    void customReset()
    {
        ListCustomFilterDialog dialog;
        dialog.setData(folder(), {}, QVariant());
        dialog.optionBox(1)->click();
        dialog.ratingFrame()->checkBox(0)->click();
        dialog.containsEdit()->setText("0003");
        // Index 2 is the first real entry in both boxes, after the title and a separator: "2022
        // (2)" and "Canon (2)". With "0003" in the name as well nothing is left, since
        // DSC_0003.jpg has no make.
        dialog.dateBox()->setCurrentIndex(2);
        dialog.cameraBox()->setCurrentIndex(2);
        dialog.keywordIncludeBox()->setCurrentIndex(1);
        QCOMPARE(dialog.resultLabel()->text(), QString("0 / 5"));
        QPushButton *reset = nullptr;
        for (QAbstractButton *button : dialog.buttonBox()->buttons()) {
            // The button is found by its role, so its place in the box does not matter.
            if (dialog.buttonBox()->buttonRole(button) == QDialogButtonBox::ResetRole)
                reset = qobject_cast<QPushButton *>(button);
        }
        QVERIFY(reset);
        QCOMPARE(reset->text(), tr("filtering/resetfilter"));
        reset->click();
        QCOMPARE(dialog.resultLabel()->text(), QString("5 / 5"));
        for (QCheckBox *box : dialog.optionBoxes())
            QVERIFY(box->isChecked());
        QCOMPARE(dialog.ratingFrame()->ratingMask(), 63);
        QCOMPARE(dialog.containsEdit()->text(), QString());
        QCOMPARE(dialog.containsCountLabel()->text(), QString());
        const QVariantMap data = dialog.filterData().toMap();
        // QMap returns its keys sorted. The three name texts stay in the map even when empty,
        // while the date, camera and keyword keys are gone once nothing is chosen.
        QCOMPARE(data.keys(), (QStringList{"filter", "nameContains", "namePrefix", "nameSuffix", "rating"}));
        // 0x1C7FFE has bits 1 to 14 and 18 to 20 set, the value with every option box checked.
        QCOMPARE(data.value("filter").toLongLong(), qint64(0x1C7FFE));
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
LV_TEST_CLASS(TstListFilters)
#include "tst_listfilters.moc"
