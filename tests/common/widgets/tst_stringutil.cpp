/*
 * Checks the text helpers for natural ordering, size wording and wildcard name filters, and the
 * lifetime of the touch scroller. Ordering and size cases come as data rows that a slot of the
 * same name fetches. Two of the filter tests list no expected answers: they compute them with
 * QRegExp::exactMatch and compare the helpers against that. The size tests change the default
 * locale, which the whole process shares, so they put it back before comparing.
 */
#include "LvTest.h"

#include "CoStringUtil.h"
#include "CoTouchScroller.h"

#include <QLocale>
#include <QWidget>

class TstStringUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void naturalOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("expected");
        QTest::newRow("numbers by value") << "img2" << "img10" << false << -1;
        QTest::newRow("numbers by value, reversed") << "img10" << "img2" << false << 1;
        // A run of digits with a leading zero is compared digit by digit from the left rather than
        // by value: "0" against "7" settles it, although both runs are worth 7.
        QTest::newRow("leading zero is left-aligned") << "img007" << "img7" << false << -1;
        QTest::newRow("a01 before a010") << "a01" << "a010" << false << -1;
        // The dot splits the digits into separate numbers, so 5 is compared with 10. Read as
        // decimal fractions, 1.5 would come after 1.10.
        QTest::newRow("version-like") << "x1.5" << "x1.10" << false << -1;
        QTest::newRow("equal numbers go on") << "a12b" << "a12c" << false << -1;
        QTest::newRow("white space ignored") << "a 1" << "a1" << false << 0;
        QTest::newRow("case-insensitive equal") << "abc" << "ABC" << false << 0;
        QTest::newRow("case-sensitive upper first") << "abc" << "ABC" << true << 1;
        QTest::newRow("prefix first") << "ab" << "abc" << false << -1;
        QTest::newRow("both empty") << "" << "" << false << 0;
        // U+0662 is the Arabic-Indic digit two, and U+0661 U+0660 are one and zero: 2 against 10.
        // By code point alone the first string would sort last.
        QTest::newRow("other decimal digits") << QString::fromUtf8("n\u0662") << QString::fromUtf8("n\u0661\u0660") << false << -1;
    }

    void naturalOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, caseSensitive);
        QFETCH(int, expected);
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // Compares the exact value, so the helper has to return -1, 0 or 1 and not just a number
        // of the right sign.
        QCOMPARE(CoStringUtil::NatStrcmp(a, b, cs), expected);
        // Swapping the arguments must negate the answer; a sort built on an order without this
        // symmetry would give unpredictable results.
        QCOMPARE(CoStringUtil::NatStrcmp(b, a, cs), -expected);
    }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(512) << "512B";
        // 1536 / 1024 is 1.5, but kilobytes carry no decimals and are cut, not rounded up to 2.
        QTest::newRow("kilobytes truncate") << qint64(1536) << "1KB";
        QTest::newRow("just below a kilobyte") << qint64(1023) << "1,023B";
        // 1572864 is 1.5 * 1024 * 1024. The decimals grow with the unit: one for MB, two for GB,
        // three for TB.
        QTest::newRow("megabytes") << qint64(1572864) << "1.5MB";
        QTest::newRow("gigabyte threshold") << (qint64(1) << 30) << "1.00GB";
        QTest::newRow("terabyte threshold") << (qint64(1) << 40) << "1.000TB";
    }

    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // A default-constructed QLocale is a copy of the current default, which makes it the value
        // to restore.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString result = CoStringUtil::sizeToString(bytes);
        // Restored ahead of QCOMPARE, because a failing QCOMPARE returns from the function and
        // would leave the changed locale to the tests that follow.
        QLocale::setDefault(saved);
        QCOMPARE(result, text);
    }

    void sizeTextFollowsLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString result = CoStringUtil::sizeToString(1572864);
        QLocale::setDefault(saved);
        QCOMPARE(result, QStringLiteral("1,5MB"));
    }

    void nameFilters()
    {
        // An empty filter list means no restriction, not that nothing matches.
        QVERIFY(CoStringUtil::checkNameFilters(QStringLiteral("anything"), {}));
        const QList<QRegExp> jpg{QRegExp(QStringLiteral("*.png"), Qt::CaseInsensitive, QRegExp::Wildcard),
                                 QRegExp(QStringLiteral("*.jpg"), Qt::CaseInsensitive, QRegExp::Wildcard)};
        // One matching filter is enough: "*.png" fails here and "*.jpg" accepts the name, ignoring
        // case.
        QVERIFY(CoStringUtil::checkNameFilters(QStringLiteral("IMG.JPG"), jpg));
        // A pattern has to cover the whole name, so ".JPG" in the middle does not count.
        QVERIFY(!CoStringUtil::checkNameFilters(QStringLiteral("IMG.JPG.bak"), jpg));
        const QList<QRegExp> exact{QRegExp(QStringLiteral("*.jpg"), Qt::CaseSensitive, QRegExp::Wildcard)};
        QVERIFY(!CoStringUtil::checkNameFilters(QStringLiteral("IMG.JPG"), exact));
    }

    // Extension patterns are checked without the expression engine: the answers
    // must be those of the wildcard expressions themselves.
    void nameFiltersAgreeWithTheExpressions()
    {
        // Plain extensions stand beside patterns that look similar but are not: sets in brackets,
        // "?", a fixed beginning, and a backslash, which QRegExp::Wildcard takes as an ordinary
        // character.
        const QStringList patterns{"*.jpg", "*.tar.gz", "*", "*a", "*.[jp]ng", "IMG_*.png", "*.j?g", "*\\x", "?*.raw",
                                   "*.JPEG"};
        // Edge cases among the names: the empty one, which "*" accepts, ".jpg" with nothing before
        // the dot, and "jpg" without a dot.
        const QStringList names{"a.jpg", "A.JPG", ".jpg", "jpg", "x.tar.gz", "x.gz", "", "a", "ba", "b.png",
                                "b.jng", "IMG_1.png", "img_1.PNG", "a.jeg", "a\\x", "ax", "r.raw", ".raw",
                                "p.jpeg", "a.jpg.bak"};
        for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            for (const QString &pattern : patterns) {
                const QRegExp expression(pattern, cs, QRegExp::Wildcard);
                for (const QString &name : names)
                    QVERIFY2(CoStringUtil::checkNameFilters(name, {expression}) == expression.exactMatch(name),
                             qPrintable(pattern + " " + name));
            }
        }
    }

    // Prepared once for many names, the filters answer as their expressions do
    // together: every kind of pattern side by side, names ending in upper and lower
    // case, digits, dots and characters beyond ASCII, among them one that folds to an
    // ASCII letter (the Kelvin sign to "k"), and patterns ending beyond ASCII, one in
    // that sign.
    void preparedNameFiltersAgreeWithTheExpressions()
    {
        const QStringList patterns{"*.jpg", "*.JPEG", "*.png", "*.tar.gz", "*a", "*.[jp]ng", "IMG_*.png", "*.j?g",
                                   "*\\x", "?*.raw", "*.dk", "*.mkv", "*.3gp", QString::fromUtf8("*.caf\u00e9"),
                                   QString::fromUtf8("*.m\u212a")};
        const QStringList names{"a.jpg", "A.JPG", ".jpg", "jpg", "x.tar.gz", "x.gz", "", "a", "ba", "bA", "b.png",
                                "b.PNG", "b.jng", "IMG_1.png", "img_1.PNG", "a.jeg", "a\\x", "ax", "r.raw", ".raw",
                                "p.jpeg", "P.JPEG", "a.jpg.bak", "clip.3GP", "clip.3gp.", "x.dk",
                                QString::fromUtf8("x.d\u212a"), QString::fromUtf8("m.m\u212av"),
                                QString::fromUtf8("y.CAF\u00c9"), QString::fromUtf8("y.caf\u00e9"),
                                QString::fromUtf8("y.cafe"), QString::fromUtf8("z.\u00e9"), "clip.mk", "clip.MK"};
        for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            const QList<QRegExp> all = CoStringUtil::wildcardFilters(patterns, cs);
            // The full list, the empty list, then single expressions and pairs: with 15 patterns
            // that is 2 + 15 + 105 = 122 sets. The small sets show a wrong answer that another
            // pattern in the full list would hide.
            QList<QList<QRegExp>> sets{all, {}};
            for (int i = 0; i < all.size(); ++i) {
                sets.append(QList<QRegExp>{all.at(i)});
                for (int j = i + 1; j < all.size(); ++j)
                    sets.append(QList<QRegExp>{all.at(i), all.at(j)});
            }
            for (const QList<QRegExp> &set : qAsConst(sets)) {
                // Built once per set and asked about all the names, so an answer that depended on
                // an earlier name would show up.
                const CoStringUtil::NameFilters filters(set);
                for (const QString &name : names) {
                    // Starts true for the empty set, which accepts any name; otherwise one
                    // matching expression turns it true.
                    bool expected = set.isEmpty();
                    for (const QRegExp &expression : set)
                        expected = expected || expression.exactMatch(name);
                    QStringList shown;
                    for (const QRegExp &expression : set)
                        shown << expression.pattern();
                    QVERIFY2(filters.accepts(name) == expected,
                             qPrintable(shown.join(' ') + " / " + name + (cs ? " (case)" : "")));
                }
            }
        }
        QVERIFY(CoStringUtil::NameFilters().accepts(QStringLiteral("anything")));
    }

    void touchScrollerLivesWithItsWidgetAndPassesEvents()
    {
        // Declared outside the block so that it outlives the widget; a QPointer turns null when
        // its object is destroyed.
        QPointer<CoTouchScroller> scroller;
        {
            QWidget widget;
            scroller = new CoTouchScroller(&widget);
            QCOMPARE(scroller->parent(), &widget);
            QEvent event(QEvent::Wheel);
            // False lets the event travel on to the widget; true would swallow it.
            QVERIFY(!scroller->eventFilter(&widget, &event));
        }
        // The widget is the scroller's parent, so leaving the block destroyed both. Nothing here
        // deletes the scroller itself.
        QVERIFY(scroller.isNull());
    }
};

LV_TEST_CLASS(TstStringUtil)
#include "tst_stringutil.moc"
