/*
 * Checks combo boxes that paint their own entries, by rendering them into images and reading
 * pixels back, and by asking for their data and size hints. drawn() paints one list entry or,
 * without an index, the closed box, and inkRuns() turns a pixel row of the result into column
 * ranges. The theme and scale factor set in initTestCase are shared by the tests: they fix the
 * sizes on any screen and leave the segment pictures missing, so that fallback sizes can be
 * checked.
 */
#include "LvTest.h"

#include "CoResource.h"
#include "LinePatternComboBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPen>
#include <QStandardItemModel>

namespace {

// The columns of row y that hold dark ink, as runs "start-end".
QStringList inkRuns(const QImage &image, int y)
{
    QStringList runs;
    int start = -1;
    // Goes one column past the edge, where nothing counts as ink, so that a run touching the edge
    // is closed too: at width 64 it would end in 63. The bound is tested before pixel() is called.
    for (int x = 0; x <= image.width(); ++x) {
        const bool ink = x < image.width() && qGray(image.pixel(x, y)) < 128;
        if (ink && start < 0)
            start = x;
        if (!ink && start >= 0) {
            runs << QStringLiteral("%1-%2").arg(start).arg(x - 1);
            start = -1;
        }
    }
    return runs;
}

QImage drawn(const CoCustomDrawComboBox &box, const QModelIndex *index, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOption option;
    // Black text on white keeps the ink test independent of the desktop's palette.
    option.palette.setColor(QPalette::Active, QPalette::Text, Qt::black);
    box.drawItem(&painter, option, index, QRect(QPoint(0, 0), size));
    return image;
}

} // namespace

class TstLineCombos : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;

