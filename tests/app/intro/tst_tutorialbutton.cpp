// The image buttons of the tutorial entries: which theme image each state shows
// from the files present, the size from a dense image, and the state machine.
#include "IntroFixture.h"

#include "CoResource.h"
#include "TutorialImageButton.h"

#include <QPainter>
#include <QSignalSpy>

namespace {
const QColor kColours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
const char *const kSuffixes[] = {"_nor", "_hov", "_pre", "_dis", ""};

// What the button paints at its position, as the index of the suffix whose colour
// it is; -1 for nothing.
int paintedSuffix(TutorialImageButton &button)
{
    QImage canvas(100, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        button.paint(&painter);
    }
    const QColor at = canvas.pixelColor(button.pos() + QPoint(1, 1));
    for (int i = 0; i < 5; ++i)
        if (at == kColours[i])
            return i;
    return -1;
}

void setState(TutorialImageButton &button, int state)
{
    button.leave();
    button.setEnabled(true);
    const QPoint inside = button.rect().center();
    if (state == TutorialImageButton::Hover)
        button.mouseMove(inside, Qt::NoButton);
    else if (state == TutorialImageButton::Pressed)
        button.mousePress(inside, Qt::LeftButton);
    else if (state == TutorialImageButton::Disabled) {
        button.setEnabled(false);
        button.updateState(false);
    }
}
} // namespace

