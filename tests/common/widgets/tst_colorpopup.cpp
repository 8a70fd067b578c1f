/*
 * Follows a colour from the popup back to its button: which endings commit it, which take it back,
 * and what the button reports on the way with tracking on and off. Each test gets a fresh window
 * and button from init, opens the popup through open(), and then drives its pages, buttons or
 * handlers directly. The remembered tab in CoConfig and the system clipboard outlive a popup, so
 * tests that depend on them set them first. Closed popups are deleted later through the event
 * queue, which is why they are held in a QPointer and awaited with deleted().
 */
#include "LvTest.h"

#include "CoColorButton.h"
#include "CoColorButtonPages.h"
#include "CoConfig.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "CoSlider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>

using namespace CoColorButtonPrivate;

using ColorPopup = CoColorButtonPrivate::Popup;

namespace {

// Looks a button up by its role, so the test does not depend on translated captions. Gives null if
// no button has the role; the box named "bottom" itself must exist.
QAbstractButton *roleButton(ColorPopup *popup, QDialogButtonBox::ButtonRole role)
{
    auto *box = popup->findChild<QDialogButtonBox *>(QStringLiteral("bottom"));
    for (QAbstractButton *b : box->buttons())
        if (box->buttonRole(b) == role)
            return b;
    return nullptr;
}

// Popups delete themselves on close; deferred deletes run only when asked for here.
bool deleted(const QPointer<ColorPopup> &popup)
{
    // The QPointer turns null by itself when the popup is destroyed, so flushing the deferred
    // deletes and polling it is enough.
    return LvTest::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return popup.isNull();
    });
}

} // namespace

class TstColorPopup : public QObject
{
    Q_OBJECT

    QWidget *mWindow = nullptr;
    CoColorButton *mButton = nullptr;

    // Calls the button's click handler directly and returns the popup, or null if there is none or
    // it is never exposed. The first popup found below the window is taken, so an earlier one must
    // be gone before this is called again.
    ColorPopup *open()
    {
        mButton->onButtonClicked();
        auto *popup = mWindow->findChild<ColorPopup *>();
        // A popup that never shows is no popup to drive.
        if (popup && !QTest::qWaitForWindowExposed(popup))
            return nullptr;
        return popup;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        // The language files are looked up inside the bundle, so the bundle is loaded first.
        // English is fixed because the opacity labels are compared as text.
        CoLanguage::setResourcePath(CoResource::path(":/res"));
        CoLanguage::load("en");
    }

    void init()
    {
        // The popup remembers its last page in this setting. Without the reset, a test that ends
        // on another page would change where the next one starts.
        CoConfig::setValue("System/ColorButtonTab", QString("preset1"));
        mWindow = new QWidget;
        mWindow->resize(400, 300);
        mButton = new CoColorButton(mWindow);
        mButton->move(20, 20);
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    }

    void cleanup()
    {
        // The button and a popup still open are below the window and go with it.
        delete mWindow;
        mWindow = nullptr;
    }

