/*
 * Covers the font combo box and the two caches behind it, from the order of preview requests to
 * the pixels of a painted entry. Outlines are rendered by a worker behind the shared
 * CoFontPathCache instance: a first request is answered with a placeholder and the real outline
 * replaces it later, so tests that need the real one wait for it. Since that instance is shared by
 * the test functions and Qt Test runs them in the order of declaration, the position of a test
 * matters.
 */
#include "LvTest.h"

#include "CoFontComboBox.h"
#include "CoFontNameCache.h"
#include "CoFontPathCache.h"
#include "WidgetTestUtil.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QPainter>

namespace {

// Marks placeholder requests with a star, so one string list shows the order and the kind of the
// queued requests.
QStringList families(const FontPreviewQueue &queue)
{
    QStringList out;
    for (const auto &r : queue.requests())
        out << r.family + (r.isDefault ? QStringLiteral("*") : QString());
    return out;
}

// Notes the double click interval at the moment the list is opened, since the box restores it
// before the click has been fully handled. A value of -1 means that the list was never opened.
class ProbeBox : public CoFontComboBox
{
public:
    int intervalSeen = -1;
    void showPopup() override
    {
        intervalSeen = QApplication::doubleClickInterval();
        CoFontComboBox::showPopup();
    }
};

// Waits until the worker has rendered the family's own outline.
bool waitForRendered(const QString &family)
{
    // The outline is computed here directly in the family's own face and compared by its bounds
    // with what the cache returns. The pixel size has to match the one the worker uses, otherwise
    // the bounds never agree and the wait runs out.
    QFont font(family);
    font.setPixelSize(16);
    const QRectF own = CoFontPathCache::outline(font, family).boundingRect();
    return LvTest::waitFor([&] { return CoFontPathCache::instance()->path(family, family).boundingRect() == own; });
}

} // namespace

class TstFontComboBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queueOrder()
    {
        FontPreviewQueue queue;
        QVERIFY(queue.push({QStringLiteral("A"), QStringLiteral("A"), true}));
        QVERIFY(queue.push({QStringLiteral("B"), QStringLiteral("B"), false}));
        QVERIFY(queue.push({QStringLiteral("C"), QStringLiteral("C"), false}));
        QVERIFY(queue.push({QStringLiteral("A"), QStringLiteral("A"), false}));
        QVERIFY(queue.push({QStringLiteral("D"), QStringLiteral("D"), true}));
        // New requests go to the front, so the last one pushed comes first. "A" appears twice
        // because a placeholder and a real preview of one family count as different requests.
        QCOMPARE(families(queue), (QStringList{"D*", "A", "C", "B", "A*"}));
        // A repeated request moves to the front instead of queueing twice.
        QVERIFY(!queue.push({QStringLiteral("B"), QStringLiteral("B"), false}));
        QCOMPARE(families(queue), (QStringList{"B", "D*", "A", "C", "A*"}));
        // The placeholder for "A" moves from the end to the front, while the real preview of "A"
        // keeps its place behind "D*".
        QVERIFY(!queue.push({QStringLiteral("A"), QStringLiteral("A"), true}));
        QCOMPARE(families(queue), (QStringList{"A*", "B", "D*", "A", "C"}));
        // Closing the list drops the real previews; placeholders keep their order.
        queue.cancelPreviews();
        QCOMPARE(families(queue), (QStringList{"A*", "D*"}));
        QCOMPARE(queue.takeFirst().family, QStringLiteral("A"));
    }

    void localizedName_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("langs");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        // Names and languages are parallel lists: the name at a position belongs to the language
        // at the same position.
        const QStringList names{"Gothic", "Goshikku", "Gothique TW", "Gothique CN"};
        const QStringList langs{"en", "ja", "zh-tw", "zh-cn"};
        QTest::newRow("exact") << names << langs << "ja" << "Goshikku";
        // Case and separator do not matter, so "zh_CN" matches "zh-cn" at position 3.
        QTest::newRow("underscore tag") << names << langs << "zh_CN" << "Gothique CN";
        // A bare "zh" has no exact entry and takes the first one with that primary language,
        // "zh-tw" at position 2.
        QTest::newRow("primary language") << names << langs << "zh" << "Gothique TW";
        QTest::newRow("english") << names << langs << "en" << "Gothic";
        QTest::newRow("none") << names << langs << "de" << "";
        // Four names but one language: "ja" is not found, and the names without a language must
        // not be used in its place.
        QTest::newRow("missing langs") << names << QStringList{"en"} << "ja" << "";
        QTest::newRow("empty") << QStringList() << QStringList() << "en" << "";
    }
    void localizedName()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, langs);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        QCOMPARE(CoFontNameCache::localizedName(names, langs, lang), expected);
    }

    // Runs before any box asks for outlines. The first request answers at once in the default font; once the worker has
    // rendered the family, the cached outline in its own face is returned.
    void outlinesComeFromTheWorker()
    {
        const QString family = QStringLiteral("DejaVu Serif");
        CoFontPathCache *cache = CoFontPathCache::instance();
        // Connected before the first request, so the worker's signal for this family cannot be
        // missed.
        QSignalSpy cached(cache, &CoFontPathCache::cached);
        const QPainterPath first = cache->path(family, family);
        QVERIFY(!first.isEmpty());
        // Outlines are moved so that their bounds start at the origin, which lets a caller place
        // them without knowing the font's bearings.
        QCOMPARE(first.boundingRect().topLeft(), QPointF(0, 0));
        QVERIFY(waitForRendered(family));
        QVERIFY(LvTest::waitFor([&] {
            return std::any_of(cached.begin(), cached.end(), [&](const QList<QVariant> &a) { return a.first() == family; });
        }));
        // The same request now gives different bounds, which shows that the placeholder has been
        // replaced.
        QVERIFY(cache->path(family, family).boundingRect() != first.boundingRect());
        QVERIFY(cache->path(QStringLiteral("Empty"), QString()).isEmpty());
    }

    void listsPublicFamiliesSorted()
    {
        CoFontComboBox box;
        const QFontDatabase db;
        QStringList expected;
        // Builds the expected list from the font database, leaving out private families and names
        // that start with an equals sign.
        for (const QString &f : db.families())
            if (!db.isPrivateFamily(f) && !f.startsWith('='))
                expected << f;
        QCOMPARE(box.count(), expected.size());
        QVERIFY(box.count() > 0);
        QStringList listed;
        // Starts as an empty string, which sorts before any display name, so the first entry
        // passes the order check.
        QString previous;
        for (int i = 0; i < box.count(); ++i) {
            const QString family = box.itemData(i, Qt::UserRole).toString();
            const QString display = box.itemText(i);
            QCOMPARE(display, CoFontNameCache::instance()->displayName(family));
            QVERIFY(previous <= display);
            previous = display;
            listed << family;
        }
        // The box is sorted by display name, which can differ from the order of the family names.
        // Both lists are sorted here so that just their contents are compared.
        std::sort(expected.begin(), expected.end());
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, expected);
        // A family the cache does not know is shown under its own name.
        QCOMPARE(CoFontNameCache::instance()->displayName(QStringLiteral("No Such Family")),
                 QStringLiteral("No Such Family"));
        QCOMPARE(box.itemDelegate()->sizeHint(QStyleOptionViewItem(), box.model()->index(0, 0)), QSize(160, 24));
        QVERIFY(!box.model()->data(box.model()->index(0, 0), Qt::DecorationRole).isValid());
    }

    void selectingAndReporting()
    {
        CoFontComboBox box;
        const int serif = box.findData(QStringLiteral("DejaVu Serif"), Qt::UserRole);
        QVERIFY(serif >= 0);
        QSignalSpy fonts(&box, &CoFontComboBox::fontChanged);
        box.setCurrentFontIndex(QFont(QStringLiteral("DejaVu Serif")));
        QCOMPARE(box.currentIndex(), serif);
        QCOMPARE(fonts.count(), 1);
        QCOMPARE(fonts.last().first().value<QFont>().family(), QStringLiteral("DejaVu Serif"));
        box.setCurrentFontIndex(QFont(QStringLiteral("No Such Family Anywhere")));
        box.setCurrentFontIndex(QFont(QStringLiteral(".Lucida Grande UI")));
        // Neither an unknown family nor the dotted system name finds an entry, so the selection
        // stays where it was and no further signal is sent.
        QCOMPARE(box.currentIndex(), serif);
        QCOMPARE(fonts.count(), 1);

        // Tracking reports highlighted entries as fonts too.
        const int sans = box.findData(QStringLiteral("DejaVu Sans"), Qt::UserRole);
        // The two entries must differ, or highlighting the second would be no change to report.
        QVERIFY(sans >= 0 && sans != serif);
        box.setTracking(true);
        box.show();
        box.showPopup();
        box.view()->setCurrentIndex(box.model()->index(sans, 0));
        QCOMPARE(fonts.last().first().value<QFont>().family(), QStringLiteral("DejaVu Sans"));
        box.hidePopup();
        // Closing without a choice returns to the selected font. The report may come after
        // hidePopup() has returned, hence the wait.
        QVERIFY(LvTest::waitFor([&] { return fonts.last().first().value<QFont>().family() == "DejaVu Serif"; }));
    }

    void pressUsesLongDoubleClickInterval()
    {
        ProbeBox box;
        box.resize(200, 30);
        box.show();
        const int before = QApplication::doubleClickInterval();
        QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
        // While the list opens, the interval is raised to 2000 milliseconds. It is a setting of
        // the whole application, so the old value must be back once the click is done.
        QCOMPARE(box.intervalSeen, 2000);
        QCOMPARE(QApplication::doubleClickInterval(), before);
        box.hidePopup();
    }

    // Outlines start 4 pixels in; taller ones shrink to the row, shorter ones
    // keep their size and are centred vertically.
    void entryPainting_data()
    {
        QTest::addColumn<int>("rowHeight");
        QTest::newRow("row lower than the outline") << 8;
        QTest::newRow("row higher than the outline") << 40;
    }
    void entryPainting()
    {
        QFETCH(int, rowHeight);
        const QString family = QStringLiteral("DejaVu Sans Mono");
        // Without this wait the placeholder in the default font could be measured or painted
        // instead of the family's own outline.
        QVERIFY(waitForRendered(family));
        CoFontComboBox box;
        const int row = box.findData(family, Qt::UserRole);
        QVERIFY(row >= 0);
        const QRectF natural = CoFontPathCache::instance()->path(family, box.itemText(row)).boundingRect();
        QStyleOptionViewItem option;
        option.initFrom(&box);
        option.rect = QRect(0, 0, 300, rowHeight);
        // A fixed text colour keeps the ink measurable whatever palette the platform supplies.
        option.palette.setBrush(QPalette::Text, Qt::black);
        QImage img(300, rowHeight, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter painter(&img);
        box.itemDelegate()->paint(&painter, option, box.model()->index(row, 0));
        painter.end();
        const QRect ink = WidgetTestUtil::inkBounds(img, 40);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(qAbs(ink.left() - 4) <= 1, qPrintable(QString::number(ink.left())));
        const QString got = QStringLiteral("%1,%2 %3x%4 natural %5").arg(ink.x()).arg(ink.y()).arg(ink.width())
                                .arg(ink.height()).arg(natural.height());
        // The outline's natural height decides which rule applies. In the row of 8 pixels a taller
        // outline must shrink to 7 or 8 pixels of ink.
        if (natural.height() > rowHeight) {
            QVERIFY2(ink.height() >= rowHeight - 1 && ink.height() <= rowHeight, qPrintable(got));
        } else {
            QVERIFY2(qAbs(ink.height() - natural.height()) <= 2, qPrintable(got));
            // The space left over is split evenly: an outline 14 high in the row of 40 starts at
            // (40 - 14) / 2 = 13. The tolerances here allow for antialiased edges.
            const double top = (rowHeight - natural.height()) / 2;
            QVERIFY2(qAbs(ink.top() - top) <= 1.5, qPrintable(got));
        }
    }

    // Runs last: once stopped, the worker serves nothing more and is not restarted.
    void stopEndsTheWorker()
    {
        CoFontPathCache *cache = CoFontPathCache::instance();
        // Leaves a request in the queue right before stopping, so stop() is also tried with work
        // possibly still pending.
        cache->createDefaultPath(QStringLiteral("Queued Before Stop"), QStringLiteral("x"));
        cache->stop();
        QVERIFY(cache->isFinished() || !cache->isRunning());
        QSignalSpy spy(cache, &CoFontPathCache::cached);
        // Asks for another outline after the stop, a request that would otherwise need the worker.
        cache->path(QStringLiteral("DejaVu Serif Condensed"), QStringLiteral("y"));
        QVERIFY(!cache->isRunning());
        // Gives a signal that is still under way time to arrive before the count is checked.
        QTest::qWait(20);
        QCOMPARE(spy.count(), 0);
    }
};

LV_TEST_CLASS(TstFontComboBox)
#include "tst_fontcombobox.moc"
