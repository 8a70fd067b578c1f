/*
 * Tests the control bar and the thumbnail strip of the full-screen windows on their own, without
 * the view that owns them. Buttons are found by their theme image, then clicked or given a state,
 * and the outcome is read from signal spies or from the checked and enabled marks. Qt Test calls
 * initTestCase first, which prepares the language, the thumbnail database and the temporary folder
 * that the flag and strip tests write into. Each test, and each data row, builds its own widgets,
 * so only the database and the folder carry anything from one to the next.
 */
#include "LvTest.h"

#include "../viewer/ViewerActionsDoubles.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "FileItem.h"
#include "FullScreenControlFrame.h"
#include "FullScreenListFrame.h"
#include "HIconListView.h"
#include "ThumbnailDatabase.h"
#include "TnListModel.h"

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// The bar's button with the theme image.
CoIconButton *buttonOf(const FullScreenControlFrame &bar, const QString &image)
{
    for (CoIconButton *button : bar.findChildren<CoIconButton *>())
        if (button->iconName() == image)
            return button;
    // qFatal ends the whole run, so a renamed image shows up with its name here instead of as a
    // null pointer in a caller. The return below only satisfies the compiler.
    qFatal("no button with the image %s", qPrintable(image));
    return nullptr;
}

// The result follows the order of the images passed in, not the order of the buttons in the bar,
// so the lists expected by the data rows must keep the order of the constants below.
QStringList checkedImages(const FullScreenControlFrame &bar, const QStringList &images)
{
    QStringList checked;
    for (const QString &image : images)
        if (buttonOf(bar, image)->isChecked())
            checked << image;
    return checked;
}

const QStringList kFitImages{"loupeview_fitorg", "loupeview_fitsmart", "loupeview_fit", "loupeview_fitfull"};
const QStringList kFlagImages{"viewer_flag_unflagged", "viewer_flag_picked", "viewer_flag_rejected"};

} // namespace

