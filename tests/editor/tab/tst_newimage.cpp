// The new-image dialog: its remembered values, their bounds, and the picture it paints.
#include "LvTest.h"

#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoConfig.h"
#include "EditorCreateNewDialog.h"

#include <QBrush>
#include <QSpinBox>

// Checks the new-image dialog against the "Editor/New" entry of CoConfig, the state these tests
// share. A test puts values into that entry or into the dialog's own controls, then looks at the
// controls, the stored map or the picture from createImage. The entry is emptied ahead of each
// test, because a dialog writes its values back even when it is rejected. The pattern test also
// needs the tile file that initTestCase writes.
class TstNewImage : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Folder of the tile file; set once in initTestCase, as the pattern test builds the file's
    // full path from it.
    QString mPatterns;

private Q_SLOTS:
    void initTestCase()
    {
        mPatterns = LvTest::newTempDir(mHolder);
        CoBrush::setDefaultPatternPath(mPatterns);
        // A tile whose four quarters differ: black, red, green, blue.
        QVERIFY(LvTest::writeFile(mPatterns + "/quarters.svg",
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"720\" "
                                  "viewBox=\"0 0 720 720\"><rect width=\"360\" height=\"360\" fill=\"#000\"/>"
                                  "<rect x=\"360\" width=\"360\" height=\"360\" fill=\"#f00\"/>"
                                  "<rect y=\"360\" width=\"360\" height=\"360\" fill=\"#0f0\"/>"
                                  "<rect x=\"360\" y=\"360\" width=\"360\" height=\"360\" fill=\"#00f\"/></svg>"));
    }

    // Qt Test calls this before each test function and each data row, so sizes left by one dialog
    // do not become the starting values of the next.
    void init() { CoConfig::setValue("Editor/New", QVariantMap()); }

    void firstUseIsAWhiteOpaqueSquare()
    {
        // Replaces the map from init with a string, so the dialog has to fall back to its defaults
        // when the entry is not a map.
        CoConfig::setValue("Editor/New", QString());
        EditorCreateNewDialog dialog;
        QCOMPARE(dialog.widthBox()->value(), 800);
        QCOMPARE(dialog.heightBox()->value(), 800);
        const IMG::Image image = dialog.createImage();
        QCOMPARE(image.size(), QSize(800, 800));
        QCOMPARE(image.qImage().format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(image.qImage().pixel(0, 0), qRgba(255, 255, 255, 255));
        // The last pixel of 800 is 799; together with the first it shows that the fill reaches
        // both corners.
        QCOMPARE(image.qImage().pixel(799, 799), qRgba(255, 255, 255, 255));
    }

    void storedValuesAreBounded_data()
    {
        // The sizes are text, as the dialog stores them, which also lets a row hold something that
        // is no number.
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSize>("size");
        // Both bounds themselves are allowed: 1 is the smallest side and 5000 the largest.
        QTest::newRow("as stored") << "1" << "5000" << QSize(1, 5000);
        // Each side is bounded on its own: 9000 comes down to 5000 and -3 goes up to 1.
        QTest::newRow("beyond the bounds") << "9000" << "-3" << QSize(5000, 1);
        // Unreadable text gives the default of 800. Taking it as 0 and then bounding it would give
        // 1 instead.
        QTest::newRow("not numbers") << "wide" << "" << QSize(800, 800);
    }
    void storedValuesAreBounded()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSize, size);
        CoConfig::setValue("Editor/New", QVariantMap{{"width", width}, {"height", height}});
        EditorCreateNewDialog dialog;
        QCOMPARE(QSize(dialog.widthBox()->value(), dialog.heightBox()->value()), size);
        // Typed values stay within the bounds as well.
        dialog.widthBox()->setValue(6000);
        QCOMPARE(dialog.widthBox()->value(), 5000);
    }

    void valuesAreKeptWhetherAcceptedOrNot()
    {
        {
            EditorCreateNewDialog dialog;
            dialog.widthBox()->setValue(321);
            dialog.heightBox()->setValue(123);
            dialog.backgroundButton()->setBrush(CoBrush(QColor(10, 20, 30), QString(), 200));
            // Rejected on purpose: the values must be kept without an accept. The scope then ends
            // the dialog before the entry is read.
            dialog.reject();
        }
        const QVariantMap stored = CoConfig::mapValue("Editor/New");
        QCOMPARE(stored.value("width").toString(), QStringLiteral("321"));
        QCOMPARE(stored.value("height").toString(), QStringLiteral("123"));
        EditorCreateNewDialog again;
        QCOMPARE(again.widthBox()->value(), 321);
        QCOMPARE(again.backgroundButton()->brush().color(), QColor(10, 20, 30));
        // Opacity is kept beside the colour, so it is compared separately.
        QCOMPARE(again.backgroundButton()->brush().opacity(), 200);
    }

    void opacityZeroGivesATransparentPicture()
    {
        EditorCreateNewDialog dialog;
        dialog.widthBox()->setValue(40);
        dialog.heightBox()->setValue(30);
        dialog.backgroundButton()->setBrush(CoBrush(QColor(200, 0, 0), QString(), 0));
        // createImage works from the present values of the controls; the dialog need not be shown
        // or accepted, and a later brush gives a new picture.
        const QImage image = dialog.createImage().qImage();
        QCOMPARE(image.size(), QSize(40, 30));
        for (const QPoint &p : {QPoint(0, 0), QPoint(20, 15), QPoint(39, 29)})
            QCOMPARE(qAlpha(image.pixel(p)), 0);
        // Half opacity is half transparent.
        dialog.backgroundButton()->setBrush(CoBrush(QColor(200, 0, 0), QString(), 128));
        // One step of tolerance leaves room for rounding in the premultiplied format.
        QVERIFY(qAbs(qAlpha(dialog.createImage().qImage().pixel(5, 5)) - 128) <= 1);
    }

    void patternsStartAtTheCentre()
    {
        const int side = 210;
        EditorCreateNewDialog dialog;
        dialog.widthBox()->setValue(side);
        dialog.heightBox()->setValue(side);
        CoBrush brush(QColor(255, 255, 255), mPatterns + "/quarters.svg", 255);
        brush.setType(CoBrush::Pattern);
        dialog.backgroundButton()->setBrush(brush);
        const QImage image = dialog.createImage().qImage();
        CoBrush probe = dialog.backgroundButton()->brush();
        // Asked for at the picture's own size, so that the tile is scaled as it was for the
        // picture.
        const QImage tile = probe.qBrush(QSizeF(side, side), QSizeF(-1, -1)).textureImage();
        // A null image has a width of 0, and the remainders below would divide by it.
        QVERIFY(!tile.isNull());
        const int t = tile.width();
        // The layout is visible only when the centre does not fall on a tile corner.
        QVERIFY((side / 2) % t != 0);
        // The centre is at 105. For the offset (-3, 2), picture pixel (102, 107) must equal tile
        // pixel (t - 3, 2). The tile width is added before the remainder is taken because % keeps
        // the sign of a negative number in C++, which would give a pixel outside the tile.
        const int c = side / 2;
        // The tile's corner lies on the centre: each quarter around it shows the
        // tile's opposite corner.
        for (const QPoint &d : {QPoint(2, 2), QPoint(-3, -3), QPoint(2, -3), QPoint(-3, 2)})
            QCOMPARE(image.pixel(QPoint(c, c) + d), tile.pixel((d.x() + t) % t, (d.y() + t) % t));
    }
};

LV_TEST_CLASS(TstNewImage)
#include "tst_newimage.moc"
