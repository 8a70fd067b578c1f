// One loupe cell on its own loader: the play button by file kind, the flag menu from
// the media database, the hover menu, the side strips and the navigator.
#include "LoupeFixture.h"

#include "CoIconButton.h"
#include "FullScreenAnimator.h"
#include "FullScreenSideView.h"
#include "ImageZoomViewLoader.h"
#include "ZoomNavigation.h"

#include <QFrame>

using namespace LoupeFixture;

namespace {

// A cell of 600 x 400 on a shown host, with its own loader.
struct Cell
{
    QWidget host;
    ImageZoomViewLoader loader;
    LoupeZoomView *cell = new LoupeZoomView(&host);
    Cell()
    {
        host.resize(700, 500);
        cell->setLoader(&loader);
        cell->setGeometry(50, 40, 600, 400);
        host.show();
    }
    // Shows the file and waits for its image.
    bool show(const QString &path)
    {
        QSignalSpy changed(cell, &ImageZoomView::currentImageChanged);
        loader.loadImages({path});
        cell->setImagePath(path, 0);
        return LvTest::waitFor([&] {
            for (const QList<QVariant> &args : qAsConst(changed))
                if (args.at(0).toString() == path)
                    return true;
            return false;
        });
    }
    QPoint global(int x, int y) const { return cell->mapToGlobal(QPoint(x, y)); }
};

class TstLoupeZoomView : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareLoupe());
        mRoot = LvTest::newTempDir(mHolder);
        QVERIFY(makeFolder(mRoot, "files", {{"still.jpg", photoBytes(64, 48)},
                                            {"one.gif", ViewerTabFixture::gif(1)},
                                            {"anim.gif", ViewerTabFixture::gif(3, 40, 30)}}));
    }

    // Only animations, videos and sounds get a play button, each with its request.
    void playButton_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("imageSize");
        QTest::newRow("still photo") << "still.jpg" << false << "fullscreen_play_gif" << "gif" << QSize(64, 48);
        QTest::newRow("one-frame gif") << "one.gif" << false << "fullscreen_play_gif" << "gif" << QSize(40, 30);
        QTest::newRow("animation") << "anim.gif" << true << "fullscreen_play_gif" << "gif" << QSize(40, 30);
        QTest::newRow("video") << "clip.mp4" << true << "fullscreen_play_mov" << "video" << QSize(-1, -1);
    }
    void playButton()
    {
        QFETCH(QString, name);
        QFETCH(bool, shown);
        QFETCH(QString, icon);
        QFETCH(QString, format);
        QFETCH(QSize, imageSize);
        const QString path = mRoot + QStringLiteral("/files/") + name;
        if (name.endsWith(QLatin1String(".mp4"))) {
            if (!LvTest::hasFfmpeg())
                QSKIP("the ffmpeg tool makes the clip");
            QVERIFY(QFileInfo::exists(path) ||
                    LvTest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=1", "-pix_fmt",
                                    "yuv420p", path}));
        }
        Cell c;
        QSignalSpy play(c.cell, &LoupeZoomView::playRequested);
        QVERIFY(c.show(path));
        CoIconButton *button = c.cell->playButton();
        QCOMPARE(button->isVisible(), shown);
        QCOMPARE(button->isEnabled(), shown);
        QCOMPARE(button->iconName(), icon);
        QCOMPARE(button->property("_format").toString(), format);
        QCOMPARE(button->property("_path").toString(), path);
        QCOMPARE(button->property("_imageSize").toSize(), imageSize);
        c.cell->clickPlayButton();
        QCOMPARE(play.size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(play.at(0).at(0).toString(), format);
            QCOMPARE(play.at(0).at(2).toSize(), imageSize);
            QCOMPARE(play.at(0).at(3).toRect(), QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
            // Centred in the cell.
            QCOMPARE(button->geometry().center().x(), 300 - (button->width() % 2 == 0 ? 1 : 0));
        }
        // A new path hides the button until its image arrives.
        c.cell->setImagePath(mRoot + QStringLiteral("/files/none.jpg"), 0);
        QVERIFY(!button->isVisible() || !shown);
    }

    // The flag menu shows the stored flag and only asks for a change.
    void flagButtons()
    {
        const QString path = mRoot + QStringLiteral("/files/still.jpg");
        FileItem item(path);
        item.flag = 1;
        QVERIFY(ThumbnailDatabase::instance()->insertDB(item));
        Cell c;
        QSignalSpy actions(c.cell, &LoupeZoomView::actionRequested);
        QVERIFY(!c.cell->flagButton(0)->isEnabled());
        QVERIFY(c.show(path));
        QVERIFY(c.cell->flagButton(1)->isChecked());
        QVERIFY(!c.cell->flagButton(1)->isEnabled());
        for (int flag : {0, 2})
            QVERIFY(c.cell->flagButton(flag)->isEnabled() && !c.cell->flagButton(flag)->isChecked());
        c.cell->setHoverMenuEnabled(true);
        c.cell->updateHoverFrame(c.global(300, 200));
        QTest::mouseClick(c.cell->flagButton(2), Qt::LeftButton);
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.at(0).at(0).toInt(), 47);
        QVERIFY(!c.cell->flagButton(2)->isChecked());
        QVERIFY(c.cell->flagButton(1)->isChecked());
        QTest::mouseClick(c.cell->flagButton(0), Qt::LeftButton);
        QCOMPARE(actions.at(1).at(0).toInt(), 48);
        // A file without a row: nothing to show.
        QVERIFY(c.show(mRoot + QStringLiteral("/files/one.gif")));
        for (int flag : {0, 1, 2})
            QVERIFY(!c.cell->flagButton(flag)->isEnabled() && !c.cell->flagButton(flag)->isChecked());
    }

    // The hover menu: only when enabled, with a file, and under the pointer; at the
    // bottom centre.
    void hoverMenu()
    {
        Cell c;
        QFrame *menu = c.cell->hoverMenu();
        c.cell->updateHoverFrame(c.global(300, 200));
        QVERIFY(!menu->isVisible());
        c.cell->setHoverMenuEnabled(true);
        c.cell->updateHoverFrame(c.global(300, 200));
        QVERIFY(!menu->isVisible()); // no file yet
        QVERIFY(c.show(mRoot + QStringLiteral("/files/still.jpg")));
        c.cell->updateHoverFrame(c.global(300, 200));
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->geometry().bottom(), 399);
        QCOMPARE(menu->x(), (600 - menu->width()) / 2);
        c.cell->updateHoverFrame(c.global(650, 200));
        QVERIFY(!menu->isVisible());
        c.cell->updateHoverFrame(c.global(10, 10));
        QVERIFY(menu->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c.cell, &leave);
        QVERIFY(!menu->isVisible());
        // Without any flag command here (no batch service) there is no menu.
        for (int flag : {0, 1, 2})
            c.cell->flagButton(flag)->hide();
        c.cell->updateHoverFrame(c.global(300, 200));
        QVERIFY(!menu->isVisible());
        c.cell->flagButton(1)->show();
        c.cell->updateHoverFrame(c.global(300, 200));
        QVERIFY(menu->isVisible());
        c.cell->setHoverMenuEnabled(false);
        c.cell->updateHoverFrame(c.global(300, 200));
        QVERIFY(!menu->isVisible());
    }

    // Both strips slide in near either edge of a single cell; a disabled side is
    // parked outside the cell and never shows.
    void sideViews()
    {
        Cell c;
        FullScreenAnimator *animator = c.cell->animator();
        FullScreenSideView *left = c.cell->leftSideView();
        FullScreenSideView *right = c.cell->rightSideView();
        QCOMPARE(left->property("_position").toString(), QStringLiteral("left"));
        QCOMPARE(animator->targetGeometry(left).x(), 0);
        QCOMPARE(animator->targetGeometry(right).right(), 599);
        QCOMPARE(animator->targetGeometry(left).height(), 400);
        QVERIFY(!animator->visible());
        c.cell->mouseMoved(c.global(3, 200));
        QVERIFY(animator->visible());
        c.cell->mouseMoved(c.global(300, 200));
        QVERIFY(!animator->visible());
        c.cell->mouseMoved(c.global(597, 200));
        QVERIFY(animator->visible());

        // The left cell of two: only its left side.
        c.cell->setSideViewEnabled(true, false);
        QVERIFY(!animator->visible());
        QCOMPARE(animator->targetGeometry(right).x(), 602);
        c.cell->mouseMoved(c.global(597, 200));
        QVERIFY(!animator->visible());
        c.cell->mouseMoved(c.global(3, 200));
        QVERIFY(animator->visible());
        // The right cell of two: only its right side.
        c.cell->setSideViewEnabled(false, true);
        QCOMPARE(animator->targetGeometry(left).right(), -3);
        c.cell->mouseMoved(c.global(3, 200));
        QVERIFY(!animator->visible());

        QSignalSpy turned(c.cell, &ImageZoomView::horizontalTurned);
        emit left->nextClicked();
        emit right->prevClicked();
        QCOMPARE(turned.size(), 2);
        QCOMPARE(turned.at(0).at(0).toInt(), -1);
        QCOMPARE(turned.at(1).at(0).toInt(), 1);
    }

    // The navigator sits in the bottom-right corner and shows only while zoomed in
    // beyond the fit; a drag in it makes the cell ask to become current.
    void navigator()
    {
        Cell c;
        QVERIFY(c.show(mRoot + QStringLiteral("/files/still.jpg")));
        ZoomNavigation *navigation = c.cell->navigation();
        c.cell->setScaleToFit(ImageZoomView::FitScreen);
        QVERIFY(LvTest::waitFor([&] { return c.cell->scale() == c.cell->fitScale(); }));
        QVERIFY(!navigation->isVisible());
        c.cell->setScale(c.cell->fitScale() * 3);
        QVERIFY(navigation->isVisible());
        c.cell->resize(500, 300);
        QVERIFY(LvTest::waitFor([&] { return navigation->geometry().bottomRight() == QPoint(499, 299); }));
        QSignalSpy pressed(c.cell, &LoupeZoomView::pressed);
        emit navigation->dragStarted();
        QCOMPARE(pressed.size(), 1);
        QVERIFY(c.cell->isFastMode());
        emit navigation->dragFinished();
        QVERIFY(!c.cell->isFastMode());
        c.cell->setScale(c.cell->fitScale());
        QVERIFY(!navigation->isVisible());
    }

    // Double clicks and context menus become requests with the file and its metadata.
    void mouseRequests()
    {
        Cell c;
        const QString path = mRoot + QStringLiteral("/files/still.jpg");
        QVERIFY(c.show(path));
        QSignalSpy doubled(c.cell, &LoupeZoomView::doubleClicked);
        QList<QPair<QPoint, QString>> menu;
        connect(c.cell, &LoupeZoomView::contextMenuRequested, this,
                [&](const QPoint &pos, const QString &file, const IMG::Exif &) { menu.append({pos, file}); });
        QSignalSpy pressed(c.cell, &LoupeZoomView::pressed);
        QTest::mouseDClick(c.cell, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
        QCOMPARE(doubled.size(), 1);
        QTest::mousePress(c.cell, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(c.cell->cursor().shape(), Qt::ClosedHandCursor);
        QTest::mouseRelease(c.cell, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
        QCOMPARE(c.cell->cursor().shape(), Qt::OpenHandCursor);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), c.global(10, 10));
        QApplication::sendEvent(c.cell, &event);
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu.at(0).first, c.global(10, 10));
        QCOMPARE(menu.at(0).second, path);
    }
};

} // namespace

LV_TEST_CLASS(TstLoupeZoomView)
#include "tst_loupezoomview.moc"