class TstFullScreenControlFrame : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Path inside mHolder, whose destructor removes the folder together with the test object.
    QString mRoot;

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishQuietly();
        // flagButtons inserts rows into this database; without a working one its failures would
        // look like faults of the bar.
        QVERIFY(ThumbnailDatabase::instance()->isValid());
        mRoot = LvTest::newTempDir(mHolder);
    }

    // Every button sends its command word with itself as the widget; the bar's own
    // check mark of a checkable button follows the click.
    void buttonsSendTheirCommands_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("command");
        QTest::newRow("fit original") << "loupeview_fitorg" << "fitoriginal";
        QTest::newRow("fit smart") << "loupeview_fitsmart" << "fitsmart";
        QTest::newRow("fit screen") << "loupeview_fit" << "fitscreen";
        QTest::newRow("fit full") << "loupeview_fitfull" << "fitscreenfull";
        QTest::newRow("zoom out") << "nav_minus" << "scaledown";
        QTest::newRow("zoom in") << "nav_plus" << "scaleup";
        QTest::newRow("option") << "viewer_option" << "option";
        QTest::newRow("picked") << "viewer_flag_picked" << "flagpick";
        QTest::newRow("rejected") << "viewer_flag_rejected" << "flagreject";
        QTest::newRow("unflagged") << "viewer_flag_unflagged" << "unflag";
        QTest::newRow("delete") << "common_delete" << "delete";
        QTest::newRow("rotate left") << "common_rotate270" << "rotate270";
        QTest::newRow("rotate right") << "common_rotate90" << "rotate90";
        QTest::newRow("edit") << "common_edit" << "edit";
        QTest::newRow("share") << "common_share" << "share";
        QTest::newRow("info") << "common_info" << "info";
    }
    void buttonsSendTheirCommands()
    {
        QFETCH(QString, image);
        QFETCH(QString, command);
        FullScreenControlFrame bar;
        bar.resize(1200, 40);
        bar.show();
        QSignalSpy commands(&bar, &FullScreenControlFrame::commandRequested);
        CoIconButton *button = buttonOf(bar, image);
        // A disabled button swallows mouse clicks, so the row must not depend on the state in
        // which a new bar leaves its buttons.
        button->setEnabled(true);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0).at(0).toString(), command);
        // QCOMPARE needs the same type on both sides, hence the cast to the base class that the
        // signal carries.
        QCOMPARE(commands.at(0).at(1).value<QWidget *>(), static_cast<QWidget *>(button));
        // One check covers both kinds: a checkable button starts unchecked and is checked after
        // one click, while a plain one reports false for both.
        QCOMPARE(button->isChecked(), button->isCheckable());
    }

    // The tool tips name the shortcut that the owner's keys give the command.
    void toolTipsCarryShortcuts()
    {
        FullScreenControlFrame bar;
        QCOMPARE(buttonOf(bar, "loupeview_fitorg")->toolTip(), QStringLiteral("Actual Size (1)"));
        QCOMPARE(buttonOf(bar, "viewer_flag_picked")->toolTip(), QStringLiteral("Pick (Ctrl+P)"));
        QCOMPARE(buttonOf(bar, "common_edit")->toolTip(), QStringLiteral("Edit (Shift+Return)"));
        // A command without a shortcut gets no brackets; the escape is the single ellipsis
        // character, not three dots.
        QCOMPARE(buttonOf(bar, "viewer_option")->toolTip(), QStringLiteral("Settings\u2026"));
    }

    // Only the four fit modes of the buttons check one; fit width, fit height and
    // no mode clear them all.
    void fitButtons_data()
    {
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("actual size") << 5 << QStringList{"loupeview_fitorg"};
        QTest::newRow("smart") << 4 << QStringList{"loupeview_fitsmart"};
        QTest::newRow("screen") << 0 << QStringList{"loupeview_fit"};
        QTest::newRow("fill") << 3 << QStringList{"loupeview_fitfull"};
        QTest::newRow("width") << 1 << QStringList{};
        QTest::newRow("height") << 2 << QStringList{};
        QTest::newRow("none") << -1 << QStringList{};
    }
    void fitButtons()
    {
        QFETCH(int, fitMode);
        QFETCH(QStringList, checked);
        FullScreenControlFrame bar;
        // Checks the fill button first, so that the rows expecting an empty list prove that a mark
        // is cleared and not just that none was ever set. The row for mode 3 sets the same mode
        // twice and must keep its mark.
        bar.updateFitButton(3);
        bar.updateFitButton(fitMode);
        QCOMPARE(checkedImages(bar, kFitImages), checked);
    }

    // The button of the stored flag is checked and disabled; a file the database does
    // not know disables all three.
    void flagButtons_data()
    {
        QTest::addColumn<int>("stored"); // -1: no row, -2: no path
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("no path") << -2 << QStringList{} << QStringList{};
        QTest::newRow("no entry") << -1 << QStringList{} << QStringList{};
        QTest::newRow("unflagged") << 0 << QStringList{"viewer_flag_unflagged"}
                                   << QStringList{"viewer_flag_picked", "viewer_flag_rejected"};
        QTest::newRow("picked") << 1 << QStringList{"viewer_flag_picked"}
                                << QStringList{"viewer_flag_unflagged", "viewer_flag_rejected"};
        QTest::newRow("rejected") << 2 << QStringList{"viewer_flag_rejected"}
                                  << QStringList{"viewer_flag_unflagged", "viewer_flag_picked"};
    }
    void flagButtons()
    {
        QFETCH(int, stored);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, enabled);
        QString path;
        if (stored > -2) {
            // The row's name makes the path unique, so an entry stored for one row is never found
            // by another: stored 2 gives flag3_rejected.jpg, and stored -1 gives "flag0_no
            // entry.jpg", which exists on disk but gets no database entry.
            path = mRoot + QStringLiteral("/flag%1_%2.jpg").arg(stored + 1).arg(QTest::currentDataTag());
            QVERIFY(LvTest::writeFile(path, QByteArray("x")));
            if (stored >= 0) {
                FileItem item(path);
                item.flag = stored;
                QVERIFY(ThumbnailDatabase::instance()->insertDB(item));
            }
        }
        FullScreenControlFrame bar;
        // A state left from an earlier file must not survive.
        for (const QString &image : kFlagImages) {
            buttonOf(bar, image)->setChecked(true);
            buttonOf(bar, image)->setEnabled(true);
        }
        // For the row without a path this is still the null string.
        bar.updateFlagButtons(path);
        QCOMPARE(checkedImages(bar, kFlagImages), checked);
        QStringList actual;
        for (const QString &image : kFlagImages)
            if (buttonOf(bar, image)->isEnabled())
                actual << image;
        // Collected in the order of kFlagImages, so the expected lists name unflagged before
        // picked before rejected.
        QCOMPARE(actual, enabled);
    }

    // The owner's updates move the slider silently; the user's drag is reported.
    void sliderReportsOnlyTheUser()
    {
        FullScreenControlFrame bar;
        bar.resize(1200, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy changed(&bar, &FullScreenControlFrame::scaleSliderChanged);
        QSignalSpy pressed(&bar, &FullScreenControlFrame::scaleSliderPressed);
        QSignalSpy released(&bar, &FullScreenControlFrame::scaleSliderReleased);
        // The spies are already listening here, so a signal caused by either update would be
        // counted by the check for zero below.
        bar.updateScaleRange(1000, 40000, 5000);
        bar.updateScale(7000);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(bar.slider()->minimum(), 1000);
        QCOMPARE(bar.slider()->maximum(), 40000);
        QCOMPARE(bar.slider()->value(), 7000);

        CoSlider *slider = bar.slider();
        const QPoint left(4, slider->height() / 2);
        const QPoint right(slider->width() - 4, slider->height() / 2);
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, left);
        // Built by hand to carry the left button as held, which is what makes the move a drag.
        // Sending it directly has it handled before the release.
        QMouseEvent move(QEvent::MouseMove, right, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, right);
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(released.size(), 1);
        // How many changes one drag yields depends on how the slider splits it between press and
        // move, so only the last reported value is compared exactly.
        QVERIFY(changed.size() >= 1);
        QCOMPARE(changed.last().at(0).toInt(), slider->value());
        // 7000 lies about 15 percent into the range from 1000 to 40000, so a drag ending 4 pixels
        // before the right edge must land above it.
        QVERIFY(slider->value() > 7000);
    }

    // Holding the zoom-in button repeats its command.
    void zoomInRepeats()
    {
        FullScreenControlFrame bar;
        bar.resize(1200, 40);
        bar.show();
        QSignalSpy commands(&bar, &FullScreenControlFrame::commandRequested);
        CoIconButton *plus = buttonOf(bar, "nav_plus");
        QTest::mousePress(plus, Qt::LeftButton);
        // Leaves time for the first repeat after the delay and about four more at the interval.
        // Asking for only three commands allows for late timers, yet a single click could not
        // reach that number.
        QTest::qWait(plus->autoRepeatDelay() + 4 * plus->autoRepeatInterval());
        QTest::mouseRelease(plus, Qt::LeftButton);
        QVERIFY2(commands.size() >= 3, qPrintable(QString::number(commands.size())));
        for (const QList<QVariant> &args : qAsConst(commands))
            QCOMPARE(args.at(0).toString(), QStringLiteral("scaleup"));
    }

    // The option command comes from an animated click as from a real one.
    void clickOptionButton()
    {
        FullScreenControlFrame bar;
        bar.show();
        QSignalSpy commands(&bar, &FullScreenControlFrame::commandRequested);
        bar.clickOptionButton();
        // An animated click releases the button later, from the event loop. wait() counts only
        // signals that arrive after it starts, so the spy must exist before the click and the
        // command must not come during the call itself.
        QVERIFY(commands.wait(2000));
        QCOMPARE(commands.at(0).at(0).toString(), QStringLiteral("option"));
    }

    // The strip reports its current cell and centres it 100 ms later.
    void stripCentresItsCurrentCell()
    {
        QStringList paths;
        for (int i = 0; i < 40; ++i) {
            // Two padded digits make the order of names equal the order of numbers (05 before 10),
            // so row 5 is 05.png even where files are sorted by name.
            const QString path = mRoot + QStringLiteral("/strip/%1.png").arg(i, 2, 10, QLatin1Char('0'));
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::blue);
            // QImage::save does not create missing folders, so the strip folder is made first.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()) && image.save(path));
            paths << path;
        }
        TnListModel model;
        int first = -1, last = -1;
        QCOMPARE(model.loadFiles(paths, 0, &first, &last), 40);
        // Declared after the model, so the strip is destroyed first and never outlives the model
        // it was given.
        FullScreenListFrame strip(&model);
        strip.resize(700, 100);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        HIconListView *view = strip.listView();
        QCOMPARE(view->focusPolicy(), Qt::NoFocus);
        QSignalSpy current(&strip, &FullScreenListFrame::currentIndexChanged);

        // Signed distance in pixels from the middle of the viewport, negative to the left: a cell
        // centred at 290 in a viewport 700 wide gives -60. It changes as the strip scrolls.
        auto centreOffset = [&](int row) {
            return view->visualRect(model.index(row, 0)).center().x() - view->viewport()->width() / 2;
        };
        // A click on a cell makes it current; it moves to the middle only afterwards.
        const QModelIndex third = model.index(5, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(third).center());
        QCOMPARE(current.size(), 1);
        QCOMPARE(current.at(0).at(0).toModelIndex(), third);
        QCOMPARE(strip.currentIndex(), third);
        // Shows that the cell is still away from the middle right after the click; without this
        // the wait below could succeed with no scrolling at all.
        QVERIFY(qAbs(centreOffset(5)) > 60);
        QVERIFY(LvTest::waitFor([&] { return qAbs(centreOffset(5)) <= 20; }, 1000));

        // Setting the cell from code is reported like a click, which brings the count to two.
        strip.setCurrentIndex(model.index(30, 0));
        QCOMPARE(current.size(), 2);
        QVERIFY(qAbs(centreOffset(30)) > 60);
        // Well short of the 100 ms delay, so the cell must still be off centre; the wait after it
        // then allows up to a second for the scroll.
        QTest::qWait(40);
        QVERIFY(qAbs(centreOffset(30)) > 60);
        QVERIFY(LvTest::waitFor([&] { return qAbs(centreOffset(30)) <= 20; }, 1000));
    }
};

LV_TEST_CLASS(TstFullScreenControlFrame)
#include "tst_fullscreencontrolframe.moc"
