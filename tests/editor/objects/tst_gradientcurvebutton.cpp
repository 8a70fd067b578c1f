// The tone-curve button of duo gradients over a fixture resource folder: the list
// of curve files, the grid it opens, choosing, and previewing under the pointer
// with and without tracking, driven by clicks, moves and keys on the popup.
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoResource.h"
#include "EditorGradientCurveButton.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtEndian>

namespace {

// An ".acv" file whose composite curve runs from (0, low) to (255, high).
QByteArray curveButtonAcv(int low, int high)
{
    QByteArray bytes;
    for (int w : { 4, 4, 2, low, 0, high, 255, 2, 0, 0, 255, 255, 2, 0, 0, 255, 255, 2, 0, 0, 255, 255 }) {
        const quint16 big = qToBigEndian(quint16(w));
        bytes.append(reinterpret_cast<const char *>(&big), 2);
    }
    return bytes;
}

// A pointer move over widget at pos with no button held, as the window system
// delivers it (unaccepted moves go on to the parents).
void curveButtonHover(QWidget *widget, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// The button on a shown window, and the popup its click opens.
struct CurveButtonFixture
{
    CurveButtonFixture(bool tracking)
    {
        window.resize(300, 120);
        button = new EditorGradientCurveButton(&window);
        button->setTracking(tracking);
        button->setGeometry(20, 20, 60, 24);
        window.show();
    }
    CoPopup *open()
    {
        QTest::mouseClick(button, Qt::LeftButton);
        popup = window.findChild<CoPopup *>(QStringLiteral("curvePopup"));
        return popup;
    }
    // The popup's curve buttons in list order.
    QList<CoIconButton *> curves() const
    {
        QList<CoIconButton *> list = popup->findChildren<CoIconButton *>();
        list.erase(std::remove_if(list.begin(), list.end(), [](CoIconButton *b) { return !b->property("_index").isValid(); }),
                   list.end());
        std::sort(list.begin(), list.end(),
                  [](CoIconButton *a, CoIconButton *b) { return a->property("_index").toInt() < b->property("_index").toInt(); });
        return list;
    }
    void hover(int index) { curveButtonHover(curves().at(index), QPoint(5, 5)); }

    QWidget window;
    EditorGradientCurveButton *button;
    QPointer<CoPopup> popup;
};

class TstGradientCurveButton : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;
    QString mFolder;

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder);
        mFolder = mRoot + "/res/object/gradient";
        // Twelve curves whose names sort apart from their spelling; a curve in a
        // subfolder and a file of another kind stay out.
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("%1curve-%2.acv").arg(i % 2 ? "C" : "c").arg(i, 2, 10, QChar('0'));
            QVERIFY(LvTest::writeFile(mFolder + '/' + name, curveButtonAcv(i * 20, 255 - i * 20)));
        }
        QVERIFY(LvTest::writeFile(mFolder + "/more/c-inner.acv", curveButtonAcv(0, 255)));
        QVERIFY(LvTest::writeFile(mFolder + "/a-notes.txt", "x"));
    }
    void init() { CoResource::setResourcePath(mRoot); }
    void cleanup() { CoResource::setResourcePath(QString()); }

    void listsTheFolderInRowsOfFive()
    {
        CurveButtonFixture f(false);
        QCOMPARE(f.button->count(), 12);
        QCOMPARE(f.button->curve(), mFolder + "/ccurve-00.acv");
        QCOMPARE(f.button->findIndex(mFolder + "/Ccurve-01.acv"), 1);
        QVERIFY(f.open());
        QMap<int, int> rows;
        for (CoIconButton *b : f.curves())
            ++rows[b->mapTo(f.popup, QPoint()).y()];
        QCOMPARE(rows.values(), QList<int>({ 5, 5, 2 }));
        QVERIFY(f.curves().first()->isChecked());
    }

    // A curve that is a link is listed where it stays in the folder, left out where
    // it leads out of it.
    void linksLeadingOutAreLeftOut()
    {
        QTemporaryDir holder;
        const QString root = LvTest::newTempDir(holder);
        const QString curve = root + "/res/object/gradient/a.acv";
        QVERIFY(LvTest::writeFile(curve, curveButtonAcv(0, 255)));
        QVERIFY(LvTest::linkInAndOut(curve, "b.acv", "c.acv"));
        CoResource::setResourcePath(root);
        EditorGradientCurveButton button;
        QCOMPARE(button.count(), 2);
        QCOMPARE(button.findIndex(root + "/res/object/gradient/b.acv"), 1);
    }

    void tracksWhileHovering_data()
    {
        QTest::addColumn<bool>("escape"); // else the pointer leaves the grid
        QTest::newRow("escape") << true;
        QTest::newRow("leaving") << false;
    }
    void tracksWhileHovering()
    {
        QFETCH(bool, escape);
        CurveButtonFixture f(true);
        const QString committed = mFolder + "/ccurve-04.acv";
        f.button->setCurve(committed);
        QSignalSpy changed(f.button, &EditorGradientCurveButton::changed);
        QVERIFY(f.open());
        QVERIFY(f.curves().at(4)->isChecked());
        for (int i : { 1, 7, 11 })
            f.hover(i);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(f.button->curve(), mFolder + "/Ccurve-11.acv");
        if (escape) {
            QTest::keyClick(f.popup, Qt::Key_Escape);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(f.curves().first()->parentWidget(), &leave);
        }
        QCOMPARE(changed.size(), 4);
        QCOMPARE(changed.last().first().toString(), committed);
        QCOMPARE(f.button->curve(), committed);
    }

    void withoutTrackingOnlyChoicesCount()
    {
        CurveButtonFixture f(false);
        QSignalSpy changed(f.button, &EditorGradientCurveButton::changed);
        QVERIFY(f.open());
        f.hover(3);
        QCOMPARE(f.button->curve(), mFolder + "/ccurve-00.acv");
        QTest::keyClick(f.popup, Qt::Key_Escape);
        QCOMPARE(changed.size(), 0);

        // Choosing commits and closes; choosing the committed curve again reports again.
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(f.open());
            QTest::mouseClick(f.curves().at(6), Qt::LeftButton);
            QCOMPARE(changed.size(), round);
            QCOMPARE(changed.last().first().toString(), mFolder + "/ccurve-06.acv");
            QVERIFY(LvTest::waitFor([&] { return !f.popup || !f.popup->isVisible(); }));
        }
        QCOMPARE(f.button->curve(), mFolder + "/ccurve-06.acv");
    }

    void unknownPathsSelectTheFirst()
    {
        CurveButtonFixture f(true);
        f.button->setCurve(mFolder + "/Ccurve-03.acv");
        QSignalSpy changed(f.button, &EditorGradientCurveButton::changed);
        f.button->setCurve(mRoot + "/elsewhere.acv");
        QCOMPARE(f.button->curve(), mFolder + "/ccurve-00.acv");
        QCOMPARE(changed.size(), 0);
    }

    void facesShowTheCurrentCurve()
    {
        CurveButtonFixture f(false);
        // Curve 0 runs the ramp from white; curve 11 starts two thirds down to black.
        const QImage first = f.button->grab().toImage();
        f.button->setCurve(mFolder + "/Ccurve-11.acv");
        const QImage last = f.button->grab().toImage();
        QVERIFY(qGray(first.pixel(30, 1)) > qGray(last.pixel(30, 1)) + 100);
        // Disabled, the face shows no ramp.
        f.button->setEnabled(false);
        const QImage disabledLast = f.button->grab().toImage();
        f.button->setCurve(mFolder + "/ccurve-00.acv");
        QCOMPARE(f.button->grab().toImage().pixel(30, 1), disabledLast.pixel(30, 1));
    }

    void noFilesGiveAnEmptyGrid()
    {
        QTemporaryDir empty;
        CoResource::setResourcePath(empty.path());
        CurveButtonFixture f(true);
        QCOMPARE(f.button->curve(), QString());
        QCOMPARE(f.button->findIndex(mFolder + "/ccurve-00.acv"), 0);
        QVERIFY(f.open());
        QVERIFY(f.curves().isEmpty());
        QSignalSpy changed(f.button, &EditorGradientCurveButton::changed);
        QTest::keyClick(f.popup, Qt::Key_Escape);
        QCOMPARE(changed.size(), 0);
    }
};

LV_TEST_CLASS(TstGradientCurveButton)
#include "tst_gradientcurvebutton.moc"
