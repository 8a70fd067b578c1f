// The gradient presets: the files of the built bundle, read as the gradient buttons
// read them (every file of the three preset folders gives named gradients whose
// stops the renderers can draw); the preset store over folders of ".grd" files
// written by the program's own writer; and the grid of swatches, driven with the
// mouse.
#include "LvTest.h"

#include "CoResource.h"
#include "CoSettings.h"
#include "GradientButton_P.h"
#include "GradientFixture.h"
#include "GradientListWidget.h"
#include "GrdParser.h"
#include "GrdWriter.h"

#include <QDir>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace GradientButtonPrivate;
using GradientFixture::stopsOf;
using GradientFixture::textOf;

namespace {

// Positions are in percent, as in the preset files. Only the alpha differs between the opacity
// lists used here; their colour stays white.
const QString kPresetOpaque = QStringLiteral("0 255,255,255,255; 100 255,255,255,255");

// count gradients named prefix1.. prefixN, all with the given stops, as a ".grd" file.
void writePresetFile(const QString &path, int count, const QString &prefix,
                     const QString &colors = QStringLiteral("0 0,0,0,255; 100 255,255,255,255"),
                     const QString &opacities = kPresetOpaque)
{
    QList<GradientItem> list;
    for (int i = 1; i <= count; ++i) {
        GradientItem item;
        // Numbering starts at 1: ten presets with the prefix "a" are a1 to a10, so item 0 of the
        // store is a1.
        item.name = prefix + QString::number(i);
        item.colorStops = stopsOf(colors);
        item.opacityStops = stopsOf(opacities);
        list.append(item);
    }
    // The writer takes its presets as one list under the key "save".
    QMap<QString, QVariant> m;
    m.insert(QStringLiteral("save"), QVariant::fromValue(list));
    QVERIFY(GradientEngine::GrdWriter(path).save(m));
}

// Each cell as "row.column", with "|" after the last of its file.
template<typename Item> QString presetGrid(const QList<Item> &items)
{
    QStringList cells;
    for (const Item &item : items)
        cells << QStringLiteral("%1.%2%3").arg(item.row).arg(item.column).arg(item.lastInFile ? "|" : "");
    return cells.join(QLatin1Char(' '));
}

// Colour stops of each emission of gradientSelected, with its double-click flag.
QStringList presetEmissions(const QSignalSpy &spy)
{
    // The first signal argument carries the colour stops and the third the double-click flag,
    // which adds " dbl" to the text.
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << textOf(args.at(0).value<vSliderHandle>()) + (args.at(2).toBool() ? " dbl" : "");
    return out;
}

void showPresetList(ListWidget &list)
{
    // Eight cells of 47 pixels with gaps of 6 need 6 + 8 * 53 = 430 pixels. The height is left as
    // the list has set it.
    list.resize(430, list.height());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
}

QPoint presetCellCentre(const ListWidget &list, int index)
{
    return list.items.at(index).rect.center();
}

// A list of cells coloured by their index: colour stops 0 black, 100 (index, 0, 0).
ListWidget *colouredPresetList(QTemporaryDir &dir, int count, GradientButton_P &store)
{
    // One file per preset puts each preset on a row of its own. The end colour's red is i + 1, so
    // index 2 reads 3,0,0. File names sort like the indexes only up to ten files, since "10.grd"
    // would come before "2.grd".
    for (int i = 0; i < count; ++i)
        writePresetFile(dir.filePath(QStringLiteral("%1.grd").arg(i)), 1, QStringLiteral("p%1-").arg(i),
                        QStringLiteral("0 0,0,0,255; 100 %1,0,0,255").arg(i + 1));
    store.loadGrdData(dir.path());
    // The caller owns the list. The tests declare the store first, so it outlives the list that
    // was given its address.
    return new ListWidget(QString(), &store);
}

} // namespace

