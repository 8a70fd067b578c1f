/*
 * Checks a label that shortens its text to fit, both through its state and through the pixels it
 * paints. The label is rendered before shortenedText() is read, once in a narrow and once in a
 * wide geometry. The second test looks at the ink itself to tell a drawn ellipsis from a letter
 * cut off at the edge.
 */
#include "LvTest.h"

#include "CoElidedLabel.h"

#include <QToolTip>

class TstElidedLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void elidesAndShowsWholeText()
    {
        QWidget window;
        auto *label = new CoElidedLabel(&window);
        QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        const QString path = QStringLiteral("/home/someone/Pictures/holidays/a-rather-long-file-name.jpg");
        label->setText(path);
        label->setToolTipWhenElided(true);
        label->setGeometry(0, 0, 80, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // An eliding label may shrink to nothing, so it must not force a minimum width on its
        // layout. With Qt::ElideNone, at the end of this test, the width has to be positive again.
        QCOMPARE(label->minimumSizeHint().width(), 0);

        QImage image(label->size(), QImage::Format_ARGB32);
        label->render(&image);
        // Despite its name, this returns the whole text once something was shortened, and an empty
        // string when the text fits.
        QCOMPARE(label->shortenedText(), path);

        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        QVERIFY(QApplication::sendEvent(label, &help));
        QVERIFY(help.isAccepted());
        QVERIFY(LvTest::waitFor([] { return QToolTip::isVisible(); }));
        QCOMPARE(QToolTip::text(), path);
        QToolTip::hideText();
        QVERIFY(LvTest::waitFor([] { return !QToolTip::isVisible(); }));

        // Wide enough: nothing shortened, no tool tip.
        label->setGeometry(0, 0, 800, 20);
        label->render(&image);
        QCOMPARE(label->shortenedText(), QString());
        QHelpEvent none(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(label, &none);
        // Qt events start out accepted, so this shows that the tool tip request was actively
        // ignored.
        QVERIFY(!none.isAccepted());

        label->setTextElideMode(Qt::ElideNone);
        QVERIFY(label->minimumSizeHint().width() > 0);
    }

    void drawsBeginningAndEllipsis()
    {
        CoElidedLabel label;
        label.setText(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
        label.resize(60, 20);
        QImage narrow(label.size(), QImage::Format_ARGB32);
        narrow.fill(Qt::white);
        // Drawing children without the window background keeps the white fill, so dark pixels come
        // from the text alone.
        label.render(&narrow, QPoint(), QRegion(), QWidget::DrawChildren);
        // Ink starts at the left edge; it ends in the ellipsis, whose dots are far
        // lower than the letters, not in a letter cut off by the edge.
        int leftmost = narrow.width(), rightmost = -1;
        for (int y = 0; y < narrow.height(); ++y)
            for (int x = 0; x < narrow.width(); ++x)
                if (qGray(narrow.pixel(x, y)) < 128) {
                    leftmost = qMin(leftmost, x);
                    rightmost = qMax(rightmost, x);
                }
        // Besides checking the extent, these two bounds keep the column ranges measured below
        // inside the 60 pixel image.
        QVERIFY(leftmost < 6);
        QVERIFY(rightmost > 30);
        // Rows with ink in a run of columns.
        auto inkHeight = [&narrow](int x0, int x1) {
            // Starting from an inverted range makes the first dark pixel set both ends. A run
            // without ink would give -1 - 20 + 1 = -20.
            int top = narrow.height(), bottom = -1;
            for (int y = 0; y < narrow.height(); ++y)
                for (int x = x0; x <= x1; ++x)
                    if (qGray(narrow.pixel(x, y)) < 128) {
                        top = qMin(top, y);
                        bottom = qMax(bottom, y);
                    }
            return bottom - top + 1;
        };
        const int letters = inkHeight(leftmost, leftmost + 8);
        const int end = inkHeight(rightmost - 2, rightmost);
        // The last three columns must be less than half as tall as the letters: with letters 9
        // high, 4 passes and 5 fails.
        QVERIFY2(end * 2 < letters, qPrintable(QString("%1 %2").arg(end).arg(letters)));
        QVERIFY(!label.shortenedText().isEmpty());
    }
};

LV_TEST_CLASS(TstElidedLabel)
#include "tst_elidedlabel.moc"
