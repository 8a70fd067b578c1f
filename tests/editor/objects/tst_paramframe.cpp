// The style groups of the object pages, driven by clicks and keys: what each control
// reports (and what loading the controls never reports), the two shadow groups that
// exclude each other, the gradient group's kinds, favourites and its clash with
// outline-only drawing, the accordion's fixed height, and the distortion hook.
#include "LvTest.h"

#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "EditorGradientFavoritesPopup.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectParamFrame.h"
#include "RectObjectItem.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>

using EditorObjectParamFramePrivate::GroupFrame;
using Frame = EditorObjectParamFrame;

namespace {

// The ids and values of parameterChanged, in order.
QList<QPair<int, QVariant>> paramReports(const QSignalSpy &spy)
{
    // Turning the recorded arguments into pairs lets a test compare the whole sequence at once, so
    // a surplus, missing or reordered report fails the comparison.
    QList<QPair<int, QVariant>> list;
    for (const QList<QVariant> &args : spy)
        list.append({ args.at(0).toInt(), args.at(1) });
    return list;
}

// The index in the list is the group's id, and the expected lists in the tests depend on that. The
// loop ends at GradientGroup, so a group added after it would go unchecked.
QList<bool> paramExpanded(const Frame *frame)
{
    QList<bool> expanded;
    for (int i = 0; i <= Frame::GradientGroup; ++i)
        expanded << frame->group(i)->isSelected();
    return expanded;
}

// Closes the popups the colour and gradient buttons open.
void paramClosePopups()
{
    // Popups can be stacked and Qt names only the topmost, so they are closed one by one until
    // none is left. An open popup would take the next click meant for the frame.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QApplication::processEvents();
}

} // namespace

// A shown frame with a content frame of the page's own, and a spy on its reports.
struct ParamFrameFixture
{
    // The window is really shown because isVisible is false for children of a hidden window and
    // the clicks need controls that are laid out. The stretch below the frame takes the spare
    // room, so the frame's height is its own and not that of the window.
    explicit ParamFrameFixture(bool withContent = true, int contentHeight = 60)
    {
        QFrame *content = nullptr;
        if (withContent) {
            content = new QFrame;
            (new QVBoxLayout(content))->addSpacing(contentHeight);
        }
        frame = new Frame(content, QStringLiteral("Text"), true, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(frame);
        layout->addStretch(1);
        window.resize(360, 900);
        window.show();
        QApplication::processEvents();
    }
    // The destructor body runs before the members are destroyed, so the popups close while the
    // window and the frame still exist.
    ~ParamFrameFixture() { paramClosePopups(); }

    QCheckBox *box(int group) const { return frame->group(group)->checkBox(); }
    template<typename T> T *control(const char *name) const { return LvTest::child<T>(frame, name); }
    // The click goes near the left end because a check box reacts only on its indicator and label.
    // In a wide box the centre, where QTest clicks by default, can miss both.
    void clickBox(int group) const { QTest::mouseClick(box(group), Qt::LeftButton, {}, QPoint(5, box(group)->height() / 2)); }

    QWidget window;
    // The window is the parent and deletes the frame.
    Frame *frame;
};

using Distortion = EditorObjectDialogRegistry::DistortionRunner;

class TstParamFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and data row. The registered runner captures
    // local variables of its test by reference, so it must be gone before another test could call
    // it. It also gives the other tests a frame without a distortion dialog.
    void cleanup() { EditorObjectDialogRegistry::setDistortionDialog(nullptr); }

