// The viewer's options panel: silent setters, the fallbacks of the effect and the
// speed, the groups of each mode, and what a click reports.
#include "LvTest.h"

#include "BackgroundStyleWidget.h"
#include "CoResource.h"
#include "ViewerActionsDoubles.h"
#include "ViewerOption.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>

// Keeps no members: each test builds its own panel, so no choice made in one can reach another.
class TstViewerOption : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishQuietly();
        // Loaded before any panel is built or background list is read. If it fails, Qt Test does
        // not run the other tests of the class.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
    }

    void settersEmitNothing()
    {
        ViewerOption option;
        // The spies exist before the first setter, so even one early signal is counted. They are
        // held by shared pointer because a QSignalSpy is a QObject and cannot be copied into a
        // list.
        QList<std::shared_ptr<QSignalSpy>> spies{
            std::make_shared<QSignalSpy>(&option, &ViewerOption::iconStyleChanged),
            std::make_shared<QSignalSpy>(&option, &ViewerOption::backgroundStyleChanged),
            std::make_shared<QSignalSpy>(&option, &ViewerOption::effectChanged),
            std::make_shared<QSignalSpy>(&option, &ViewerOption::speedChanged),
            std::make_shared<QSignalSpy>(&option, &ViewerOption::fullScreenShowInfoChanged),
            std::make_shared<QSignalSpy>(&option, &ViewerOption::fullScreenBackgroundStyleChanged),
            std::make_shared<QSignalSpy>(&option, &ViewerOption::loupeViewBackgroundStyleChanged)};
        StyleResource::IconStyle style;
        style.frame = style.rotate = style.fill = style.filename = style.gpsbadge = true;
        style.spacing = style.numbering = false;
        const QList<StyleResource::BackgroundStyle> backgrounds = StyleResource::BackgroundStyle::list();
        // Index 2 is read below, so at least three styles are needed.
        QVERIFY(backgrounds.size() > 2);
        option.setIconStyle(style);
        option.setBackgroundStyle(backgrounds.at(1));
        option.setEffect("fade");
        option.setSpeed("normal");
        option.setFullScreenShowInfo(true);
        // Given another style than the grid and the loupe, so a value shared between the
        // full-screen background and the others would show up in the comparisons.
        option.setFullScreenBackgroundStyle(backgrounds.at(2));
        option.setLoupeViewBackgroundStyle(backgrounds.at(1));
        option.setMode(ViewerOption::FullScreen);
        for (const auto &spy : spies)
            QCOMPARE(spy->size(), 0);
        QCOMPARE(option.iconStyle(), style);
        QCOMPARE(option.backgroundStyle().id, backgrounds.at(1).id);
        QCOMPARE(option.fullScreenBackgroundStyle().id, backgrounds.at(2).id);
        QCOMPARE(option.loupeViewBackgroundStyle().id, backgrounds.at(1).id);
        QCOMPARE(option.effect(), QString("fade"));
        QCOMPARE(option.speed(), QString("normal"));
        QVERIFY(option.fullScreenShowInfo());
    }

    void effectAndSpeedFallBack_data()
    {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QString>("effectShown");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("speedShown");
        QTest::newRow("known") << "slide" << "slide" << "slow" << "slow";
        QTest::newRow("empty") << "" << "none" << "" << "fast";
        QTest::newRow("unknown") << "wipe" << "none" << "warp" << "fast";
        // Names are matched with their case: "fade" and "normal" are accepted elsewhere in this
        // test class, but "Fade" falls back to "none" and "Normal" to "fast".
        QTest::newRow("case") << "Fade" << "none" << "Normal" << "fast";
    }
    void effectAndSpeedFallBack()
    {
        QFETCH(QString, effect);
        QFETCH(QString, effectShown);
        QFETCH(QString, speed);
        QFETCH(QString, speedShown);
        ViewerOption option;
        // Starting from values other than the fallbacks tells a real fallback from a setter that
        // ignores what it does not know: after "wipe" the effect must read "none", not still
        // "fade".
        option.setEffect("fade");
        option.setSpeed("slow");
        option.setEffect(effect);
        option.setSpeed(speed);
        QCOMPARE(option.effect(), effectShown);
        QCOMPARE(option.speed(), speedShown);
        // The checked button is compared too, so the panel cannot report one effect and display
        // another.
        QCOMPARE(option.effectGroup()->checkedButton()->property("_effect").toString(), effectShown);
    }

    void modesChooseTheGroups_data()
    {
        QTest::addColumn<int>("mode");
        // Visible and enabled state of the six groups: thumbnails, effect,
        // slideshow, background, full screen, loupe ("-" hidden, "off" disabled).
        QTest::addColumn<QString>("groups");
        QTest::newRow("grid") << 0 << "on on on on - -";
        QTest::newRow("list") << 1 << "on on on off - -";
        QTest::newRow("loupe") << 2 << "on on on - - on";
        QTest::newRow("full screen") << 3 << "on on on - on -";
    }
    void modesChooseTheGroups()
    {
        QFETCH(int, mode);
        QFETCH(QString, groups);
        ViewerOption option;
        option.setMode(ViewerOption::Mode(mode));
        QStringList got;
        // isVisibleTo() asks whether a group would be visible if the panel were shown; isVisible()
        // would be false for all of them, as the panel never is. Hidden is tested first, so a
        // hidden group gives "-" whether enabled or not.
        for (QGroupBox *group : option.groups())
            got << (!group->isVisibleTo(&option) ? "-" : group->isEnabled() ? "on" : "off");
        QCOMPARE(got.join(' '), groups);
        // A value outside the modes leaves the groups as they are, the grid's
        // background disabled.
        option.setMode(ViewerOption::Mode(7));
        // Index 4 is the full screen group and index 3 the background. Coming from the grid, the
        // background goes from "on" to disabled; coming from mode 3, the full screen group must
        // stay visible.
        QCOMPARE(option.groups().at(4)->isVisibleTo(&option), mode == 3);
        QVERIFY(!option.groups().at(3)->isEnabled());
    }

    void clicksReportTheWholeValue()
    {
        ViewerOption option;
        StyleResource::IconStyle style;
        style.frame = true;
        style.numbering = false;
        option.setIconStyle(style);
        // Effect and speed start at values other than those of the last buttons, so the clicks
        // further down really change the choice.
        option.setEffect("none");
        option.setSpeed("fast");
        option.show();
        QSignalSpy icon(&option, &ViewerOption::iconStyleChanged);
        QCheckBox *rotate = nullptr;
        // Found by its English text, which therefore depends on the language set in
        // initTestCase().
        for (QCheckBox *box : option.findChildren<QCheckBox *>())
            if (box->text() == "Tilt Thumbnails")
                rotate = box;
        QVERIFY(rotate);
        rotate->click();
        QCOMPARE(icon.size(), 1);
        style.rotate = true;
        // The signal carries the complete style, with rotate changed and the rest as it was set,
        // not just the box that was clicked.
        QCOMPARE(icon.first().first().value<StyleResource::IconStyle>(), style);

        QSignalSpy effect(&option, &ViewerOption::effectChanged);
        QSignalSpy speed(&option, &ViewerOption::speedChanged);
        option.effectGroup()->buttons().last()->click();
        option.speedGroup()->buttons().last()->click();
        // A click in an exclusive group unchecks one button and checks another, yet only one
        // signal may come out.
        QCOMPARE(effect.size(), 1);
        QCOMPARE(effect.first().first().toString(), QString("fade"));
        QCOMPARE(speed.size(), 1);
        QCOMPARE(speed.first().first().toString(), QString("slow"));

        QSignalSpy info(&option, &ViewerOption::fullScreenShowInfoChanged);
        option.fullScreenInfoCheckBox()->click();
        QCOMPARE(info.size(), 1);
        // The box's starting state is not set here, so the reported value is compared with the
        // state after the click instead of a fixed one.
        QCOMPARE(info.first().first().toBool(), option.fullScreenInfoCheckBox()->isChecked());
    }
};

LV_TEST_CLASS(TstViewerOption)
#include "tst_vieweroption.moc"