    void commitAndRevert_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("emitted"); // the button's colorChanged, as #aarrggbb
        QTest::addColumn<QString>("final");
        // a is the colour set beforehand, b the one dragged to, p the first swatch of the first
        // palette, and c the one the screen picker delivers.
        const QString a = "#ffff0000", b = "#ff00ff00", p = "#ffffe6e6", c = "#ff123456";
        // Without tracking, the button reports at most once, at the end, and an ending that
        // commits nothing leaves a.
        QTest::newRow("off, OK") << false << "ok" << QStringList{b} << b;
        QTest::newRow("off, Cancel") << false << "cancel" << QStringList{} << a;
        QTest::newRow("off, Escape") << false << "escape" << QStringList{} << a;
        QTest::newRow("off, outside") << false << "outside" << QStringList{} << a;
        QTest::newRow("off, preset") << false << "preset" << QStringList{p} << p;
        QTest::newRow("off, pick") << false << "pick" << QStringList{c} << c;
        QTest::newRow("on, OK") << true << "ok" << QStringList{b} << b;
        // With tracking, b went out during the drag, so Cancel and Escape have to report a again
        // to undo it. OK adds no second report of b.
        QTest::newRow("on, Cancel") << true << "cancel" << QStringList{b, a} << a;
        QTest::newRow("on, Escape") << true << "escape" << QStringList{b, a} << a;
        // A click outside does not revert: tracking had already delivered b and it stays, whereas
        // the same ending without tracking leaves a.
        QTest::newRow("on, outside") << true << "outside" << QStringList{b} << b;
        QTest::newRow("on, preset") << true << "preset" << QStringList{b, p} << p;
        QTest::newRow("on, pick") << true << "pick" << QStringList{b, c} << c;
    }

    void commitAndRevert()
    {
        QFETCH(bool, tracking);
        QFETCH(QString, ending);
        QFETCH(QStringList, emitted);
        QFETCH(QString, final);
        mButton->setTracking(tracking);
        mButton->setColor(Qt::red);
        // The spy is set up after setColor, so it holds nothing but what the popup causes.
        QSignalSpy spy(mButton, &CoColorButton::colorChanged);
        QPointer<ColorPopup> popup = open();
        QVERIFY(popup);
        QCOMPARE(popup->currentTab(), 0);
        // The user drags through a colour in the spectrum field.
        auto *spectrum = static_cast<SelectionWidget *>(popup->page(2));
        Q_EMIT spectrum->field()->colorChanged(QColor(0, 255, 0));
        QCOMPARE(popup->preview()->color(), QColor(0, 255, 0));
        if (ending == "ok")
            roleButton(popup, QDialogButtonBox::AcceptRole)->click();
        else if (ending == "cancel")
            roleButton(popup, QDialogButtonBox::RejectRole)->click();
        else if (ending == "escape")
            QTest::keyClick(popup, Qt::Key_Escape);
        else if (ending == "outside")
            popup->close(); // what the window system does to a Qt::Popup
        else if (ending == "preset")
            QTest::mouseClick(static_cast<PresetWidget *>(popup->page(0))->buttons().at(0), Qt::LeftButton);
        else if (ending == "pick") {
            // The picker's two handlers are called in the order of a real pick, colour first and
            // then closed, without opening a picker over the screen.
            popup->onPickerPicked(QColor(0x12, 0x34, 0x56));
            popup->onPickerClosedDelayed(); // a preset page is shown: the popup closes
        }
        // Waits until the popup is destroyed before reading the spy, so that whatever it reports
        // while closing is counted too.
        QVERIFY(deleted(popup));
        QStringList names;
        for (const auto &args : spy)
            names << args.first().value<QColor>().name(QColor::HexArgb);
        QCOMPARE(names, emitted);
        QCOMPARE(mButton->color().name(QColor::HexArgb), final);
    }

    void pickOnTheSpectrumPageWaitsForOk()
    {
        mButton->setColor(Qt::red);
        QSignalSpy spy(mButton, &CoColorButton::colorChanged);
        QPointer<ColorPopup> popup = open();
        // On this page a pick is only a proposal. The popup comes back after the picker closes,
        // and the button hears of the colour when OK is clicked.
        popup->tabGroup()->button(2)->click();
        popup->onPickerPicked(QColor(1, 2, 3));
        QCOMPARE(spy.count(), 0);
        popup->onPickerClosedDelayed(); // shown again
        QVERIFY(popup->isVisible());
        roleButton(popup, QDialogButtonBox::AcceptRole)->click();
        QCOMPARE(mButton->color(), QColor(1, 2, 3));
        QCOMPARE(spy.count(), 1);
        // The page stays remembered for the next popup.
        QCOMPARE(CoConfig::stringValue("System/ColorButtonTab", QString()), QString("hsv"));
        // The first popup must be destroyed before the next open(), which could otherwise find the
        // old one.
        QVERIFY(deleted(popup));
        popup = open();
        QCOMPARE(popup->currentTab(), 2);
        popup->close();
    }

    void opacityDisabledIsOpaque()
    {
        mButton->setColor(QColor(10, 20, 30, 100));
        QPointer<ColorPopup> popup = open();
        // With opacity off, the button's alpha of 100 is dropped. The preview text still has eight
        // digits, with ff in front, while copying gives only six.
        QCOMPARE(popup->color(), QColor(10, 20, 30));
        QCOMPARE(popup->preview()->text(), QString("#ff0a141e"));
        popup->onCopyButtonClicked();
        QCOMPARE(QApplication::clipboard()->text(), QString("0a141e"));
        popup->close();
    }

    void pasteReadsBothForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("label");
        // The label shows alpha as a share of 255: 0x80 is 128, and 128 / 255 is about 50%. The
        // starting alpha of 200, c8 in hex, is about 78%.
        QTest::newRow("eight digits set the opacity") << "#80ff0000" << "#80ff0000" << "Opacity (50%)";
        QTest::newRow("six digits keep it") << "00ff00" << "#c800ff00" << "Opacity (78%)";
        QTest::newRow("leading blank ignored") << " 00ff00" << "#c8102030" << "Opacity (78%)";
        QTest::newRow("line break ignored") << "00ff00\n" << "#c8102030" << "Opacity (78%)";
        QTest::newRow("five digits ignored") << "00ff0" << "#c8102030" << "Opacity (78%)";
    }

    void pasteReadsBothForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QFETCH(QString, label);
        mButton->setOpacityEnabled(true);
        mButton->setColor(QColor(0x10, 0x20, 0x30, 200));
        QPointer<ColorPopup> popup = open();
        QApplication::clipboard()->setText(text);
        popup->onPasteButtonClicked();
        QCOMPARE(popup->color().name(QColor::HexArgb), colour);
        QCOMPARE(popup->opacityLabel()->text(), label);
        // Building a QColor from rgb() discards alpha, so the page is expected to hold the opaque
        // colour while the popup keeps the opacity.
        QCOMPARE(popup->page(4)->color(), QColor(popup->color().rgb())); // every page, the shown one too
        popup->onCopyButtonClicked();
        // With opacity on, the copied text has all eight digits, and mid(1) takes off the "#" that
        // name() puts in front.
        QCOMPARE(QApplication::clipboard()->text(), colour.mid(1));
        popup->close();
    }

    void hoveringPresetsTracks()
    {
        mButton->setTracking(true);
        mButton->setColor(Qt::red);
        QSignalSpy spy(mButton, &CoColorButton::colorChanged);
        QPointer<ColorPopup> popup = open();
        auto *page = static_cast<PresetWidget *>(popup->page(0));
        // The second move stays on the same swatch and must not report again, so the three moves
        // give two colours. Leaving the page then brings back the red from before.
        QTest::mouseMove(page->buttons().at(1), QPoint(5, 5));
        QTest::mouseMove(page->buttons().at(1), QPoint(8, 8));
        QTest::mouseMove(page->buttons().at(2), QPoint(5, 5));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(page, &leave);
        QStringList names;
        for (const auto &args : spy)
            names << args.first().value<QColor>().name();
        QCOMPARE(names, (QStringList{"#ffbfbf", "#ff8080", "#ff0000"}));
        popup->close();
    }

    void tabNames()
    {
        QCOMPARE(ColorPopup::tabNameToIndex("wheel"), 3);
        // Names are matched with regard to case, and an unknown one falls back to index 0. An
        // index without a page, such as 7, likewise gives the first name.
        QCOMPARE(ColorPopup::tabNameToIndex("Wheel"), 0);
        QCOMPARE(ColorPopup::tabIndexToName(4), QString("rgb"));
        QCOMPARE(ColorPopup::tabIndexToName(7), QString("preset1"));
        // The same fallback applies to a stored name that matches no page: the popup opens on the
        // first one.
        CoConfig::setValue("System/ColorButtonTab", QString("nonsense"));
        QPointer<ColorPopup> popup = open();
        QCOMPARE(popup->currentTab(), 0);
        popup->close();
    }
};

LV_TEST_CLASS(TstColorPopup)
#include "tst_colorpopup.moc"