    // Loading the controls from an object reports nothing and leaves the accordion.
    void settingValuesReportsNothing()
    {
        ParamFrameFixture f;
        // One group is opened on purpose, so that a change to the accordion while loading would
        // show.
        f.frame->setSelectedGroup(Frame::DropShadowGroup);
        const QList<bool> expanded = paramExpanded(f.frame);
        QSignalSpy reports(f.frame, &Frame::parameterChanged);
        EditorGradient gradient;
        gradient.setEnabled(true);
        gradient.setType(EditorGradient::Mono);
        gradient.setAngle(120);
        // Both shadows are switched on together, and so are outline-only and the gradient. Clicks
        // would not allow these pairs, but loading must take an object's values as they are,
        // without applying the rules for clicks.
        const QList<QPair<int, QVariant>> values{
            { Frame::OutlineEnabled, true }, { Frame::OutlineOnly, true }, { Frame::OutlineBrush, QString("0,ff00ff00") },
            { Frame::OutlineWidth, 7 }, { Frame::DropShadowEnabled, true }, { Frame::DropShadowColor, QColor(Qt::red) },
            { Frame::DropShadowLength, 9 }, { Frame::DropShadowRadius, 3 }, { Frame::DropShadowAngle, 200 },
            { Frame::OuterShadowEnabled, true }, { Frame::OuterShadowColor, QColor(Qt::blue) },
            { Frame::OuterShadowLength, 11 }, { Frame::OuterShadowRadius, 5 },
            { Frame::FillGradient, QVariant::fromValue(gradient) },
        };
        // All values are set before any is read back, so a value that disturbs an earlier one is
        // noticed in the second loop.
        for (const auto &v : values)
            f.frame->setValue(v.first, v.second);
        QCOMPARE(reports.size(), 0);
        QCOMPARE(paramExpanded(f.frame), expanded);
        for (const auto &v : values) {
            if (v.first == Frame::FillGradient) {
                const EditorGradient shown = f.frame->value(v.first).value<EditorGradient>();
                QCOMPARE(shown.type(), int(EditorGradient::Mono));
                QCOMPARE(shown.angle(), 120);
            } else if (v.first != Frame::OutlineBrush) {
                // The outline brush is left out of this exact comparison; for it the test only
                // asks that setting it reports nothing.
                QCOMPARE(f.frame->value(v.first), v.second);
            }
        }
        // Loading a gradient also moves its controls: the radio button of its kind, the angle
        // slider and the enabled state of the group's content.
        QVERIFY(f.control<QRadioButton>("gradientRadio1")->isChecked());
        QCOMPARE(f.control<CoSlider>("gradientAngleSlider")->value(), 120);
        QVERIFY(f.frame->group(Frame::GradientGroup)->content()->isEnabled());

        // Id 14 is reported only.
        QVERIFY(!f.frame->value(Frame::DistortionEnabled).isValid());
        f.frame->setValue(Frame::DistortionEnabled, true);
        // An unknown id is ignored without a report, and the values loaded before it stay as they
        // were.
        f.frame->setValue(99, 3);
        QCOMPARE(reports.size(), 0);
        QCOMPARE(f.frame->value(Frame::OutlineWidth), QVariant(7));
    }

    void shadowGroupsExcludeEachOther()
    {
        ParamFrameFixture f;
        // The glow is switched on by loading, which reports nothing, so the click below meets a
        // group that is already active. Its switch has the OuterShadowEnabled id although the
        // group is called OuterGlowGroup.
        f.frame->setValue(Frame::OuterShadowEnabled, true);
        f.frame->setSelectedGroup(Frame::OutlineGroup);
        QSignalSpy reports(f.frame, &Frame::parameterChanged);
        f.clickBox(Frame::DropShadowGroup);
        // Only the group that was clicked is reported. The glow's box goes off without a report of
        // its own, so whoever receives this one has to know that the two shadows exclude each
        // other.
        QCOMPARE(paramReports(reports), (QList<QPair<int, QVariant>>{ { Frame::DropShadowEnabled, true } }));
        QVERIFY(!f.box(Frame::OuterGlowGroup)->isChecked());
        // Switching a group on also opens it: the outline group at its own index closes and index
        // 3, the drop shadow, is the only one open.
        QCOMPARE(paramExpanded(f.frame), (QList<bool>{ false, false, false, true, false, false }));
        QVERIFY(f.frame->group(Frame::DropShadowGroup)->content()->isEnabled());

        reports.clear();
        f.clickBox(Frame::DropShadowGroup);
        QCOMPARE(paramReports(reports), (QList<QPair<int, QVariant>>{ { Frame::DropShadowEnabled, false } }));
        // Switching the group off closes it, and no other group opens in its place.
        QCOMPARE(paramExpanded(f.frame).count(true), 0);
    }

