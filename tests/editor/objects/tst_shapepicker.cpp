// The figure picker over a library of the test's own: which files each category
// lists and in what order, the category buttons and their icons, the last choice
// per category, the basic shape row, confirming by double click, cancelling, and
// the silhouettes in the shape colour, each figure read once.
#include "LvTest.h"

#include "CategoryInfo.h"
#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "EditorObjectShapeVectorListPopup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

using ShapePicker = EditorObjectShapeVectorListPopup;

namespace
{

// The square fills its whole view box, so the centre of a cell showing it lies on the silhouette
// and has the shape colour.
const char kPickerSquare[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                             "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></svg>";

// A library folder under a resource root of its own.
class PickerLibrary
{
public:
    PickerLibrary()
    {
        // The folder lies at res/object/shapes below the root, which is what the resource path
        // :/res/object/shapes leads to once the root is set. A picker made after this object reads
        // the test's own figures. Declare the library before the picker, so that its files outlive
        // the picker.
        mRoot = LvTest::newTempDir(mHolder);
        QDir().mkpath(folder());
        CoResource::setResourcePath(mRoot);
    }
    ~PickerLibrary() { CoResource::setResourcePath(QString()); }
    QString folder() const { return mRoot + QStringLiteral("/res/object/shapes"); }
    QString figure(const QString &relative) const
    {
        // The relative name includes the subfolder, as in free/star-1.svg. An empty result means
        // that the file could not be written, so callers can check for it.
        const QString path = folder() + QLatin1Char('/') + relative;
        return LvTest::writeFile(path, kPickerSquare) ? path : QString();
    }
    void categories(const QByteArray &ini) const { LvTest::writeFile(folder() + "/category.ini", ini); }
    // Gives one string per category with its keys joined by commas, so a single comparison covers
    // the grouping, the order and the names. Two categories with the same figure, for instance,
    // read as two equal strings.
    QStringList keys() const
    {
        QStringList out;
        const QList<CoImageListGroup> groups
            = ShapePicker::groupsFor(folder(), CategoryInfo::load(QStringLiteral(":/res/object/shapes")));
        for (const CoImageListGroup &group : groups) {
            QStringList inGroup;
            for (const CoImageListItem &item : group.items)
                inGroup << item.key;
            out << inGroup.join(',');
        }
        return out;
    }

private:
    QTemporaryDir mHolder;
    QString mRoot;
};

// Two categories of figures: stars (five) and hearts (two).
void writePickerLibrary(const PickerLibrary &library)
{
    library.categories("[stars]\ntitle = Stars\nprefix = star\nicon = stars\n\n"
                       "[hearts]\ntitle = Hearts\nprefix = heart\nicon = hearts\n");
    // Keys are put in order by name whichever folder they come from, so the star cells 0 to 4 are
    // star-1 to star-5. The tests click cells by these positions.
    for (const char *name : { "free/star-1.svg", "free/star-2.svg", "free/star-3.svg", "pro/star-4.svg",
             "pro/star-5.svg", "free/heart-1.svg", "free/heart-2.svg" })
        library.figure(QLatin1String(name));
}

CoImageListWidgetPrivate::ListWidget *pickerCells(ShapePicker &picker)
{
    return picker.list()->listWidget();
}

void showPicker(ShapePicker &picker)
{
    // The preparation belongs before each showing: it is what resets the result of the one before.
    // The wait afterwards makes sure that clicks and grabs meet a window on the screen.
    picker.prepareShow();
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
}

} // namespace

class TstShapePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categoriesListTheirPrefixes_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("keys");
        // The png is not listed, the csvg is, and Arrow-03.SVG appears as arrow-03. The order
        // follows the names, so the file from the pro folder comes last only because of its
        // number.
        QTest::newRow("names lower-cased, both folders, any case of extension")
            << QStringList({ "free/arrow-01.svg", "free/arrow-02.svg", "pro/arrow-10.csvg", "free/Arrow-03.SVG",
                   "free/arrow-04.png" })
            << QByteArray("[a]\ntitle = A\nprefix = arrow\n")
            << QStringList({ "arrow-01,arrow-02,arrow-03,arrow-10" });
        // Only the ending -c, with its hyphen, marks a piece. A c directly after the number
        // belongs to the name.
        QTest::newRow("pieces left out")
            << QStringList({ "free/star-1-c.svg", "free/star-1c.svg" }) << QByteArray("[s]\ntitle = S\nprefix = star\n")
            << QStringList({ "star-1c" });
        // The prefix is compared whole: hearts-1 has the prefix hearts and so does not count as
        // heart.
        QTest::newRow("a name without a hyphen is its own prefix")
            << QStringList({ "free/heart.svg", "free/hearts-1.svg" })
            << QByteArray("[h]\ntitle = H\nprefix = heart\n") << QStringList({ "heart" });
        QTest::newRow("prefixes in the category's order")
            << QStringList({ "free/a-1.svg", "free/b-2.svg", "pro/b-1.svg" })
            << QByteArray("[x]\ntitle = X\nprefix = b, a\n") << QStringList({ "b-1,b-2,a-1" });
        // The sun is listed under both categories. The moon, whose prefix no category names, is
        // left out, and cloud adds nothing as it has no file.
        QTest::newRow("a prefix in two categories, one in none")
            << QStringList({ "free/sun-1.svg", "free/moon-1.svg" })
            << QByteArray("[one]\ntitle = 1\nprefix = sun\n[two]\ntitle = 2\nprefix = sun, cloud\n")
            << QStringList({ "sun-1", "sun-1" });
    }
    // A link among the figures is listed where it stays in the folder, left out
    // where it leads out of it.
    void linksLeadingOutAreLeftOut()
    {
        PickerLibrary library;
        library.categories("[s]\ntitle = S\nprefix = star\n");
        QVERIFY(LvTest::linkInAndOut(library.figure("free/star-1.svg"), "star-2.svg", "star-3.svg"));
        QCOMPARE(library.keys(), QStringList({ "star-1,star-2" }));
    }

    void categoriesListTheirPrefixes()
    {
        QFETCH(QStringList, files);
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, keys);
        PickerLibrary library;
        library.categories(ini);
        for (const QString &file : files)
            QVERIFY(!library.figure(file).isEmpty());
        QCOMPARE(library.keys(), keys);

        // The picker shows the first category and one button per category.
        ShapePicker picker(false);
        QCOMPARE(picker.categoryGroup()->buttons().size(), keys.size());
        QCOMPARE(picker.categoryGroup()->checkedId(), 0);
        QCOMPARE(pickerCells(picker)->cells.size(), keys.first().split(',').size());
    }

    // The library folder may be the user's own: an icon value that leads out of
    // its "category" folder gives no icon.
    void categoryIconsStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("used");
        QTest::newRow("plain name") << "stars" << true;
        QTest::newRow("climbing") << "../../../etc/stars" << false;
        // The two dots are refused even inside a plain name, so this value gives no icon although
        // it would not leave the folder.
        QTest::newRow("two dots inside a name") << "st..ars" << false;
        QTest::newRow("absolute") << "/tmp/stars" << false;
        QTest::newRow("into a subfolder") << "more/stars" << false;
        QTest::newRow("backslash") << "more\\stars" << false;
        QTest::newRow("resource path") << ":/res/stars" << false;
    }
    void categoryIconsStayInTheirFolder()
    {
        QFETCH(QString, icon);
        QFETCH(bool, used);
        PickerLibrary library;
        library.categories(QStringLiteral("[s]\ntitle = Stars\nprefix = star\nicon = %1\n").arg(icon).toUtf8());
        library.figure("free/star-1.svg");
        ShapePicker picker(false);
        // If there is no button 0 or it is of another class, the cast gives null and the test ends
        // at the next line. A refused icon must not cost the category its button or its tool tip.
        auto *button = qobject_cast<CoIconButton *>(picker.categoryGroup()->button(0));
        QVERIFY(button);
        QCOMPARE(button->iconName(), used ? icon : QString());
        QCOMPARE(button->toolTip(), QStringLiteral("Stars"));
    }

    void lastChoiceOfEachCategoryComesBack()
    {
        PickerLibrary library;
        writePickerLibrary(library);
        ShapePicker picker(false);
        showPicker(picker);
        // The same list widget is refilled when the category changes, so the pointer stays good
        // while the number of cells goes from five to two. Cell rectangles must be read anew after
        // each change.
        auto *cells = pickerCells(picker);
        QCOMPARE(cells->cells.size(), 5);
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, cells->cells.at(2).hitRect.center());
        const QString third = picker.list()->selectedFilePath();
        QVERIFY(third.endsWith("star-3.svg"));
        QVERIFY(picker.isVisible());

        QAbstractButton *hearts = picker.categoryGroup()->button(1);
        // A category opened for the first time selects its first figure. Going back to the stars
        // then has to bring the third one back instead of the first.
        QTest::mouseClick(hearts, Qt::LeftButton);
        QCOMPARE(cells->cells.size(), 2);
        QVERIFY(picker.list()->selectedFilePath().endsWith("heart-1.svg"));
        QTest::mouseClick(picker.categoryGroup()->button(0), Qt::LeftButton);
        QCOMPARE(picker.list()->selectedFilePath(), third);

        // Choosing a file elsewhere makes its category current.
        picker.setFilePath(library.folder() + "/free/heart-2.svg");
        QCOMPARE(picker.categoryGroup()->checkedId(), 1);
        QVERIFY(picker.list()->selectedFilePath().endsWith("heart-2.svg"));
    }

    void basicShapeRow()
    {
        PickerLibrary library;
        writePickerLibrary(library);
        {
            // Made without the basic shapes, the picker has neither the row nor its buttons, and
            // asking for one gives null. The block ends its life before the second picker is made.
            ShapePicker plain(false);
            QVERIFY(!plain.findChild<QFrame *>(QStringLiteral("top")));
            QVERIFY(!plain.basicShapeButton(QStringLiteral("line")));
        }
        ShapePicker picker(true);
        QVERIFY(picker.findChild<QFrame *>(QStringLiteral("top")));
        showPicker(picker);
        // Watched only from after the showing, so the single count stands for the closing that the
        // click causes.
        QSignalSpy closed(&picker, &CoPopup::closed);
        CoIconButton *line = picker.basicShapeButton(QStringLiteral("line"));
        QVERIFY(line);
        QCOMPARE(line->iconName(), QStringLiteral("object_figure_line"));
        // The fixture's resource root has no theme images: the button has no size to
        // click into.
        line->click();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.shapeType(), QStringLiteral("line"));

        // The next showing starts over at a figure.
        showPicker(picker);
        // The line chosen last time is forgotten by the preparation, and the type stays empty
        // until something is confirmed. Applying with a figure selected then gives vector-fill.
        QCOMPARE(picker.shapeType(), QString());
        QTest::mouseClick(picker.findChild<CoIconButton *>(QStringLiteral("applyButton")), Qt::LeftButton);
        QCOMPARE(picker.shapeType(), QStringLiteral("vector-fill"));
    }

    void doubleClickConfirmsAndCancelGivesNothing()
    {
        PickerLibrary library;
        writePickerLibrary(library);
        ShapePicker picker(false);
        QSignalSpy chosen(&picker, &ShapePicker::fileSelected);
        showPicker(picker);
        auto *cells = pickerCells(picker);
        // The second cell is star-2. One double click has to select, confirm and close, and must
        // announce the file once even though it consists of several mouse events.
        QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, cells->cells.at(1).hitRect.center());
        QVERIFY(!picker.isVisible());
        const QString second = library.folder() + "/free/star-2.svg";
        QCOMPARE(picker.shapeType(), QStringLiteral("vector-fill"));
        QCOMPARE(picker.filePath(), second);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), second);

        showPicker(picker);
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, cells->cells.at(3).hitRect.center());
        QTest::mouseClick(picker.findChild<CoIconButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QVERIFY(!picker.isVisible());
        // Cancelling leaves the selection in the list but empties the result. Callers must
        // therefore read the type and the path from the picker and not from its list.
        QVERIFY(!picker.list()->selectedFilePath().isEmpty());
        QCOMPARE(picker.shapeType(), QString());
        QCOMPARE(picker.filePath(), QString());
    }

    void silhouettesTakeTheShapeColour()
    {
        PickerLibrary library;
        writePickerLibrary(library);
        ShapePicker picker(false);
        showPicker(picker);
        auto *cells = pickerCells(picker);
        // The cell's centre is in the widget's own coordinates, which are also those of the
        // grabbed picture. White is the colour in use before any is set.
        const QPoint middle = cells->cells.at(0).hitRect.center();
        QCOMPARE(cells->grab().toImage().pixelColor(middle), QColor(Qt::white));
        picker.setShapeColor(Qt::black);
        QCOMPARE(picker.shapeColor(), QColor(Qt::black));
        QCOMPARE(cells->grab().toImage().pixelColor(middle), QColor(Qt::black));
        // Repainting scales the figures read before.
        QCOMPARE(picker.delegate()->loadCount(), 5);
    }
};

LV_TEST_CLASS(TstShapePicker)
#include "tst_shapepicker.moc"
