// The gradient button over fixture preset folders: the remembered preset, the popup
// it opens and what comes back from it (live changes, commits, cancel), single-colour
// use, its painting, and saving presets in testing mode.
#include "LvTest.h"
#include "TestModal.h"

#include "CoConfig.h"
#include "CoFileChooser.h"
#include "CoStandardPaths.h"
#include "CoIconButton.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "GradientButton.h"
#include "GradientButton_P.h"
#include "GradientFixture.h"
#include "GradientListWidget.h"
#include "GradientPopup.h"
#include "Gradient_Slider.h"
#include "Gradient_SliderHandle.h"
#include "GrdParser.h"
#include "GrdWriter.h"
#include "SaveUtils.h"
#include "../../../bench/PaintCounter.h"

#include <QDialogButtonBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

using namespace GradientButtonPrivate;
using GradientFixture::gradientOf;
using GradientFixture::stopsOf;

namespace {

// White at full alpha at both ends. It serves as input for gradientOf() and as expected text, so
// it must be spelled exactly as textOf() writes it.
const QString kButtonOpaque = QStringLiteral("0 255,255,255,255; 1 255,255,255,255");

// Two files of 20 presets; preset i runs from blue to (255, 255, i): the first is
// blue to yellow.
void writeButtonPresets(const QString &folder)
{
    // File 0 holds g0 to g19 and file 1 holds g20 to g39, so an index into the combined list
    // equals the number in the name as long as a.grd comes before b.grd.
    for (int file = 0; file < 2; ++file) {
        QList<GradientItem> list;
        for (int i = file * 20; i < file * 20 + 20; ++i) {
            GradientItem item;
            item.name = QStringLiteral("g%1").arg(i);
            // Stop locations in the preset files run from 0 to 100, while a QGradient runs from 0
            // to 1. The blue part of the last stop is the preset's number, which makes every
            // preset distinguishable by its colours alone.
            item.colorStops = stopsOf(QStringLiteral("0 0,0,255,255; 100 255,255,%1,255").arg(i));
            item.opacityStops = stopsOf(QStringLiteral("0 255,255,255,255; 100 255,255,255,255"));
            list.append(item);
        }
        const QString name = file == 0 ? QStringLiteral("/a.grd") : QStringLiteral("/b.grd");
        // QVERIFY leaves only this function when it fails: the test is marked as failed, but its
        // body goes on.
        QVERIFY(GradientEngine::GrdWriter(folder + name).save({{QStringLiteral("save"), QVariant::fromValue(list)}}));
    }
}

QString presetColors(int i)
{
    // Preset i as gradientText() shows it once it has become a QGradient: for 12 that is "0
    // 0,0,255,255; 1 255,255,12,255".
    return QStringLiteral("0 0,0,255,255; 1 255,255,%1,255").arg(i);
}

QString uniqueButtonKey()
{
    // A fresh key per call keeps an index stored by another row or an earlier run from being taken
    // for the remembered preset.
    return QStringLiteral("gradienttest/") + QUuid::createUuid().toString(QUuid::Id128);
}

QAbstractButton *buttonOfRole(Popup *popup, QDialogButtonBox::ButtonRole role)
{
    // Looks the button up by role, so the test depends neither on its label nor on its position.
    // Gives null when no button has the role.
    for (QAbstractButton *b : popup->buttonBox->buttons()) {
        if (popup->buttonBox->buttonRole(b) == role)
            return b;
    }
    return nullptr;
}

} // namespace

// A shown window holding one button (outside the anonymous namespace: lambdas capture it).
struct GradientButtonFixture
{
    explicit GradientButtonFixture(const QString &key = QString())
    {
        // The files are written before the button gets the folder, so the 40 presets are there
        // whenever it reads them.
        writeButtonPresets(dir.path());
        button = new GradientButton(dir.path(), key, &window);
        button->setGeometry(10, 10, 100, 24);
        window.resize(300, 100);
        window.show();
    }
    ~GradientButtonFixture()
    {
        // The popups are descendants of the window. Deleting them here, before the members are
        // destroyed, means they go while the button and the preset folder still exist; each also
        // leaves its parent's child list, so the window does not delete it again.
        for (Popup *popup : window.findChildren<Popup *>())
            delete popup;
    }
    // Clicks the button and returns the popup it opened.
    Popup *open()
    {
        // Popups opened earlier can still be children of the window, so the new one is found by
        // comparing with the list from before the click. If the click opens nothing, the result is
        // null.
        const QList<Popup *> before = window.findChildren<Popup *>();
        QTest::mouseClick(button, Qt::LeftButton);
        for (Popup *popup : window.findChildren<Popup *>()) {
            if (!before.contains(popup))
                return popup;
        }
        return nullptr;
    }
    // Members are destroyed in reverse order: the window goes first and takes the button, its
    // child, with it, and only then is the folder removed.
    QTemporaryDir dir;
    QWidget window;
    GradientButton *button;
};