    void gradientSwitchesOutlineOnlyOff_data()
    {
        QTest::addColumn<bool>("outline");
        QTest::addColumn<bool>("outlineOnlyAfter");
        // The clash exists only while the outline is drawn. With the outline off, outline-only has
        // no effect, so the button keeps its state and nothing is reported for it.
        QTest::newRow("outline on") << true << false;
        QTest::newRow("outline off") << false << true;
    }
    void gradientSwitchesOutlineOnlyOff()
    {
        QFETCH(bool, outline);
        QFETCH(bool, outlineOnlyAfter);
        ParamFrameFixture f;
        f.frame->setValue(Frame::OutlineEnabled, outline);
        f.frame->setValue(Frame::OutlineOnly, true);
        QSignalSpy reports(f.frame, &Frame::parameterChanged);
        f.clickBox(Frame::GradientGroup);
        const auto list = paramReports(reports);
        QCOMPARE(list.size(), outline ? 2 : 1);
        // The gradient comes first and the cleared outline-only flag second. A receiver that
        // applies the reports in order has both once the second arrives.
        QCOMPARE(list.first().first, int(Frame::FillGradient));
        QVERIFY(list.first().second.value<EditorGradient>().enabled());
        if (outline)
            QCOMPARE(list.last(), (QPair<int, QVariant>(Frame::OutlineOnly, false)));
        QCOMPARE(LvTest::child<CoIconButton>(f.frame, "outlineOnlyButton")->isChecked(), outlineOnlyAfter);
    }

    void touchingAKindMakesItCurrent()
    {
        ParamFrameFixture f;
        EditorGradient gradient;
        gradient.setEnabled(true);
        f.frame->setValue(Frame::FillGradient, QVariant::fromValue(gradient));
        f.frame->setSelectedGroup(Frame::GradientGroup);
        QSignalSpy reports(f.frame, &Frame::parameterChanged);
        // The popup is closed again without a colour being chosen, so the change of kind comes
        // from touching the button and not from a new colour.
        QTest::mouseClick(f.control<CoColorButton>("gradientMonoColorButton"), Qt::LeftButton);
        paramClosePopups();
        // The number of reports is left open here, since opening and closing the popup may add
        // some; the first one must already carry the new kind.
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.first().at(0).toInt(), int(Frame::FillGradient));
        QCOMPARE(reports.first().at(1).value<EditorGradient>().type(), int(EditorGradient::Mono));
        QVERIFY(f.control<QRadioButton>("gradientRadio1")->isChecked());

