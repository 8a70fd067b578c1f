// The favourites popup of fill gradients: the stored texts it reads and writes
// (malformed parts skipped, at most ten entries, bounded stop lists), and the popup
// driven by clicks: choosing, opening on a favourite, the control buttons, Cancel
// and double clicks.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "EditorGradientFavoritesPopup.h"

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>

using namespace EditorGradientFavoritesPopupPrivate;

namespace {

// Both lists share the category "Favorites" in the one configuration store that the popup also
// reads, so text left there by one test would reach the next. Tests therefore write the stored
// text first and build the popup afterwards.
const QString kFavDuoKey = QStringLiteral("Favorites/GradientDuo");
const QString kFavPolyKey = QStringLiteral("Favorites/GradientPoly");

// Colour pairs as the stored duo text.
QString favDuoText(const QList<QColor> &pairs)
{
    // An entry is two colours written as decimal 32-bit ARGB values: opaque red, 0xffff0000,
    // becomes 4294901760 and opaque blue, 0xff0000ff, becomes 4278190335. Entries are joined by a
    // bar. An odd colour at the end is dropped, and no colours give an empty text, not the lone
    // bar that ListWidget::format writes.
    QStringList parts;
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        parts << QStringLiteral("%1,%2").arg(pairs.at(i).rgba()).arg(pairs.at(i + 1).rgba());
    return parts.join('|');
}

QString favStop(double position, const QColor &color)
{
    // The position gets six significant digits, the default of QString::arg, so 0.123456789 is
    // written as 0.123457.
    return QStringLiteral("%1,%2").arg(position).arg(color.rgba());
}

// A stored text of n distinct duo entries: grey levels 0, 1, ... against white.
QString favGreys(int n)
{
    // The grey level equals the entry's index, which lets a test tell from a colour alone which
    // row was chosen, moved or deleted. Levels end at 255, so n may be 256 at most.
    QList<QColor> colours;
    for (int i = 0; i < n; ++i)
        colours << QColor(i, i, i) << Qt::white;
    return favDuoText(colours);
}

// Sets (or removes) the stored list of a kind.
void favStore(const QString &key, const QVariant &text)
{
    // An invalid variant drops the whole category, the duo and the poly list together, whichever
    // key is passed. An empty string is still a valid variant and is stored, so a missing text and
    // an empty one remain separate cases.
    if (text.isValid())
        CoConfig::setValue(key, text);
    else
        CoConfig::deleteCategory(QStringLiteral("Favorites"));
}

QGradient favGradient(const QGradientStops &stops)
{
    // With no stops set, QGradient::stops() answers black at 0 and white at 1. Tests use
    // favGradient({}) to get that default.
    QGradient g;
    g.setStops(stops);
    return g;
}

} // namespace

// Outside the anonymous namespace: lambdas capture it.
// A popup shown over a window as the callers open it, given its opening value.
struct FavPopupFixture
{
    // The type is numbered differently from the kinds of ListWidget::parse: type 0 works on the
    // duo list and type 2 on the poly list, while type 1 has no stored list. For parse, 1 is duo,
    // 2 is poly and 0 is none.
    explicit FavPopupFixture(int type)
    {
        window.resize(300, 300);
        window.show();
        popup = new EditorGradientFavoritesPopup(type, &window);
        // Closing deletes the popup, so after a choice that closes it the pointer may be null at
        // the next turn of the event loop.
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->setAnchorWidget(&window, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
        popup->show();
    }
    // The body runs before the members are destroyed, so the popup goes while its window still
    // exists. If closing has already deleted it, the QPointer is null and the delete does nothing.
    ~FavPopupFixture() { delete popup.data(); }

    ListWidget *list() const { return popup->listWidget(); }
    CoIconButton *control(int type) const { return popup->controlWidget()->button(type); }
    // A click at y on the list's rows.
    void clickAt(int y, bool doubleClick = false) const
    {
        // The position is in the list's own coordinates, the same ones rowRect uses, so it takes
        // no account of scrolling.
        if (doubleClick)
            QTest::mouseDClick(list(), Qt::LeftButton, Qt::NoModifier, QPoint(30, y));
        else
            QTest::mouseClick(list(), Qt::LeftButton, Qt::NoModifier, QPoint(30, y));
    }
    // The row may lie past the end: with three entries, row 3 gives a point below the last one,
    // which serves as a click on empty space.
    QPoint rowCentre(int row) const { return list()->rowRect(row).center(); }

    QWidget window;
    QPointer<EditorGradientFavoritesPopup> popup;
};

// The tests follow one order: store the text, build the fixture, pass the opening value with
// setDuoColor, and only then attach a signal spy. A spy attached earlier could also count signals
// caused by the opening. Slots ending in _data supply the rows for the slot of the same name.
class TstGradientFavorites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. Only the duo key is named, but the invalid variant
    // clears the poly list as well.
    void init() { favStore(kFavDuoKey, QVariant()); }