class TstTutorialButton : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;
    QString mFolder;

    void makeFolder(const QString &files)
    {
        static int n = 0;
        mFolder = QStringLiteral("%1/case%2").arg(mRoot).arg(++n);
        QVERIFY(QDir().mkpath(mFolder));
        for (int i = 0; i < 5; ++i) {
            if (files.contains(QLatin1Char("nhpdx"[i])))
                QVERIFY(IntroFixture::writeImage(mFolder, QStringLiteral("basic/tutorial_x%1.png").arg(kSuffixes[i]),
                                                 QSize(12, 10), kColours[i]));
        }
        IntroFixture::useFolder(mFolder);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder);
        QCOMPARE(CoResource::theme(), QStringLiteral("basic"));
    }

    // Files present as letters: n normal, h hover, p pressed, d disabled, x plain.
    // Expected suffix index per state (normal, hover, pressed, disabled), then with
    // "enter forced" in the normal state.
    void imageByFilesPresent_data()
    {
        QTest::addColumn<QString>("files");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("normal and hover only") << "nh" << QList<int>{0, 1, 1, 0, 1};
        QTest::newRow("plain only") << "x" << QList<int>{4, 4, 4, 4, 4};
        QTest::newRow("all") << "nhpdx" << QList<int>{0, 1, 2, 3, 1};
        QTest::newRow("no hover") << "npx" << QList<int>{0, 0, 2, 0, 0};
        QTest::newRow("none") << "" << QList<int>{-1, -1, -1, -1, -1};
    }
    void imageByFilesPresent()
    {
        QFETCH(QString, files);
        QFETCH(QList<int>, shown);
        makeFolder(files);
        TutorialImageButton button(QStringLiteral("tutorial_x"));
        button.setPos(QPoint(30, 40));
        if (files.isEmpty()) {
            // A single pixel at the position, and nothing to paint.
            QCOMPARE(button.rect(), QRect(30, 40, 1, 1));
            QVERIFY(button.getImageName().isEmpty());
        } else {
            QCOMPARE(button.rect(), QRect(30, 40, 12, 10));
        }
        for (int state = 0; state < 4; ++state) {
            setState(button, state);
            QCOMPARE(button.state(), state);
            QCOMPARE(paintedSuffix(button), shown.at(state));
        }
        setState(button, TutorialImageButton::Normal);
        button.setEnterForced(true);
        QCOMPARE(button.state(), int(TutorialImageButton::Normal));
        QCOMPARE(paintedSuffix(button), shown.at(4));
    }

    void sizeFromDenseImage()
    {
        makeFolder(QString());
        QVERIFY(IntroFixture::writeImage(mFolder, "basic/tutorial_screencast_nor.png", QSize(30, 30), Qt::red));
        QVERIFY(IntroFixture::writeImage(mFolder, "basic/tutorial_screencast_nor@2x.png", QSize(40, 30), Qt::red));
        CoResource::setScaleFactorForTesting(2.0);
        CoResource::setHdpiUsage(false);
        TutorialImageButton plain(QStringLiteral("tutorial_screencast"));
        plain.setPos(QPoint(12, 73));
        QCOMPARE(plain.rect(), QRect(12, 73, 30, 30));
        // Images are cached by name: start again for the dense ones.
        IntroFixture::useFolder(mFolder);
        CoResource::setHdpiUsage(true);
        TutorialImageButton dense(QStringLiteral("tutorial_screencast"));
        dense.setPos(QPoint(12, 73));
        QCOMPARE(dense.rect(), QRect(12, 73, 20, 15));
        CoResource::setHdpiUsage(false);
        CoResource::setScaleFactorForTesting(1.0);
    }

    void states()
    {
        makeFolder(QStringLiteral("nhp"));
        TutorialImageButton button(QStringLiteral("tutorial_x"));
        button.setPos(QPoint(10, 10));
        QSignalSpy clicked(&button, &TutorialImageButton::clicked);
        QSignalSpy updates(&button, &TutorialImageButton::update);
        const QPoint on(15, 15);
        const QPoint off(50, 50);

        button.mouseMove(on, Qt::NoButton);
        QCOMPARE(button.state(), int(TutorialImageButton::Hover));
        QCOMPARE(updates.count(), 1);
        QCOMPARE(updates.at(0).at(0).toRect(), button.rect());
        button.mouseMove(on + QPoint(1, 0), Qt::NoButton);
        QCOMPARE(updates.count(), 1);
        button.mouseMove(off, Qt::NoButton);
        QCOMPARE(button.state(), int(TutorialImageButton::Normal));

        // Press, drag off and back on, release: one click.
        button.mousePress(on, Qt::LeftButton);
        QCOMPARE(button.state(), int(TutorialImageButton::Pressed));
        button.mouseMove(off, Qt::LeftButton);
        QCOMPARE(button.state(), int(TutorialImageButton::Pressed));
        button.mouseMove(on, Qt::LeftButton);
        button.mouseRelease(on, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(button.state(), int(TutorialImageButton::Hover));

        // Released off the button: no click, back to normal.
        button.mousePress(on, Qt::LeftButton);
        button.mouseMove(off, Qt::LeftButton);
        button.mouseRelease(off, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(button.state(), int(TutorialImageButton::Normal));

        // The right button presses nothing; a release without a press clicks nothing.
        button.mousePress(on, Qt::RightButton);
        QCOMPARE(button.state(), int(TutorialImageButton::Normal));
        button.mouseRelease(on, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);

        // A forced hover look without a state change asks for no repaint.
        button.leave();
        updates.clear();
        button.setEnterForced(true);
        QCOMPARE(updates.count(), 0);
        QCOMPARE(button.getImageName(), QStringLiteral("tutorial_x_hov"));
        button.setEnterForced(false);

        // A disabled button ignores the pointer and leaves into the disabled state.
        button.setEnabled(false);
        button.updateState(false);
        QCOMPARE(button.state(), int(TutorialImageButton::Disabled));
        button.mousePress(on, Qt::LeftButton);
        button.mouseMove(on, Qt::NoButton);
        QCOMPARE(button.state(), int(TutorialImageButton::Disabled));
        button.leave();
        QCOMPARE(button.state(), int(TutorialImageButton::Disabled));
        updates.clear();
        button.updateState(true);
        QCOMPARE(updates.count(), 1);
    }
};

LV_TEST_CLASS(TstTutorialButton)
#include "tst_tutorialbutton.moc"