private Q_SLOTS:
    void initTestCase()
    {
        // A theme that holds one arrow picture and no segment pictures.
        const QString root = LvTest::newTempDir(mHolder);
        // The picture is 12 pixels high; the size hint of its entry is later expected to be 18, 6
        // pixels more.
        QImage arrow(40, 12, QImage::Format_ARGB32);
        arrow.fill(Qt::black);
        QVERIFY(QDir().mkpath(root + "/res/themes/basic"));
        QVERIFY(arrow.save(root + "/res/themes/basic/arrow_stealth.png"));
        CoResource::setResourcePath(root);
        CoResource::setScaleFactorForTesting(1.0);
    }

    void cleanupTestCase()
    {
        CoResource::setResourcePath(QString());
        CoResource::setScaleFactorForTesting(0);
    }

    void dashPatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QVector<qreal>>("dashes"); // the leading entries
        QTest::newRow("two dashes") << "4:2:1:2" << true << QVector<qreal>{4, 2, 1, 2};
        QTest::newRow("three dashes") << "4:2:1:2:1:2" << true << QVector<qreal>{4, 2, 1, 2, 1, 2};
        QTest::newRow("empty part counts as zero") << "2::2" << true << QVector<qreal>{2, 0, 2};
        QTest::newRow("no number counts as zero") << "3:x" << true << QVector<qreal>{3, 0};
        QTest::newRow("solid") << "" << false << QVector<qreal>{};
        QTest::newRow("single number") << "5" << false << QVector<qreal>{};
    }

    void dashPatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, custom);
        QFETCH(QVector<qreal>, dashes);
        // The pen starts with a dashed style, so a solid result shows that it was reset.
        QPen pen(Qt::black, 2.0, Qt::DashDotLine);
        if (dashes.size() % 2 == 1)
            QTest::ignoreMessage(QtWarningMsg, "QPen::setDashPattern: Pattern not of even length");
        // QPen warns about an odd pattern and adds a 1, so 2, 0, 2 becomes 2, 0, 2, 1. Hence the
        // warning is announced before the call and only the leading entries are compared.
        LinePatternComboBox::setDashPattern(pen, pattern);
        QCOMPARE(pen.style(), custom ? Qt::CustomDashLine : Qt::SolidLine);
        if (custom)
            QCOMPARE(pen.dashPattern().mid(0, dashes.size()), dashes);
    }

    void patternBoxDrawsRowsAndTheClosedBoxAlike()
    {
        LinePatternComboBox box;
        QCOMPARE(box.count(), 7);
        QCOMPARE(box.maxVisibleItems(), 7);
        QVERIFY(box.itemData(0).toString().isEmpty());
        QCOMPARE(box.itemData(3).toString(), QStringLiteral("2:2:1:2"));
        const QModelIndex row = box.model()->index(4, 0);
        QCOMPARE(box.itemSizeHint(QStyleOptionViewItem(), row), QSize(64, 24));

        // A solid line from x = 4 to width - 5 at mid height.
        box.setCurrentIndex(0);
        const QStringList solid = inkRuns(drawn(box, nullptr, QSize(64, 24)), 11);
        QCOMPARE(solid.size(), 1);
        const QStringList ends = solid.first().split('-');
        // The caps of a 2-pixel pen may add a pixel at each end, so both 4-59 and 3-60 pass.
        QVERIFY(ends.at(0).toInt() >= 3 && ends.at(0).toInt() <= 4);
        QVERIFY(ends.at(1).toInt() >= 59 && ends.at(1).toInt() <= 60);
        QVERIFY(inkRuns(drawn(box, nullptr, QSize(64, 24)), 8).isEmpty());
        // "4:2" with a 2-pixel round-capped pen: dashes of 8 + caps, gaps of 4 - caps.
        box.setCurrentIndex(4);
        // Dashes are measured in pen widths: one dash and gap take (4 + 2) * 2 = 12 pixels, so the
        // 56 columns hold at least four dashes.
        const QStringList closed = inkRuns(drawn(box, nullptr, QSize(64, 24)), 11);
        QVERIFY2(closed.size() >= 4, qPrintable(closed.join(' ')));
        QCOMPARE(inkRuns(drawn(box, &row, QSize(64, 24)), 11), closed);
        box.setCurrentIndex(1);
        // Entry 1 must break into more pieces than entry 4, which shows that the chosen entry
        // decides the pattern.
        QVERIFY(inkRuns(drawn(box, nullptr, QSize(64, 24)), 11).size() > closed.size());
    }

    void capBoxDrawsCircleOrSquare()
    {
        LineCapComboBox box;
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.itemSizeHint(QStyleOptionViewItem(), box.model()->index(0, 0)), QSize(32, 24));
        // The square fills its corner pixel, the circle leaves it empty.
        box.setCurrentIndex(1);
        // An 11-pixel shape centred in 32 x 24 starts at (32 - 11) / 2 = 10 and (24 - 11) / 2 = 6
        // in integers, so it covers columns 10 to 20 and rows 6 to 16.
        QImage square = drawn(box, nullptr, QSize(32, 24));
        QCOMPARE(box.currentData().toString(), QStringLiteral("square"));
        QVERIFY(qGray(square.pixel(10, 6)) < 64);   // top-left of (10, 6, 11, 11)
        QVERIFY(qGray(square.pixel(20, 16)) < 64);
        QVERIFY(qGray(square.pixel(21, 17)) > 200);
        box.setCurrentIndex(0);
        const QImage circle = drawn(box, nullptr, QSize(32, 24));
        QVERIFY(qGray(circle.pixel(10, 6)) > 200);
        QVERIFY(qGray(circle.pixel(15, 11)) < 64);
    }

    void arrowBoxHasTwoGroups()
    {
        QWidget window;
        // Declared after its parent and so destroyed first, which keeps the window from deleting
        // an object on the stack.
        ArrowTypeComboBox box(&window);
        QCOMPARE(box.count(), 17);
        QCOMPARE(box.maxVisibleItems(), 17);
        auto *model = qobject_cast<QStandardItemModel *>(box.model());
        QVERIFY(model);
        QStringList separators;
        for (int i = 0; i < box.count(); ++i) {
            // QComboBox marks its separators with this text in the accessible description.
            if (box.itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")) {
                separators << QString::number(i);
                QVERIFY(!(model->item(i)->flags() & Qt::ItemIsSelectable));
            } else {
                QVERIFY(!box.itemData(i).toString().isEmpty());
                QVERIFY(box.itemText(i).isEmpty());
            }
        }
        // The separator at 7 splits the 17 rows into entries 0 to 6 and 8 to 16.
        QCOMPARE(separators, QStringList{"7"});
        QCOMPARE(box.itemData(8).toString(), QStringLiteral("square"));
        QCOMPARE(box.itemData(16).toString(), QStringLiteral("o_open_big"));

        // The picture the theme has, and the fallback size of one it lacks.
        QCOMPARE(box.itemSizeHint(QStyleOptionViewItem(), box.model()->index(0, 0)), QSize(40, 18));
        QVERIFY(box.itemData(1, CoPixmapComboBox::PixmapRole).isNull());
        QCOMPARE(box.itemSizeHint(QStyleOptionViewItem(), box.model()->index(1, 0)), QSize(24, 24));

        // Keys walk past the separator.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box.setFocus();
        // 6 is the last entry of the first group, so one key press has to jump over 7.
        box.setCurrentIndex(6);
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.currentIndex(), 8);
        QVERIFY(!box.currentData().toString().isEmpty());
    }

    void segmentBoxListsFiveTypes()
    {
        LineSegmentTypeComboBox box;
        QStringList ids;
        for (int i = 0; i < box.count(); ++i)
            ids << box.itemData(i).toString();
        QCOMPARE(ids, (QStringList{"segment1", "segment2_curve", "segment3_curve", "segment2", "segment3"}));
        QCOMPARE(box.maxVisibleItems(), 5);
        // The theme has no segment pictures, so this is the fallback size again.
        QCOMPARE(box.itemSizeHint(QStyleOptionViewItem(), box.model()->index(2, 0)), QSize(24, 24));
    }
};

LV_TEST_CLASS(TstLineCombos)
#include "tst_linecombos.moc"