    void emptyListsShowTheLabel_data()
    {
        QTest::addColumn<QVariant>("stored");
        // Three stored forms mean an empty list: no key, an empty text, and the lone bar that
        // remains after the last entry is deleted.
        QTest::newRow("missing") << QVariant();
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("bar") << QVariant(QStringLiteral("|"));
    }
    void emptyListsShowTheLabel()
    {
        QFETCH(QVariant, stored);
        favStore(kFavDuoKey, stored);
        FavPopupFixture f(0);
        QCOMPARE(f.list()->count(), 0);
        QVERIFY(f.list()->emptyLabel()->isVisible());
        QVERIFY(!f.list()->emptyLabel()->text().isEmpty());
    }

    void readsStoredParts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("entries");
        // White at both ends serves as the opacity half. A poly entry is a colour stop list and an
        // opacity stop list joined by one colon.
        const QString opaque = favStop(0, Qt::white) + ',' + favStop(1, Qt::white);
        const QString colours = favStop(0, Qt::red) + ',' + favStop(1, Qt::blue);
        QTest::newRow("duo pair") << 1 << "4294901760,4278190335" << 1;
        // A malformed part costs only itself: the lone field before the bar is skipped and the
        // pair after it is still read.
        QTest::newRow("duo one field") << 1 << "4294901760|4294901760,4278190335" << 1;
        QTest::newRow("duo extra field") << 1 << "4294901760,4278190335,7" << 1;
        QTest::newRow("poly") << 2 << colours + ':' + opaque << 1;
        // Exactly one colon is required, so both none and two drop the entry.
        QTest::newRow("poly without colon") << 2 << colours + ',' + opaque << 0;
        QTest::newRow("poly two colons") << 2 << colours + ':' + opaque + ':' + opaque << 0;
        // Five fields cannot be split into position and colour pairs. The entry is still counted,
        // but its colour half has no stops, unlike a half with a single stop, which loses the
        // entry.
        QTest::newRow("poly odd piece") << 2 << colours + ",0.5:" + opaque << 1;
        QTest::newRow("poly one stop") << 2 << favStop(0.5, Qt::red) + ':' + opaque << 0;
        // The stop at 1.5 lies outside 0..1 and is dropped first. That leaves one stop, too few
        // for a gradient, so the entry goes too.
        QTest::newRow("poly one stop inside") << 2 << favStop(0.5, Qt::red) + ',' + favStop(1.5, Qt::blue) + ':' + opaque << 0;
        QTest::newRow("eleven") << 1 << favGreys(11) << 10;
        QTest::newRow("none kind") << 0 << "4294901760,4278190335" << 0;
    }
    void readsStoredParts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, entries);
        QCOMPARE(ListWidget::parse(kind, text).size(), entries);
    }

    void readsColoursAndStops()
    {
        const QList<ListItem> duo = ListWidget::parse(ListItem::Duo, "4294901760,4278190335");
        QCOMPARE(duo.first().firstColor, QColor(255, 0, 0, 255));
        QCOMPARE(duo.first().secondColor, QColor(0, 0, 255, 255));

        const QString opaque = favStop(0, Qt::white) + ',' + favStop(1, Qt::white);
        // An odd piece gives no stops, which reads as black to white.
        QList<ListItem> poly = ListWidget::parse(ListItem::Poly, favStop(0, Qt::red) + ",0.5:" + opaque);
        QCOMPARE(poly.first().colorGradient.stops(), favGradient({}).stops());
        // Stops outside 0..1 are dropped.
        poly = ListWidget::parse(ListItem::Poly,
            favStop(-0.5, Qt::green) + ',' + favStop(0, Qt::red) + ',' + favStop(1, Qt::blue) + ',' + favStop(2, Qt::green) + ':' + opaque);
        QCOMPARE(poly.first().colorGradient.stops(), QGradientStops({ { 0, Qt::red }, { 1, Qt::blue } }));
    }

    // Stored lists come from other versions and hand edits too: a stop list beyond
    // any gradient's size is skipped, the rest of the list loads.
    void skipsOverlongStopLists()
    {
        QStringList stops;
        // Positions run from 0/299 to 299/299, so each stop is valid by itself and only the length
        // of the list can cause the rejection.
        for (int i = 0; i < 300; ++i)
            stops << favStop(i / 299.0, Qt::red);
        const QString opaque = favStop(0, Qt::white) + ',' + favStop(1, Qt::white);
        const QString good = favStop(0, Qt::red) + ',' + favStop(1, Qt::blue) + ':' + opaque;
        // The overlong list stands once in the colour half and once in the opacity half, so the
        // bound is checked on both sides of the colon. The third entry shows that reading goes on
        // after them.
        const QList<ListItem> entries
            = ListWidget::parse(ListItem::Poly, stops.join(',') + ':' + opaque + '|' + opaque + ':' + stops.join(',') + '|' + good);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().colorGradient.stops().last().second, QColor(Qt::blue));
    }

    void writesWhatItReads()
    {
        const QGradient color = favGradient({ { 0, QColor(0, 0, 0) }, { 0.123456789, QColor(10, 20, 30, 40) }, { 1, Qt::white } });
        const QGradient opacity = favGradient({ { 0, QColor(0, 0, 0, 255) }, { 1, QColor(0, 0, 0, 0) } });
        const QString text = ListWidget::format(ListItem::Poly, { ListItem(color, opacity) });
        // Section 0 by colon is the colour half. Its fields 2 and 3 are the position and colour of
        // the second stop, where the position is rounded and the alpha of 40 must survive.
        QCOMPARE(text.section(':', 0, 0).section(',', 2, 3), QStringLiteral("0.123457,%1").arg(QColor(10, 20, 30, 40).rgba()));
        // The opacity positions 0 and 1 lose nothing in six digits, so these stops can be compared
        // exactly after the round trip.
        QCOMPARE(ListWidget::parse(ListItem::Poly, text).first().opacityGradient.stops(), opacity.stops());
        QCOMPARE(ListWidget::format(ListItem::Duo, {}), QStringLiteral("|"));
    }

    void paintsDuoEntries()
    {
        favStore(kFavDuoKey, QStringLiteral("4294901760,4278190335"));
        FavPopupFixture f(0);
        const QImage image = f.list()->grab().toImage();
        const QRect row = f.list()->rowRect(0);
        // The four probes share one line, 14 below the top of the row. Red is expected 6 from the
        // left edge and 37 from the right, blue 58 and 13 from the right, so a change to the row's
        // layout has to move these offsets too.
        const int y = row.top() + 14;
        QCOMPARE(image.pixelColor(row.right() - 37, y), QColor(Qt::red));
        QCOMPARE(image.pixelColor(row.right() - 13, y), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(row.left() + 6, y), QColor(Qt::red));
        QCOMPARE(image.pixelColor(row.right() - 58, y), QColor(Qt::blue));
    }

    void opensOnTheCurrentValue_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QColor>("first");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("canAdd");
        // The grey 2 against white is entry 2, so it is selected and cannot be added twice. An
        // unlisted value selects nothing and may be added, unless the list already holds ten
        // entries.
        QTest::newRow("a favourite") << favGreys(3) << QColor(2, 2, 2) << 2 << false;
        QTest::newRow("new value") << favGreys(3) << QColor(200, 2, 2) << -1 << true;
        QTest::newRow("new value, list full") << favGreys(10) << QColor(200, 2, 2) << -1 << false;
    }
    void opensOnTheCurrentValue()
    {
        QFETCH(QString, stored);
        QFETCH(QColor, first);
        QFETCH(int, selected);
        QFETCH(bool, canAdd);
        favStore(kFavDuoKey, stored);
        FavPopupFixture f(0);
        f.popup->setDuoColor(first, Qt::white);
        QCOMPARE(f.list()->currentIndex(), selected);
        QCOMPARE(f.control(ListControlWidget::Add)->isEnabled(), canAdd);
    }

    void scrollsTheOpeningFavouriteIntoView()
    {
        favStore(kFavDuoKey, favGreys(10));
        FavPopupFixture f(0);
        QScrollBar *bar = f.popup->scrollArea()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        f.popup->setDuoColor(QColor(9, 9, 9), Qt::white);
        // Scrolling may happen only once events are processed, so the check is repeated until the
        // bar has moved.
        QTRY_VERIFY(bar->value() > 0);
        // rowRect is in list coordinates. Subtracting the scroll value turns it into viewport
        // coordinates, where the last of the ten rows must lie entirely inside.
        const QRect row = f.list()->rowRect(9).translated(0, -bar->value());
        QVERIFY(f.popup->scrollArea()->viewport()->rect().contains(row));
    }

    void clicksPickRows()
    {
        favStore(kFavDuoKey, favGreys(3));
        FavPopupFixture f(0);
        // Red to blue is not among the greys, so nothing is selected at first and the click on row
        // 0 counts as a change.
        f.popup->setDuoColor(Qt::red, Qt::blue);
        QSignalSpy changed(f.popup, &EditorGradientFavoritesPopup::duoColorChanged);
        f.clickAt(3);
        QCOMPARE(f.list()->currentIndex(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().at(0).value<QColor>(), QColor(0, 0, 0));
        f.clickAt(f.rowCentre(1).y());
        QCOMPARE(changed.last().at(0).value<QColor>(), QColor(1, 1, 1));
        // There are only rows 0 to 2. A click below them keeps row 1 selected and sends no signal,
        // so the count stays at 2.
        f.clickAt(f.rowCentre(3).y());
        QCOMPARE(f.list()->currentIndex(), 1);
        QCOMPARE(changed.size(), 2);
        QVERIFY(f.popup->isVisible());
    }

    void deletesAndAdds()
    {
        favStore(kFavDuoKey, favGreys(3));
        FavPopupFixture f(0);
        // The greys 0, 1, 2 open on 1. Delete leaves 0, 2, Add gives 0, 2, 1 and Up gives 0, 1, 2.
        f.popup->setDuoColor(QColor(1, 1, 1), Qt::white);
        QSignalSpy changed(f.popup, &EditorGradientFavoritesPopup::duoColorChanged);
        QTest::mouseClick(f.control(ListControlWidget::Delete), Qt::LeftButton);
        // The next entry takes the deleted one's place and applies.
        QCOMPARE(f.list()->currentIndex(), 1);
        QCOMPARE(changed.last().at(0).value<QColor>(), QColor(2, 2, 2));
        // The stored text is up to date while the popup is still open, so the control buttons
        // write at once and do not wait for it to close.
        QCOMPARE(CoConfig::stringValue(kFavDuoKey, QString()), favDuoText({ QColor(0, 0, 0), Qt::white, QColor(2, 2, 2), Qt::white }));
        QVERIFY(f.control(ListControlWidget::Add)->isEnabled());

        QTest::mouseClick(f.control(ListControlWidget::Add), Qt::LeftButton);
        QCOMPARE(f.list()->count(), 3);
        QCOMPARE(f.list()->currentIndex(), 2);
        QVERIFY(!f.control(ListControlWidget::Add)->isEnabled());
        const QList<ListItem> stored = ListWidget::parse(ListItem::Duo, CoConfig::stringValue(kFavDuoKey, QString()));
        // Add appends the opening value, grey 1, although grey 2 was the selected entry at that
        // moment.
        QCOMPARE(stored.last().firstColor, QColor(1, 1, 1));

        QTest::mouseClick(f.control(ListControlWidget::Up), Qt::LeftButton);
        QCOMPARE(f.list()->currentIndex(), 1);
        QCOMPARE(ListWidget::parse(ListItem::Duo, CoConfig::stringValue(kFavDuoKey, QString())).at(1).firstColor, QColor(1, 1, 1));
        QVERIFY(f.control(ListControlWidget::Down)->isEnabled());
    }

    void deletingTheLastEntryStoresABar()
    {
        favStore(kFavDuoKey, favGreys(1));
        FavPopupFixture f(0);
        // The opening value has to match the only entry, because that match selects the row which
        // Delete then removes.
        f.popup->setDuoColor(QColor(0, 0, 0), Qt::white);
        QTest::mouseClick(f.control(ListControlWidget::Delete), Qt::LeftButton);
        QCOMPARE(f.list()->count(), 0);
        QCOMPARE(CoConfig::stringValue(kFavDuoKey, QString()), QStringLiteral("|"));
        QVERIFY(f.list()->emptyLabel()->isVisible());
        // The opening value is no longer listed, so it can be added again.
        QVERIFY(f.control(ListControlWidget::Add)->isEnabled());
    }

    void cancelBringsBackTheOpeningValue_data()
    {
        QTest::addColumn<int>("clickRow"); // -1: no click
        QTest::addColumn<QColor>("opening");
        QTest::addColumn<int>("emitted");
        // Cancel sends the opening value only if another one was applied since. Row 2 applied grey
        // 2, so 200, 0, 0 is sent once. Row 1 is the opening value itself, so there is nothing to
        // bring back.
        QTest::newRow("other entry chosen") << 2 << QColor(200, 0, 0) << 1;
        QTest::newRow("nothing selected") << -1 << QColor(200, 0, 0) << 0;
        QTest::newRow("the opening value chosen") << 1 << QColor(1, 1, 1) << 0;
    }
    void cancelBringsBackTheOpeningValue()
    {
        QFETCH(int, clickRow);
        QFETCH(QColor, opening);
        QFETCH(int, emitted);
        favStore(kFavDuoKey, favGreys(3));
        FavPopupFixture f(0);
        f.popup->setDuoColor(opening, Qt::white);
        if (clickRow >= 0)
            f.clickAt(f.rowCentre(clickRow).y());
        // Attached after the row click, so the count holds only what Cancel sends.
        QSignalSpy changed(f.popup, &EditorGradientFavoritesPopup::duoColorChanged);
        QTest::mouseClick(LvTest::child<CoIconButton>(f.popup, "cancelButton"), Qt::LeftButton);
        QCOMPARE(changed.size(), emitted);
        if (emitted)
            QCOMPARE(changed.last().at(0).value<QColor>(), opening);
    }

    void doubleClickAppliesAndCloses()
    {
        favStore(kFavPolyKey, favStop(0, Qt::red) + ',' + favStop(1, Qt::blue) + ':' + favStop(0, Qt::white) + ',' + favStop(1, Qt::white));
        FavPopupFixture f(2);
        QSignalSpy changed(f.popup, &EditorGradientFavoritesPopup::polyGradientsChanged);
        QSignalSpy rejected(f.popup, &CoPopup::rejected);
        f.clickAt(f.rowCentre(0).y(), true);
        // A double click includes an ordinary press, so the number of signals is left open and
        // only the last value is compared.
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(0).value<QGradient>().stops().last().second, QColor(Qt::blue));
        // The popup may be hidden or already deleted, so the null test has to come first.
        QVERIFY(LvTest::waitFor([&] { return !f.popup || !f.popup->isVisible(); }));
        // Closing by double click accepts the choice and must not count as a cancel.
        QCOMPARE(rejected.size(), 0);
    }

    void otherKindsStoreNothing()
    {
        favStore(kFavDuoKey, favGreys(2));
        FavPopupFixture f(1);
        f.popup->setDuoColor(Qt::red, Qt::blue);
        QCOMPARE(f.list()->count(), 0);
        // Neither button may write for this type: the duo text stays as stored, and the poly key,
        // removed by init(), still answers with the default "none".
        for (int type : { ListControlWidget::Add, ListControlWidget::Delete })
            QTest::mouseClick(f.control(type), Qt::LeftButton);
        QCOMPARE(CoConfig::stringValue(kFavDuoKey, QString()), favGreys(2));
        QCOMPARE(CoConfig::stringValue(kFavPolyKey, QStringLiteral("none")), QStringLiteral("none"));
    }
};

LV_TEST_CLASS(TstGradientFavorites)
#include "tst_gradientfavorites.moc"