        // A radio button switches the kind too.
        reports.clear();
        QTest::mouseClick(f.control<QRadioButton>("gradientRadio2"), Qt::LeftButton, {}, QPoint(4, 4));
        // A radio click changes two buttons, the old one and the new one, but must give a single
        // report.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.last().at(1).value<EditorGradient>().type(), int(EditorGradient::Poly));
    }

    void duoFavoritesOpenOnTheCurrentColours()
    {
        // From an empty list of favourites, whatever an earlier test stored.
        CoConfig::deleteCategory(QStringLiteral("Favorites"));
        ParamFrameFixture f;
        EditorGradient gradient;
        gradient.setEnabled(true);
        // The kind is Poly although the duo colours are set, so the click on the duo favourites
        // has a kind to switch. The duo colours have to survive while another kind is current.
        gradient.setType(EditorGradient::Poly);
        gradient.setDuoColor0(QColor(10, 20, 30));
        gradient.setDuoColor1(QColor(40, 50, 60, 70));
        f.frame->setValue(Frame::FillGradient, QVariant::fromValue(gradient));
        f.frame->setSelectedGroup(Frame::GradientGroup);
        QSignalSpy reports(f.frame, &Frame::parameterChanged);
        // One click does two things: it makes Duo the current kind, with one report, and opens the
        // popup.
        QTest::mouseClick(f.control<CoIconButton>("gradientDuoFavoritesButton"), Qt::LeftButton);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().at(1).value<EditorGradient>().type(), int(EditorGradient::Duo));
        auto *popup = f.window.findChild<EditorGradientFavoritesPopup *>("gradientFavoritesPopup");
        QVERIFY(popup && popup->isVisible());
        const auto &opening = popup->listWidget()->openingValue();
        // The popup starts from the gradient's two colours, including the alpha of 70, so that
        // adding a favourite right away stores what the user sees.
        QCOMPARE(opening.firstColor, QColor(10, 20, 30));
        QCOMPARE(opening.secondColor, QColor(40, 50, 60, 70));

        // Adding it and applying it later sets both colours and reports them.
        QTest::mouseClick(popup->controlWidget()->button(EditorGradientFavoritesPopupPrivate::ListControlWidget::Add),
                          Qt::LeftButton);
        reports.clear();
        // A default gradient replaces the colours without a report. After that, 10, 20, 30 and 40,
        // 50, 60, 70 can come only from the stored favourite.
        f.frame->setValue(Frame::FillGradient, QVariant::fromValue(EditorGradient()));
        // The list was emptied at the start, so the favourite just added is row 0.
        QTest::mouseClick(popup->listWidget(), Qt::LeftButton, {}, popup->listWidget()->rowRect(0).center());
        // Both colours arrive in one report. Two reports would show the receiver a mix of the old
        // and the new pair in between.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.last().at(1).value<EditorGradient>().duoColor1(), QColor(40, 50, 60, 70));
        QCOMPARE(f.control<CoColorButton>("gradientDuoColor0Button")->color(), QColor(10, 20, 30));
    }

    void slidersReportTheirIds_data()
    {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("id");
        // The gradient has no id for its angle alone, so its slider reports under FillGradient
        // with the whole gradient as the value. The shadow sliders have ids of their own and
        // report plain numbers.
        QTest::newRow("gradient angle") << "gradientAngleSlider" << int(Frame::FillGradient);
        QTest::newRow("shadow angle") << "dropShadowAngleSlider" << int(Frame::DropShadowAngle);
        QTest::newRow("glow thickness") << "outerShadowLengthSlider" << int(Frame::OuterShadowLength);
    }
    void slidersReportTheirIds()
    {
        QFETCH(QString, slider);
        QFETCH(int, id);
        ParamFrameFixture f;
        const int group = id == Frame::FillGradient ? Frame::GradientGroup
            : id == Frame::DropShadowAngle           ? Frame::DropShadowGroup
                                                     : Frame::OuterGlowGroup;
        // The click switches the group on and opens it, so that the slider is enabled and has its
        // final place. The events are processed next because the click position is worked out from
        // the slider's size.
        f.clickBox(group);
        QApplication::processEvents();
        // Created after the group was switched on, so that report is not counted.
        QSignalSpy reports(f.frame, &Frame::parameterChanged);
        auto *s = f.control<CoSlider>(qPrintable(slider));
        // Three quarters along the slider is clearly above the minimum and leaves room for the
        // step up made later with the spin box.
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() * 3 / 4, s->height() / 2));
        QVERIFY(s->value() > s->minimum());
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.last().at(0).toInt(), id);
        const QVariant value = reports.last().at(1);
        QCOMPARE(id == Frame::FillGradient ? value.value<EditorGradient>().angle() : value.toInt(), s->value());

        // The spin box beside it moves the slider and reports alike.
        auto *spin = f.control<QSpinBox>(qPrintable(slider + "Spin"));
        QCOMPARE(spin->value(), s->value());
        QTest::keyClick(spin, Qt::Key_Up);
        // The total of 2 also shows that neither control reports a second time when it follows the
        // other.
        QCOMPARE(reports.size(), 2);
        QCOMPARE(s->value(), spin->value());
    }

    void heightHoldsEveryGroup()
    {
        // One frame has content 400 high and the other has none at all. The first must be taller
        // than 400 and the second shorter, so the content's height is part of the frame's.
        ParamFrameFixture f(true, 400);
        ParamFrameFixture bare(false);
        QVERIFY(!bare.frame->group(Frame::ContentGroup)->isVisible());
        QVERIFY(bare.frame->height() < 400);
        QVERIFY(f.frame->height() > 400);

        // The height is taken before any group is opened by a click and must then hold for each of
        // them: the frame reserves enough room from the start, so the page does not jump when the
        // accordion moves.
        const int height = bare.frame->height();
        for (int group = Frame::OutlineGroup; group <= Frame::GradientGroup; ++group) {
            QTest::mouseClick(bare.frame->group(group)->titleButton(), Qt::LeftButton);
            QApplication::processEvents();
            QCOMPARE(paramExpanded(bare.frame).count(true), 1);
            QCOMPARE(bare.frame->height(), height);
            QWidget *content = bare.frame->group(group)->content();
            // The content may reach its size a little after the click, so the check is repeated
            // until it holds or times out. The group's number is the message, because the loop
            // would not otherwise say which group failed.
            QTRY_VERIFY2(content->height() >= content->minimumSizeHint().height(), qPrintable(QString::number(group)));
        }

        // A group switched off leaves the height at the next update.
        bare.frame->setGroupEnabled(Frame::OutlineGroup, false);
        // Switching a group off hides it but does not recalculate the height. A caller can switch
        // several groups and then call updateHeight once.
        QCOMPARE(bare.frame->height(), height);
        bare.frame->updateHeight();
        QVERIFY(bare.frame->height() < height);
        QVERIFY(!bare.frame->group(Frame::OutlineGroup)->isVisible());
    }

    void distortionNeedsARunner()
    {
        ParamFrameFixture f;
        // Enabling the group is not enough: with no dialog registered it stays hidden. The cleanup
        // after each test makes sure that none is left from another one.
        f.frame->setGroupEnabled(Frame::TransformGroup, true);
        QVERIFY(!f.frame->group(Frame::TransformGroup)->isVisible());
    }

    void distortionRunsTheRegisteredDialog_data()
    {
        // The value returned by the runner decides: 0 gives no commit and 1 gives one.
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("commits");
        QTest::newRow("cancelled") << 0 << 0;
        QTest::newRow("accepted") << 1 << 1;
    }
    void distortionRunsTheRegisteredDialog()
    {
        QFETCH(int, result);
        QFETCH(int, commits);
        EditorObjectItem *seen = nullptr;
        QWidget *parentSeen = nullptr;
        // The runner has to be registered before the frame is built, since the frame is expected
        // to show the group straight away. This one stands in for a dialog: it calls each callback
        // once, in the order a session would, and returns the row's result.
        EditorObjectDialogRegistry::setDistortionDialog(
            [&](EditorObjectItem *item, QWidget *parent, const std::function<void()> &enter,
                const std::function<void()> &leave, const std::function<void(double)> &angle) {
                seen = item;
                parentSeen = parent;
                enter();
                angle(33.5);
                leave();
                return result;
            });
        ParamFrameFixture f;
        QVERIFY(f.frame->group(Frame::TransformGroup)->isVisible());
        // The object lives on the stack and belongs to the test; the frame only points to it, and
        // the setItem call with null further down drops that pointer before the object goes.
        RectObjectItem item;
        item.setDistortionEnabled(true);
        f.frame->setItem(&item);
        // Setting the object loads the switch from its distortion flag.
        QVERIFY(f.box(Frame::TransformGroup)->isChecked());

        QSignalSpy commit(f.frame, &Frame::requestCommitStateChange);
        QSignalSpy enter(f.frame, &Frame::requestEnterFastMode);
        QSignalSpy leave(f.frame, &Frame::requestLeaveFastMode);
        QSignalSpy angle(f.frame, &Frame::requestChangeAngle);
        f.frame->setSelectedGroup(Frame::TransformGroup);
        QTest::mouseClick(f.control<CoIconButton>("distortionButton"), Qt::LeftButton);
        QCOMPARE(seen, &item);
        // The dialog gets the top-level window as its parent, not the frame that holds the button.
        QCOMPARE(parentSeen, &f.window);
        QCOMPARE(commit.size(), commits);
        // Fast mode is entered and left once in both rows, so a cancelled dialog ends it too. Only
        // the commit depends on the result.
        QCOMPARE(enter.size(), 1);
        QCOMPARE(leave.size(), 1);
        QCOMPARE(angle.size(), 1);
        QCOMPARE(angle.first().first().toDouble(), 33.5);

        // The switch applies to the object and is reported; without one only the group moves.
        QSignalSpy reports(f.frame, &Frame::parameterChanged);
        f.clickBox(Frame::TransformGroup);
        // Unlike the style values, which are only reported, this switch changes the object
        // directly and reports the change as well.
        QVERIFY(!item.distortionEnabled());
        QCOMPARE(paramReports(reports), (QList<QPair<int, QVariant>>{ { Frame::DistortionEnabled, false } }));
        f.frame->setItem(nullptr);
        QVERIFY(!f.box(Frame::TransformGroup)->isChecked());
        f.clickBox(Frame::TransformGroup);
        // The count is still 1 from the click with an object, so a click without one adds no
        // report.
        QCOMPARE(reports.size(), 1);
        QTest::mouseClick(f.control<CoIconButton>("distortionButton"), Qt::LeftButton);
        // Without an object the button does not run the dialog, so the runner's enter callback is
        // not called a second time.
        QCOMPARE(enter.size(), 1);
    }
};

LV_TEST_CLASS(TstParamFrame)
#include "tst_paramframe.moc"