class TstGradientPresets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The bundle has to be loaded before the tests that read the program's resource folders; if
    // this fails, Qt Test skips the test functions.
    void initTestCase() { QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath())); }
    void cleanup() { CoSettings::setTesting(false); }

    void folders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("gradient fill and map") << "://res/filter/grd";
        QTest::newRow("object fills") << ":/res/object/grd/poly";
        QTest::newRow("single-colour object fills") << ":/res/object/grd/mono";
    }
    void folders()
    {
        QFETCH(QString, folder);
        const QDir dir(CoResource::path(folder));
        const QStringList files = dir.entryList({QStringLiteral("*.grd")}, QDir::Files, QDir::Name);
        // Without this check an empty or missing folder would pass, as the loop below would have
        // nothing to test.
        QVERIFY2(!files.isEmpty(), qPrintable(folder));
        // Declared outside the loop over the files, so a name has to be unique in the whole folder
        // and not just in its file.
        QSet<QString> names;
        for (const QString &file : files) {
            GradientEngine::GrdParser parser(dir.filePath(file));
            // The header is parsed first; the number of gradients and their stops are asked for
            // afterwards.
            QVERIFY(parser.headerParse());
            QVERIFY2(parser.numGradient() > 0, qPrintable(file));
            for (int i = 0; i < parser.numGradient(); ++i) {
                QString name;
                vSliderHandle colors, opacities;
                QVERIFY(parser.getStops(i, name, colors, opacities));
                // Names the file, index and preset in a failure message, since one data row covers
                // a whole folder.
                const QString where = file + QLatin1Char(' ') + QString::number(i) + QLatin1Char(' ') + name;
                QVERIFY2(!name.isEmpty() && !names.contains(name), qPrintable(where));
                names.insert(name);
                // Both lists cover the whole line, in order, and every colour is one.
                for (const vSliderHandle &stops : {colors, opacities}) {
                    QVERIFY2(!stops.isEmpty(), qPrintable(where));
                    QCOMPARE(stops.first().location, 0.0f);
                    QCOMPARE(stops.last().location, 100.0f);
                    for (int s = 0; s < stops.size(); ++s) {
                        QVERIFY2(stops.at(s).color.isValid(), qPrintable(where));
                        // Strictly greater: two stops at the same location fail too. The first
                        // stop has no predecessor to compare with.
                        QVERIFY2(s == 0 || stops.at(s).location > stops.at(s - 1).location, qPrintable(where));
                    }
                }
                QVERIFY2(colors.size() >= 2, qPrintable(where));
            }
        }
    }

    // Each file starts on a fresh row, eight cells to a row, with a separator after
    // its last cell unless that is the list's last.
    void rowsFollowTheFiles()
    {
        // The three sizes cover the cases of a row: ten presets spill into a second one, three
        // leave theirs unfinished, eight fill theirs exactly.
        QTemporaryDir dir;
        writePresetFile(dir.filePath(QStringLiteral("a.grd")), 10, QStringLiteral("a"));
        writePresetFile(dir.filePath(QStringLiteral("b.grd")), 3, QStringLiteral("b"));
        writePresetFile(dir.filePath(QStringLiteral("c.grd")), 8, QStringLiteral("c"));
        GradientButton_P store;
        store.loadGrdData(dir.path());
        const QString grid = QStringLiteral("0.0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 1.0 1.1| 2.0 2.1 2.2| "
                                            "3.0 3.1 3.2 3.3 3.4 3.5 3.6 3.7|");
        QCOMPARE(presetGrid(store.items), grid);
        // File a takes the indexes 0 to 9, so b1 follows at 10.
        QCOMPARE(store.items.at(10).name, QStringLiteral("b1"));

        GradientButton_P byFile;
        // The second argument is the row to start on and the result is the next free row. Ten
        // presets from row 0 fill rows 0 and 1 and give 2.
        QCOMPARE(byFile.loadOneGrdData(dir.filePath(QStringLiteral("a.grd")), 0), 2);
        QCOMPARE(byFile.loadOneGrdData(dir.filePath(QStringLiteral("b.grd")), 2), 3);
        QCOMPARE(byFile.loadOneGrdData(dir.filePath(QStringLiteral("c.grd")), 3), 4);
        // A file that does not exist adds nothing and gives the row back unchanged.
        QCOMPARE(byFile.loadOneGrdData(dir.filePath(QStringLiteral("missing.grd")), 4), 4);
        QCOMPARE(presetGrid(byFile.items), grid);

        ListWidget list(QString(), &store);
        showPresetList(list);
        QCOMPARE(presetGrid(list.items), grid);
        QList<int> separators;
        for (int i = 0; i < list.items.size(); ++i) {
            if (list.items.at(i).lineRect.isValid())
                separators << i;
        }
        // Index 20 also ends its file, but it is the last cell of the list and gets no separator.
        QCOMPARE(separators, (QList<int>{9, 12}));
        // Both corners of this QRect are inclusive, so the band is 12 pixels high, from y 109 to
        // 120. It leaves 3 pixels to the cells above, which end at 105, and 3 to those below,
        // which start at 124.
        QCOMPARE(list.items.at(9).lineRect, QRect(QPoint(6, 109), QPoint(423, 120)));
        QCOMPARE(list.items.at(0).rect, QRect(6, 6, 47, 47));
        QCOMPARE(list.items.at(9).rect, QRect(59, 59, 47, 47));
        QCOMPARE(list.items.at(10).rect.top(), 59 + 12 + 53);
        // Column 7 starts at 6 + 7 * 53 = 377. Row 3 is one step of 53 and one band of 12 below
        // row 2, at 189.
        QCOMPARE(list.items.at(20).rect, QRect(6 + 7 * 53, 124 + 12 + 53, 47, 47));
        // The height is the top of the last row, plus its cell, plus the margin of 6: 242 in all.
        QCOMPARE(list.sizeHint(), QSize(430, 189 + 47 + 6));
        QCOMPARE(list.height(), 189 + 47 + 6);
        // The separator is a dashed white line across the band's middle.
        const QImage image = list.grab().toImage();
        // y 114 is the middle of the band; x 6 falls on the first dash and x 8 on the gap after
        // it.
        QCOMPARE(image.pixelColor(6, 114), QColor(Qt::white));
        QVERIFY(image.pixelColor(8, 114) != QColor(Qt::white));
    }

    // Sorting, reading once, and the file of exactly one row.
    void folderRules()
    {
        QTemporaryDir dir;
        writePresetFile(dir.filePath(QStringLiteral("a.grd")), 8, QStringLiteral("a"));
        writePresetFile(dir.filePath(QStringLiteral("b.grd")), 1, QStringLiteral("lower"));
        // The upper-case name sorts before "a.grd" because the order is case-sensitive, so this
        // file takes row 0.
        writePresetFile(dir.filePath(QStringLiteral("Z.grd")), 1, QStringLiteral("upper"));
        writePresetFile(dir.filePath(QStringLiteral("skipped.txt")), 1, QStringLiteral("text"));
        // A folder whose name ends in ".grd" must not be taken for a preset file.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.grd")));
        // A link that stays in the folder is read like a file; one that leads out is not.
        QTemporaryDir linked;
        const QString linkedFolder = LvTest::newTempDir(linked) + QStringLiteral("/presets");
        QVERIFY(QDir().mkpath(linkedFolder));
        writePresetFile(linkedFolder + QStringLiteral("/m.grd"), 1, QStringLiteral("kept"));
        QVERIFY(LvTest::linkInAndOut(linkedFolder + QStringLiteral("/m.grd"), QStringLiteral("n.grd"),
                                     QStringLiteral("o.grd")));
        GradientButton_P linkedStore;
        linkedStore.loadGrdData(linkedFolder);
        // One preset comes from m.grd itself and one from the link that stays inside.
        QCOMPARE(linkedStore.items.size(), 2);
        GradientButton_P store;
        store.loadGrdData(dir.path());
        QStringList names;
        for (const GradientItemData &item : store.items)
            names << item.name;
        QCOMPARE(names.join(QLatin1Char(' ')), QStringLiteral("upper1 a1 a2 a3 a4 a5 a6 a7 a8 lower1"));
        // The eight presets of a.grd fill row 1 exactly, and b.grd follows on row 2 with no empty
        // row between them.
        QCOMPARE(presetGrid(store.items), QStringLiteral("0.0| 1.0 1.1 1.2 1.3 1.4 1.5 1.6 1.7| 2.0|"));

        QTemporaryDir other;
        writePresetFile(other.filePath(QStringLiteral("x.grd")), 3, QStringLiteral("x"));
        // A store that already has presets ignores a second folder: its ten items stay, and the
        // three of x.grd are not added.
        store.loadGrdData(other.path());
        QCOMPARE(store.items.size(), 10);
        QCOMPARE(store.items.first().name, QStringLiteral("upper1"));

        // An index below 0 or at the size of the list gives null; 9 is the last valid one here.
        QVERIFY(!store.getGrdItemData(-1));
        QVERIFY(!store.getGrdItemData(store.items.size()));
        QCOMPARE(store.getGrdItemData(9)->name, QStringLiteral("lower1"));

        GradientButton_P empty;
        empty.loadGrdData(dir.filePath(QStringLiteral("missing")));
        QVERIFY(empty.items.isEmpty());
    }

    void fineIndex_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("opacity");
        QTest::addColumn<int>("index");
        const QString opaque = QStringLiteral("0 255,255,255,255; 1 255,255,255,255");
        // The presets hold 50 percent and the gradients searched for hold 0.5, so positions are
        // compared on the scale of 0 to 1. 0.500001 is off by 1e-6 and still matches.
        QTest::newRow("a position within 1e-5") << "0 0,0,0,255; 0.500001 255,0,0,255; 1 255,255,255,255" << opaque << 1;
        QTest::newRow("a position 2e-5 away") << "0 0,0,0,255; 0.50002 255,0,0,255; 1 255,255,255,255" << opaque << -1;
        QTest::newRow("another alpha") << "0 0,0,0,255; 0.5 255,0,0,254; 1 255,255,255,255" << opaque << -1;
        QTest::newRow("no stops: black to white") << "" << opaque << 0;
        // A single opaque stop looks the same as two, yet it does not match: the stops are
        // compared, not the picture they give.
        QTest::newRow("opacity differs") << "0 0,0,0,255; 1 255,255,255,255" << "0 255,255,255,255" << -1;
        QTest::newRow("the second of two equal presets is not found") << "0 0,0,0,255; 1 255,255,255,255" << opaque << 0;
    }
    void fineIndex()
    {
        QFETCH(QString, color);
        QFETCH(QString, opacity);
        QFETCH(int, index);
        QTemporaryDir dir;
        writePresetFile(dir.filePath(QStringLiteral("a.grd")), 1, QStringLiteral("bw"));
        writePresetFile(dir.filePath(QStringLiteral("b.grd")), 1, QStringLiteral("red"),
                        QStringLiteral("0 0,0,0,255; 50 255,0,0,255; 100 255,255,255,255"));
        // A deliberate copy of the preset in a.grd, so that a search for it has two candidates, at
        // 0 and 2, and has to return the first.
        writePresetFile(dir.filePath(QStringLiteral("c.grd")), 1, QStringLiteral("bw again"));
        GradientButton_P store;
        store.loadGrdData(dir.path());
        // Makes sure the presets were loaded; otherwise the rows that expect -1 would pass on an
        // empty store.
        QCOMPARE(store.items.size(), 3);
        QCOMPARE(store.fineIndex(GradientFixture::gradientOf(color), GradientFixture::gradientOf(opacity)), index);
    }

    void monoColourKeepsLightnessAndOpacity()
    {
        QTemporaryDir dir;
        writePresetFile(dir.filePath(QStringLiteral("a.grd")), 2, QStringLiteral("grey"),
                        QStringLiteral("0 128,128,128,255; 100 0,0,0,255"),
                        QStringLiteral("0 255,255,255,255; 100 255,255,255,51"));
        GradientButton_P store;
        store.loadGrdData(dir.path());
        // Recolouring works on presets already loaded and changes their colour stops and colour
        // gradient alike; the opacity stops keep their values.
        store.setMonoColor(Qt::red);
        QVERIFY(store.mono);
        QCOMPARE(store.monoColor, QColor(Qt::red));
        for (const GradientItemData &item : store.items) {
            // The grey 128 becomes a red of the same brightness, about 0.299 * 255 + 0.701 * 74.
            // Black has no brightness and stays black.
            QCOMPARE(textOf(item.colorStops), QStringLiteral("0/0 255,74,74,255; 100/0 0,0,0,255"));
            QCOMPARE(GradientFixture::textOf(item.colorGradient.stops()),
                     QStringLiteral("0 255,74,74,255; 1 0,0,0,255"));
            QCOMPARE(textOf(item.opacityStops), QStringLiteral("0/0 255,255,255,255; 100/0 255,255,255,51"));
        }
        // Lists made afterwards show the recoloured presets.
        ListWidget list(QString(), &store);
        QCOMPARE(textOf(list.items.at(1).colorStops), QStringLiteral("0/0 255,74,74,255; 100/0 0,0,0,255"));
    }

    // Swatches run from the first stop at the top left to the last at the bottom
    // right, and are rendered once.
    void swatches()
    {
        QTemporaryDir dir;
        writePresetFile(dir.filePath(QStringLiteral("a.grd")), 1, QStringLiteral("rb"),
                        QStringLiteral("0 255,0,0,255; 100 0,0,255,255"),
                        QStringLiteral("0 255,255,255,255; 100 255,255,255,0"));
        GradientButton_P store;
        store.loadGrdData(dir.path());
        ListWidget list(QString(), &store);
        // Building the list does not render the swatch; the first painting does.
        QVERIFY(list.items.at(0).image.isNull());
        showPresetList(list);
        list.grab();
        const QImage swatch = list.items.at(0).image;
        QCOMPARE(swatch.size(), QSize(47, 47));
        QCOMPARE(QColor::fromRgba(swatch.pixel(0, 0)), QColor(255, 0, 0, 255));
        // The last pixel is fully transparent and still blue, so the swatch has to keep its colour
        // apart from its alpha. A premultiplied image would give black here.
        QCOMPARE(QColor::fromRgba(swatch.pixel(46, 46)), QColor(0, 0, 255, 0));
        // The cache key identifies the image's contents. Rendering the swatch again would produce
        // another key after the second painting.
        const qint64 key = swatch.cacheKey();
        list.update();
        list.grab();
        QCOMPARE(list.items.at(0).image.cacheKey(), key);
        // Drawn over the transparency pattern: the top left shows red, the bottom right
        // the pattern.
        const QImage image = list.grab().toImage();
        QCOMPARE(image.pixelColor(6, 6), QColor(255, 0, 0));
        const QColor corner = image.pixelColor(6 + 45, 6 + 45);
        // The pattern has two greys, and which of them lies under this pixel does not matter.
        QVERIFY(corner == QColor(239, 239, 239) || corner == QColor(220, 220, 220));
    }

    void pressAndDoubleClick()
    {
        QTemporaryDir dir;
        GradientButton_P store;
        QScopedPointer<ListWidget> list(colouredPresetList(dir, 3, store));
        showPresetList(*list);
        QSignalSpy selected(list.data(), &ListWidget::gradientSelected);
        // With one preset per row there is no cell at x 300. Such a press emits nothing and leaves
        // the index at -1, meaning no selection.
        GradientFixture::drive(list.data(), QStringLiteral("p300,20 r300,20"));
        QVERIFY(selected.isEmpty());
        QCOMPARE(list->selectedIndex, -1);

        const QPoint c = presetCellCentre(*list, 2);
        GradientFixture::drive(list.data(), QStringLiteral("p%1,%2 r%1,%2 d%1,%2 r%1,%2").arg(c.x()).arg(c.y()));
        const QString third = QStringLiteral("0/0 0,0,0,255; 100/0 3,0,0,255");
        // The first press emits once. The double-click event emits twice, first as an ordinary
        // selection and then with the flag set; the releases emit nothing.
        QCOMPARE(presetEmissions(selected), (QStringList{third, third, third + " dbl"}));
        QCOMPARE(list->selectedIndex, 2);
        QCOMPARE(list->hoverIndex, 2);
        // Edges belong to the cell.
        selected.clear();
        const QRect first = list->items.at(0).rect;
        // QRect's right and bottom are the last pixels inside it, x 52 and y 52 for the first
        // cell.
        GradientFixture::drive(list.data(), QStringLiteral("p%1,%2 r%1,%2").arg(first.right()).arg(first.bottom()));
        QCOMPARE(list->selectedIndex, 0);
        QCOMPARE(selected.size(), 1);
    }

    void hover_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<QStringList>("reported");
        QTest::newRow("without tracking only the highlight moves") << false << QStringList{};
        QTest::newRow("with tracking hover and leave report")
            << true
            << QStringList{QStringLiteral("0/0 0,0,0,255; 100/0 2,0,0,255"),
                           QStringLiteral("0/0 0,0,0,255; 100/0 1,0,0,255")};
    }
    void hover()
    {
        QFETCH(bool, tracking);
        QFETCH(QStringList, reported);
        QTemporaryDir dir;
        GradientButton_P store;
        QScopedPointer<ListWidget> list(colouredPresetList(dir, 3, store));
        showPresetList(*list);
        const QPoint first = presetCellCentre(*list, 0);
        // Cell 0 is selected before the spy exists, so the list below holds only what hovering
        // reports.
        GradientFixture::drive(list.data(), QStringLiteral("p%1,%2 r%1,%2").arg(first.x()).arg(first.y()));
        list->setTracking(tracking);
        QSignalSpy selected(list.data(), &ListWidget::gradientSelected);

        const QPoint second = presetCellCentre(*list, 1);
        // The second position is 3 pixels further in the same cell, and no second report may come
        // from it.
        GradientFixture::drive(list.data(), QStringLiteral("h%1,%2 h%3,%2").arg(second.x()).arg(second.y()).arg(second.x() + 3));
        QCOMPARE(list->hoverIndex, 1);
        QCOMPARE(list->selectedIndex, 0);
        // The thumbnail rectangle follows the highlighted cell, not the selected one.
        QCOMPARE(list->thumbnailRect(), list->items.at(1).thumbRect);
        // Between the cells nothing changes.
        GradientFixture::drive(list.data(), QStringLiteral("h%1,%2").arg(second.x() - 26).arg(second.y()));
        QCOMPARE(list->hoverIndex, 1);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(list.data(), &leave);
        // Leaving the list returns the highlight to the selected cell. With tracking on, that
        // preset is reported again, which undoes a preview.
        QCOMPARE(list->hoverIndex, 0);
        QCOMPARE(presetEmissions(selected), reported);
    }

    void remove()
    {
        QTemporaryDir dir;
        GradientButton_P store;
        QScopedPointer<ListWidget> list(colouredPresetList(dir, 10, store));
        showPresetList(*list);
        QCOMPARE(presetGrid(list->items), QStringLiteral("0.0| 1.0| 2.0| 3.0| 4.0| 5.0| 6.0| 7.0| 8.0| 9.0|"));
        const QPoint last = presetCellCentre(*list, 9);
        GradientFixture::drive(list.data(), QStringLiteral("p%1,%2 r%1,%2").arg(last.x()).arg(last.y()));
        // The tenth row starts at 6 + 9 * (53 + 12) = 591, so the list scrolls by 585 and keeps
        // the margin of 6 above the cell.
        QCOMPARE(list->calcScroll(), list->items.at(9).rect.top() - 6);
        QSignalSpy selected(list.data(), &ListWidget::gradientSelected);
        list->remove();
        QCOMPARE(list->items.size(), 9);
        // Index 9 is gone, so selection and highlight move to 8, the last of the nine.
        QCOMPARE(list->selectedIndex, 8);
        QCOMPARE(list->hoverIndex, 8);
        QCOMPARE(presetEmissions(selected), QStringList{QStringLiteral("0/0 0,0,0,255; 100/0 1,0,0,255")});
        // Renumbered eight to a row; the files' last-cell flags stay.
        QCOMPARE(presetGrid(list->items), QStringLiteral("0.0| 0.1| 0.2| 0.3| 0.4| 0.5| 0.6| 0.7| 1.0|"));

        // Without a store the list reads the given file itself, here one of the ten written above,
        // and starts with its first preset selected.
        ListWidget single(dir.filePath(QStringLiteral("4.grd")), nullptr);
        QCOMPARE(single.items.size(), 1);
        QCOMPARE(single.selectedIndex, 0);
        showPresetList(single);
        QSignalSpy none(&single, &ListWidget::gradientSelected);
        single.remove();
        QVERIFY(single.items.isEmpty());
        // Removing the last remaining preset emits nothing, as there is no preset left to report.
        QVERIFY(none.isEmpty());
        // An empty list keeps its width and the two margins of 6.
        QCOMPARE(single.sizeHint(), QSize(430, 12));
        QCOMPARE(single.size(), QSize(430, 12));
        QCOMPARE(single.calcScroll(), 0);
        QCOMPARE(single.thumbnailRect(), QRect());
        // Removing from an empty list has to be harmless, and it emits nothing.
        single.remove();
        QVERIFY(none.isEmpty());
    }

    // Testing mode: names under the swatches, rows further apart.
    void testingModeShowsNames()
    {
        CoSettings::setTesting(true);
        QTemporaryDir dir;
        // Nine presets, so that index 8 opens a second row and shows the row distance.
        writePresetFile(dir.filePath(QStringLiteral("a.grd")), 9, QStringLiteral("Name"));
        GradientButton_P store;
        store.loadGrdData(dir.path());
        ListWidget list(QString(), &store);
        showPresetList(list);
        const int line = QFontMetrics(list.font).height();
        // The cell grows by two lines of text while the swatch keeps its 47 pixels. The height
        // comes from the list's own font, so the test does not depend on the platform's font size.
        QCOMPARE(list.items.at(0).rect, QRect(6, 6, 47, 47 + 2 * line));
        QCOMPARE(list.items.at(0).thumbRect, QRect(6, 6, 47, 47));
        QCOMPARE(list.items.at(8).rect.top(), 6 + 53 + 2 * line);
        // Dark text on the light cell under the swatch.
        const QImage image = list.grab().toImage();
        int dark = 0;
        // The swatch ends at y 52 and the cell at 52 + 2 * line; x runs over the swatch's width.
        for (int y = 54; y < 53 + 2 * line; ++y) {
            for (int x = 6; x < 53; ++x)
                dark += image.pixelColor(x, y).lightness() < 180;
        }
        // A handful of dark pixels is enough to prove that text was drawn, whatever the font's
        // shapes and smoothing.
        QVERIFY2(dark > 5, qPrintable(QString::number(dark)));
    }

    // The bundle's folder written with a double slash names the same presets.
    void bundleFolderSpellings()
    {
        GradientButton_P a;
        a.loadGrdData(QStringLiteral("://res/filter/grd"));
        GradientButton_P b;
        b.loadGrdData(QStringLiteral(":/res/filter/grd"));
        // Two empty stores would agree as well, so the folder has to give presets first. The sizes
        // are compared before the loop, which uses the same index for both.
        QVERIFY(!a.items.isEmpty());
        QCOMPARE(a.items.size(), b.items.size());
        for (int i = 0; i < a.items.size(); ++i) {
            QCOMPARE(a.items.at(i).name, b.items.at(i).name);
            QCOMPARE(a.items.at(i).row, b.items.at(i).row);
        }
    }
};

LV_TEST_CLASS(TstGradientPresets)
#include "tst_gradientpresets.moc"