// A slot whose name ends in _data supplies the rows for the slot it is named after. The tests
// build their own buttons and folders; what they share is process-wide, such as the testing flag
// and the configuration, hence cleanup() and the unique keys.
class TstGradientButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The texts the user is told, a failed save's among them.
        QVERIFY(LvTest::loadTexts());
    }

    // Runs after each test function and each data row, also when a check ended it early, so
    // testing mode does not carry over into the next one.
    void cleanup() { CoSettings::setTesting(false); }

    void rememberedPreset_data()
    {
        // In both stored columns -1 means that the key does not exist: such a row writes nothing,
        // and reading falls back to -1.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("storedAfter");
        QTest::newRow("nothing stored: the first preset of the first file") << -1 << 0 << -1;
        QTest::newRow("5 takes the sixth") << 5 << 5 << 5;
        // With 40 presets the valid indexes are 0 to 39. An index beyond them is also corrected in
        // the configuration, unlike the first row, where taking the default must leave the key
        // unwritten.
        QTest::newRow("500 of 40 takes the first and stores 0") << 500 << 0 << 0;
    }
    void rememberedPreset()
    {
        QFETCH(int, stored);
        QFETCH(int, preset);
        QFETCH(int, storedAfter);
        const QString key = uniqueButtonKey();
        // The index has to be in the configuration before setGradientDefault() looks for it.
        if (stored >= 0)
            QVERIFY(CoConfig::setValue(key, stored));
        GradientButtonFixture f(key);
        // Connected before setGradientDefault(), so a signal sent by that call would be counted.
        // Taking over the remembered preset must not look like a change by the user.
        QSignalSpy changes(f.button, &GradientButton::valueChanged);
        f.button->setGradientDefault();
        QCOMPARE(f.button->store->items.size(), 40);
        QCOMPARE(GradientFixture::gradientText(f.button->gradientColor()), presetColors(preset));
        QCOMPARE(f.button->gradientIndex, preset);
        QCOMPARE(CoConfig::intValue(key, -1), storedAfter);
        QVERIFY(changes.isEmpty());
    }

    void emptyFolderKeepsThePair()
    {
        QTemporaryDir dir;
        GradientButton button(dir.path(), QString());
        button.setGradientDefault();
        // Without presets the button keeps its initial pair, white to red at full opacity. The
        // combined gradient has the same text as the colours because the opacity takes nothing
        // away.
        QCOMPARE(GradientFixture::gradientText(button.gradientColor()), QStringLiteral("0 255,255,255,255; 1 255,0,0,255"));
        QCOMPARE(GradientFixture::gradientText(button.gradientOpacity()), kButtonOpaque);
        QCOMPARE(GradientFixture::gradientText(button.gradient()), QStringLiteral("0 255,255,255,255; 1 255,0,0,255"));
    }

    void popupHighlightsAnEqualPreset()
    {
        const QString key = uniqueButtonKey();
        GradientButtonFixture f(key);
        f.button->setGradientDefault();
        // A deliberately different index: the popup can only arrive at 12 by comparing the stops
        // set on the next line with its presets, not by trusting the number.
        f.button->gradientIndex = 3;
        f.button->setGradient(gradientOf(presetColors(12)), gradientOf(kButtonOpaque));
        Popup *popup = f.open();
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->getLastGradientIndex(), 12);
        QCOMPARE(f.button->gradientIndex, 12);

        // Choosing a preset commits it and remembers its index.
        const QPoint c = popup->listWidget->items.at(7).rect.center();
        // arg() replaces every occurrence of the lowest marker, so x fills both %1 and y both %2:
        // a centre at 30,40 gives "p30,40 r30,40", a press and release on the same spot.
        GradientFixture::drive(popup->listWidget, QStringLiteral("p%1,%2 r%1,%2").arg(c.x()).arg(c.y()));
        QCOMPARE(GradientFixture::gradientText(f.button->gradientColor()), presetColors(7));
        QCOMPARE(CoConfig::intValue(key, -1), 7);
    }

    void liveDragWithoutTracking()
    {
        GradientButtonFixture f;
        f.button->setGradientDefault();
        Popup *popup = f.open();
        QVERIFY(popup);
        PaintCounter paints;
        // Counts the paint events that reach the button itself, to show that it follows the drag
        // while the popup is open.
        f.button->installEventFilter(&paints);
        QSignalSpy changes(f.button, &GradientButton::valueChanged);
        QWidget *strip = popup->slider->colorHandles;
        // Location 100 lies at x = 100 / 100 * 414 + 8 = 422, so this press takes hold of the last
        // stop.
        GradientFixture::drive(strip, QStringLiteral("p422,15"));
        for (int x : {400, 350, 300}) {
            // Reset at each step, so every single move has to cause a repaint; one at the start of
            // the drag would not be enough.
            paints.count = 0;
            GradientFixture::drive(strip, QStringLiteral("m%1,15").arg(x));
            // A repaint requested with update() is only posted, and the paint event arrives when
            // events are processed.
            QCoreApplication::processEvents();
            QVERIFY(paints.count > 0);
        }
        QCOMPARE(changes.size(), 0);
        // The button already returns the dragged colours although no valueChanged was sent. The
        // last move to x = 300 is (300 - 8) / 414, about 70.5 %, and comes back as 0.7.
        QCOMPARE(GradientFixture::gradientText(f.button->gradientColor()), QStringLiteral("0 0,0,255,255; 0.7 255,255,0,255"));
        // Releasing the mouse is what commits the drag, with one signal for all three moves.
        GradientFixture::drive(strip, QStringLiteral("r300,15"));
        QCOMPARE(changes.size(), 1);
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<QString>("after");
        // Both rows make the same edits, last stop to 70 and then to 50. They differ in what
        // cancel leaves behind: the first preset as it was when the popup opened, or the stop at
        // 0.5.
        QTest::newRow("without tracking the pair from before") << false << presetColors(0);
        QTest::newRow("with tracking the last commit") << true
                                                      << QStringLiteral("0 0,0,255,255; 0.5 255,255,0,255");
    }
    void cancel()
    {
        QFETCH(bool, tracking);
        QFETCH(QString, after);
        GradientButtonFixture f;
        f.button->setGradientDefault();
        f.button->setTracking(tracking);
        Popup *popup = f.open();
        QVERIFY(popup);
        QSignalSpy changes(f.button, &GradientButton::valueChanged);
        // A press and release on the last stop selects it, so that the location box below edits
        // this stop.
        GradientFixture::drive(popup->slider->colorHandles, QStringLiteral("p422,15 r422,15"));
        popup->colorLocationBox->setValue(70);
        popup->colorLocationBox->setValue(50);
        QCOMPARE(GradientFixture::gradientText(f.button->gradientColor()), QStringLiteral("0 0,0,255,255; 0.5 255,255,0,255"));
        const int committed = changes.size();
        // Only a lower bound, one signal for each of the two values, so a further signal from the
        // click on the stop would not matter.
        QVERIFY(committed >= 2);
        buttonOfRole(popup, QDialogButtonBox::RejectRole)->click();
        QVERIFY(!popup->isVisible());
        // Cancelling must announce itself exactly once more, because the gradient may have changed
        // back. The signal may come from the event loop, hence the wait.
        QVERIFY(LvTest::waitFor([&] { return changes.size() == committed + 1; }));
        QCOMPARE(GradientFixture::gradientText(f.button->gradientColor()), after);
    }

    void monoColour()
    {
        // Braces are needed: with parentheses, two QString() arguments would make this the
        // declaration of a function.
        GradientButton button{QString(), QString()};
        button.setMonoColor(Qt::red);
        button.setGradient(gradientOf(QStringLiteral("0 0,0,0,255; 1 255,255,255,255")), gradientOf(kButtonOpaque));
        // Black and white come through the red tint unchanged, so this pair looks as if no single
        // colour were set.
        QCOMPARE(GradientFixture::gradientText(button.gradientColor()), QStringLiteral("0 0,0,0,255; 1 255,255,255,255"));
        button.setGradient(gradientOf(QStringLiteral("0 128,128,128,255; 1 0,0,0,255")), gradientOf(kButtonOpaque));
        // A middle grey does take the tint: 128,128,128 turns into 255,74,74, while the black end
        // stays black.
        QCOMPARE(GradientFixture::gradientText(button.gradientColor()), QStringLiteral("0 255,74,74,255; 1 0,0,0,255"));
        QCOMPARE(GradientFixture::gradientText(button.gradient()), QStringLiteral("0 255,74,74,255; 1 0,0,0,255"));
    }

    void concatWithColour()
    {
        // The inner stops lie at different positions, 0.4 for the colours and 0.7 for the opacity,
        // so combining them cannot simply pair stop with stop.
        const QGradient color = gradientOf(QStringLiteral("0 10,200,30,255; 0.4 128,128,128,255; 1 0,0,255,255"));
        const QGradient opacity = gradientOf(QStringLiteral("0 255,255,255,0; 0.7 255,255,255,200"));
        const QColor c(30, 90, 200);
        // Passing a colour must equal tinting the colour stops first and then combining them with
        // the opacity.
        QCOMPARE(GradientButton::concatGradient(color, opacity, c).stops(),
                 GradientButton::concatGradient(GradientEngine::changeGradientColor(color, c), opacity).stops());
        // Makes sure that the tint changes this gradient at all; otherwise the comparison above
        // would say nothing about the colour.
        QVERIFY(GradientButton::concatGradient(color, opacity, c).stops()
                != GradientButton::concatGradient(color, opacity).stops());
    }

    // The strip of red to blue, opaque unless said: its two ends as painted.
    void painting_data()
    {
        // The state selects one setting of the button, and an empty one changes nothing. The left
        // and right columns hold the names that kind() gives to the two sampled pixels.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("opacity");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("plain") << "" << kButtonOpaque << "red" << "blue";
        QTest::newRow("reversed: the start at the right end") << "reverse" << kButtonOpaque << "blue" << "red";
        // The opacity reaches zero at 0.9, so the right sample at x = 96 of 100 lies in the fully
        // transparent part.
        QTest::newRow("fading to transparent shows the pattern")
            << "" << "0 255,255,255,255; 0.9 255,255,255,0" << "red" << "pattern";
        QTest::newRow("without opacity the colours stay opaque")
            << "noOpacity" << "0 255,255,255,255; 0.9 255,255,255,0" << "red" << "blue";
        QTest::newRow("disabled: only the frame") << "disabled" << kButtonOpaque << "background" << "background";
    }
    void painting()
    {
        QFETCH(QString, state);
        QFETCH(QString, opacity);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QWidget window;
        GradientButton button{QString(), QString(), &window};
        // At the window's origin, so pixel positions in the grabbed window are also positions in
        // the button.
        button.setGeometry(0, 0, 100, 24);
        button.setGradient(gradientOf(QStringLiteral("0 255,0,0,255; 1 0,0,255,255")), gradientOf(opacity));
        button.setReverse(state == QLatin1String("reverse"));
        button.showOpacity = state != QLatin1String("noOpacity");
        button.setEnabled(state != QLatin1String("disabled"));
        window.resize(120, 40);
        // A background unlike the transparency pattern.
        const QColor background(20, 110, 40);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, background);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        const QImage image = window.grab().toImage();
        // Names a pixel, with some tolerance because the samples lie slightly inside the ends: 3 %
        // along, red is about 247 and blue about 8, within the limits of 240 and 15. A colour that
        // fits nothing is returned as its numbers, which then appear in the failure message.
        const auto kind = [&](const QColor &c) {
            if (c == background)
                return QStringLiteral("background");
            if (c.red() > 240 && c.green() < 15 && c.blue() < 15)
                return QStringLiteral("red");
            if (c.blue() > 240 && c.red() < 15 && c.green() < 15)
                return QStringLiteral("blue");
            // The pattern has two greys, and the sample may fall on either.
            if (c == QColor(239, 239, 239) || c == QColor(220, 220, 220))
                return QStringLiteral("pattern");
            return GradientFixture::rgbaText(c);
        };
        QCOMPARE(kind(image.pixelColor(3, 12)), left);
        QCOMPARE(kind(image.pixelColor(96, 12)), right);
        if (state == QLatin1String("disabled")) {
            // The frame: grey 128 at 30 % over the background.
            const QColor frame = image.pixelColor(0, 12);
            // For the background 20,110,40 this gives 52, 115 and 66: for red, 0.3 * 128 + 0.7 *
            // 20 = 52.4.
            const int expected[3] = {qRound(0.3 * 128 + 0.7 * 20), qRound(0.3 * 128 + 0.7 * 110),
                                     qRound(0.3 * 128 + 0.7 * 40)};
            const int actual[3] = {frame.red(), frame.green(), frame.blue()};
            // A difference of 2 per channel is allowed for rounding in the blending.
            for (int i = 0; i < 3; ++i)
                QVERIFY2(qAbs(actual[i] - expected[i]) <= 2, qPrintable(GradientFixture::rgbaText(frame)));
            QCOMPARE(kind(image.pixelColor(50, 12)), QStringLiteral("background"));
        }
    }

    // Testing mode: "save" writes the popup's list plus the current gradient named
    // "user" to the chosen file; a file that cannot be written says so and keeps the
    // earlier one. Each save, and each load, opens a new popup.
    void saveAndLoadInTestingMode()
    {
        CoSettings::setTesting(true);
        GradientButtonFixture f;
        f.button->setGradientDefault();
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("mine.grd"));
        QList<CoFileChooser::Request> asked;
        QString answer = target;
        // Both handlers return the current value of answer, held by reference, so changing that
        // variable later decides what the next dialog gives. This one records the load requests,
        // the one below the save requests.
        CoFileChooser::setHandlerForTesting([&](CoFileChooser::Request &request) {
            asked << request;
            return answer;
        });
        QList<SaveUtils::SaveDialogRequest> saveAsked;
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &request) {
            saveAsked << request;
            return answer;
        });
        // Runs the event loop until a visible popup other than the old one exists. If the old one
        // has already been deleted its pointer is null and any visible popup counts; after a
        // timeout the result is null, which the caller checks.
        const auto nextPopup = [&](const QPointer<Popup> &old) {
            Popup *next = nullptr;
            LvTest::waitFor([&] {
                for (Popup *p : f.window.findChildren<Popup *>()) {
                    if (p->isVisible() && p != old.data())
                        next = p;
                }
                return next != nullptr;
            });
            return QPointer<Popup>(next);
        };
        const auto click = [](Popup *popup, const char *name) {
            popup->findChild<CoIconButton *>(QLatin1String(name))->click();
        };

        QPointer<Popup> popup = f.open();
        QVERIFY(popup);
        // Read before saving, because this popup is replaced by a new one afterwards.
        const QString userStops = GradientFixture::textOf(popup->slider->colorHandles->handles);
        click(popup, "save");
        popup->close();
        popup = nextPopup(popup);
        QVERIFY(popup);
        QCOMPARE(saveAsked.size(), 1);
        // Nothing has been chosen yet, so the dialog starts in the home folder. The second save
        // and the loads start in the folder of the file chosen before.
        QCOMPARE(saveAsked.at(0).path, CoStandardPaths::home());
        QCOMPARE(saveAsked.at(0).filter, QStringLiteral("Gradient (*.grd)"));
        QCOMPARE(saveAsked.at(0).selectedFilter, QStringLiteral("Gradient (*.grd)"));
        QCOMPARE(saveAsked.at(0).defaultSuffix, QStringLiteral("grd"));
        GradientEngine::GrdParser parser(target);
        QVERIFY(parser.headerParse());
        // The 40 presets plus the current gradient, appended last: index 40 is "user" and index 39
        // still the last preset.
        QCOMPARE(parser.numGradient(), 41);
        QString name;
        vSliderHandle colors, opacities;
        QVERIFY(parser.getStops(40, name, colors, opacities));
        QCOMPARE(name, QStringLiteral("user"));
        QCOMPARE(GradientFixture::textOf(colors), userStops);
        QVERIFY(parser.getStops(39, name, colors, opacities));
        QCOMPARE(name, QStringLiteral("g39"));

        // The second save goes over the file: the program asks first.
        QStringList replaced;
        // Agrees to the replacement, so the save gets as far as writing and fails there, not at
        // the question.
        SaveUtils::setReplaceQuestionForTesting([&replaced](QWidget *, const QString &, const QString &path) {
            replaced << path;
            return true;
        });
        const QByteArray earlier = LvTest::readFile(target);
        {
            // Limits file size to 200 bytes, too little for 41 gradients. The block ends the limit
            // before the test continues.
            LvTest::FileSizeLimit limit(200);
            QVERIFY(limit.isSet());
            click(popup, "save");
            popup->close();
            // Which file, and why.
            const QString failed = QObject::tr("error/notsaved").arg(QFileInfo(target).fileName(), QObject::tr("error/nospace"));
            // The save runs from the event loop, so the message may not exist yet: toast() is
            // tested for null before its text is compared.
            QVERIFY(LvTest::waitFor([&] { return ::toast() && ::toast()->currentText() == failed; }));
        }
        // A failed write leaves the earlier file as it was, byte for byte.
        QCOMPARE(LvTest::readFile(target), earlier);
        QCOMPARE(replaced, QStringList{target});
        SaveUtils::setReplaceQuestionForTesting(nullptr);
        ::toast()->hide();
        QCOMPARE(saveAsked.at(1).path, out.path());
        popup = nextPopup(popup);
        QVERIFY(popup);

        // Loading lists the chosen file's gradients; a cancelled dialog the same list as before.
        click(popup, "load");
        popup->close();
        popup = nextPopup(popup);
        QVERIFY(popup);
        QCOMPARE(popup->listWidget->items.size(), 41);
        QCOMPARE(popup->listWidget->items.last().name, QStringLiteral("user"));
        QCOMPARE(f.button->listSource, target);
        // An empty answer stands for a cancelled dialog.
        answer.clear();
        click(popup, "load");
        popup->close();
        popup = nextPopup(popup);
        QVERIFY(popup);
        QCOMPARE(popup->listWidget->items.size(), 41);
        QCOMPARE(asked.last().folder, out.path());
        QVERIFY(!asked.last().save);
        // Exactly the two loads; the saves went to the other handler.
        QCOMPARE(asked.size(), 2);
        CoFileChooser::setHandlerForTesting(nullptr);
        SaveUtils::setSaveDialogForTesting(nullptr);
    }

    // Testing mode, the save dialog as the user meets it: a name typed without an
    // extension is saved with ".grd"; the same name again replaces that file only
    // when the user agrees to the question about it.
    void saveAddsTheExtension()
    {
        CoSettings::setTesting(true);
        GradientButtonFixture f;
        f.button->setGradientDefault();
        QTemporaryDir out;
        const QString typed = out.filePath(QStringLiteral("mine"));
        const QString saved = typed + QStringLiteral(".grd");
        // One complete save through a newly opened popup. The text of a replace question, if one
        // appears, ends up in the given string.
        const auto save = [&](bool replace, QString *question) {
            QPointer<Popup> popup = f.open();
            QVERIFY(popup);
            // Prepared before the click, since the dialog only appears once the event loop runs.
            answerSaveDialog(typed, replace, question);
            QTest::mouseClick(popup->findChild<CoIconButton *>(QStringLiteral("save")), Qt::LeftButton);
            // The dialog comes from the event loop, after the popup's own handling.
            QVERIFY(LvTest::waitFor([&] { return !popup || !popup->isVisible(); }));
            QTest::qWait(50);
            // Closes the popups that came up after the save, so the next call starts from a closed
            // button.
            for (Popup *p : f.window.findChildren<Popup *>())
                p->close();
        };

        QString question;
        save(true, &question);
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(saved); }));
        // No file of that name existed, so no question may come, even though the answer to it was
        // prepared.
        QVERIFY(question.isEmpty());
        QVERIFY(!QFileInfo::exists(typed));
        GradientEngine::GrdParser parser(saved);
        QVERIFY(parser.headerParse());
        QCOMPARE(parser.numGradient(), 41);

        // A file of the user's own under that name.
        QFile mark(saved);
        // Four bytes that are no gradient file: any write by the button is then easy to recognise.
        QVERIFY(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mark.write("mine");
        mark.close();
        save(false, &question);
        QVERIFY(LvTest::waitFor([&] { return !question.isEmpty(); }));
        QVERIFY2(question.contains(QStringLiteral("mine.grd")), qPrintable(question));
        QCOMPARE(LvTest::readFile(saved), QByteArray("mine"));

        // Emptied so that the check below sees the text of the new question, not the one just
        // declined.
        question.clear();
        save(true, &question);
        // Saving finishes some time after the dialog, so the test waits for the content to change
        // before parsing it.
        QVERIFY(LvTest::waitFor([&] { return LvTest::readFile(saved) != QByteArray("mine"); }));
        QVERIFY(question.contains(QStringLiteral("mine.grd")));
        GradientEngine::GrdParser again(saved);
        QVERIFY(again.headerParse());
        QCOMPARE(again.numGradient(), 41);
        // The folder holds this one file: neither a "mine" without extension nor a leftover from
        // writing.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("mine.grd")});
    }
};

LV_TEST_CLASS(TstGradientButton)
#include "tst_gradientbutton.moc"
