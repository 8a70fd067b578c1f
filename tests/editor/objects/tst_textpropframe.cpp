// The text page driven as a user does: what loading an object shows (and never
// writes back), what each control and style group changes, the remembered style
// in the settings, new text objects, rebinding, and the tag and symbol buttons.
#include "LvTest.h"

#include "CoBrushButton.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "EditorLayerRegistry.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectTextItem.h"
#include "EditorObjectTextPropFrame.h"
#include "GraphicsView.h"
#include "JsonConverter.h"
#include "ObjectLayerFixture.h"
#include "SymbolSelectDialog.h"
#include "TestModal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>

using Page = EditorObjectTextPropFrame;
using Param = EditorObjectParamFrame::Parameter;

namespace {

// A shown page of the given settings category.
struct TextPageFixture
{
    // Events are processed after show() so that the page is laid out before a test looks up a
    // child by position or clicks at half a control's height.
    explicit TextPageFixture(const QString &category = QString())
    {
        page = new Page(category);
        page->resize(340, 900);
        page->show();
        QApplication::processEvents();
    }
    ~TextPageFixture()
    {
        // The page goes first, then popups are closed until none is active, so that an open menu
        // cannot take the next test's input. Tests that bind a stack object declare it after the
        // fixture, so that object ends while the page is still there.
        delete page;
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    // Selects the box's text and types a new value, as a user does.
    void type(QSpinBox *box, const QString &text)
    {
        // Select-all makes the typed digits replace the old value, and Return ends the edit. The
        // box can report partial numbers on the way: 57 arrives as 5, then 57.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    Page *page;
};

} // namespace

class TstTextPropFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }
    // Runs after each test, failed ones included. The factory is global to the registry, and the
    // tag button test begins by expecting a page without one.
    void cleanup() { EditorLayerRegistry::setTagMenuFactory(nullptr, nullptr); }

    void emptyCategoryStoresNothing()
    {
        // The empty category's key is filled with a bold style beforehand. Reading it would make
        // the template bold, and writing it would replace the stored string with the italic style,
        // so both directions show up.
        const QString key = Page::settingsKey(QString());
        EditorObjectTextItem styled;
        styled.setBold(true);
        const QString stored = JsonConverter::mapToJsonString(styled.state(EditorObjectItem::StateType::Style), true,
            nullptr);
        CoConfig::setValue(key, stored);
        {
            // The page has its own block so that a write made while it is destroyed is caught by
            // the comparison after the block.
            TextPageFixture f;
            QVERIFY(!f.page->templateItem()->bold());
            EditorObjectTextItem other;
            other.setItalic(true);
            f.page->setItem(&other);
            f.page->saveLastState();
        }
        QCOMPARE(CoConfig::stringValue(key, QString()), stored);
    }

    void rememberedStyleLeavesTextSpacingsAndGeometryOut()
    {
        const QString category = QStringLiteral("TextPageTest");
        {
            TextPageFixture f(category);
            EditorObjectTextItem item;
            // Bold and outline are the settings expected in the store; the text, spacings, aspect
            // flag, blend mode and position set beside them must not appear there.
            item.setText(QStringLiteral("Kept out"));
            item.setLetterSpacing(12);
            item.setLineSpacing(-7);
            item.setKeepAspectRatio(false);
            item.setCompositionMode(QPainter::CompositionMode_Multiply);
            item.setPos(33, 44);
            item.setBold(true);
            item.setOutlineEnabled(true);
            f.page->setItem(&item);
            f.page->saveLastState();
        }
        const QVariantMap stored
            = JsonConverter::jsonStringToMap(CoConfig::stringValue(Page::settingsKey(category), QString()), nullptr);
        QVERIFY(!stored.isEmpty());
        for (const char *key :
            { "text", "letterSpacing", "lineSpacing", "keepAspectRatio", "compositionMode", "pos", "rect" })
            QVERIFY2(!stored.contains(QLatin1String(key)), key);
        // A new page of the category starts from that style.
        TextPageFixture again(category);
        // The first page and its object are gone by now, so bold and outline can have come from
        // the settings alone. The button is checked as well because the controls have to load from
        // the template without a call to setItem().
        QVERIFY(again.page->templateItem()->bold());
        QVERIFY(again.page->templateItem()->outlineEnabled());
        QVERIFY(again.page->styleButton(Page::Bold)->isChecked());
    }

    void newObjectReadsTextInTheVisibleArea()
    {
        ObjectLayerTest::Layer scene;
        scene.view.show();
        // The view has to be on screen first, since the new object's place and height are measured
        // against its visible rectangle.
        QVERIFY(QTest::qWaitForWindowExposed(&scene.view));
        TextPageFixture f;
        EditorObjectTextItem styled;
        // The height of 300 must not be passed on: a new object is a fifth as high as the visible
        // area, for example 100 in an area 500 high. Italic does carry over from the shown object.
        styled.setTextHeight(300);
        styled.setItalic(true);
        f.page->setItem(&styled);
        EditorObjectTextItem *made = f.page->createNewItem(scene.layer);
        QVERIFY(made);
        QVERIFY(scene.layer->isActiveItem(made));
        const QRectF visible = scene.view.visualRect();
        QVERIFY(!visible.isEmpty());
        QCOMPARE(made->text(), QStringLiteral("Text"));
        QCOMPARE(made->pos(), visible.center());
        QVERIFY(qAbs(made->textHeight() - visible.height() / 5) < 0.5);
        QVERIFY(made->italic());
        // The page goes on showing the object it had.
        QCOMPARE(f.page->item(), &styled);
    }

    void loadingShowsClampedValuesWithoutWritingBack()
    {
        TextPageFixture f;
        EditorObjectTextItem item;
        // Heights below one are held as one by the object; halves round up.
        item.setTextHeight(2.5);
        // An alpha of 5 is below what the controls show, so slider and box both read 10.
        item.setAlpha(5);
        // With both flags set, centre wins on the buttons.
        item.setAlignment(Qt::AlignRight | Qt::AlignHCenter);
        f.page->setItem(&item);
        QCOMPARE(f.page->sizeSpinBox()->value(), 3);
        QCOMPARE(f.page->opacitySlider()->value(), 10);
        QCOMPARE(f.page->opacitySpinBox()->value(), 10);
        QVERIFY(f.page->styleButton(Page::AlignCenter)->isChecked());
        QVERIFY(!f.page->styleButton(Page::AlignRight)->isChecked());
        // Setting a control during loading can raise its change signal. If that reached the
        // object, it would now hold 3 and 10 and a single alignment flag.
        QCOMPARE(item.textHeight(), 2.5);
        QCOMPARE(item.alpha(), 5);
        QCOMPARE(item.alignment(), Qt::AlignRight | Qt::AlignHCenter);
    }

    void controlsEditTheObject()
    {
        TextPageFixture f;
        EditorObjectTextItem item;
        f.page->setItem(&item);
        QTest::mouseClick(f.page->styleButton(Page::Bold), Qt::LeftButton);
        QTest::mouseClick(f.page->styleButton(Page::AlignRight), Qt::LeftButton);
        f.page->textEdit()->setFocus();
        QTest::keyClicks(f.page->textEdit(), QStringLiteral("Hi"));
        f.type(f.page->letterSpacingSpinBox(), QStringLiteral("-20"));
        QVERIFY(item.bold());
        QCOMPARE(item.alignment(), Qt::Alignment(Qt::AlignRight));
        QCOMPARE(item.text(), QStringLiteral("Hi"));
        QCOMPARE(item.letterSpacing(), -20);
        // The last state follows the click by itself; saveLastState() has not been called here.
        QVERIFY(f.page->lastState().value(QStringLiteral("bold")).toBool());
    }

    void shadowSwitchesLoadAndApply_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("outer");
        QTest::newRow("drop") << int(EditorObjectItem::DropShadow) << true << false;
        QTest::newRow("outer") << int(EditorObjectItem::OuterShadow) << false << true;
        QTest::newRow("none") << int(EditorObjectItem::NoShadow) << false << false;
    }
    void shadowSwitchesLoadAndApply()
    {
        QFETCH(int, mode);
        QFETCH(bool, drop);
        QFETCH(bool, outer);
        TextPageFixture f;
        EditorObjectTextItem item;
        item.setShadowMode(EditorObjectItem::ShadowMode(mode));
        f.page->setItem(&item);
        QCOMPARE(f.page->paramFrame()->value(Param::DropShadowEnabled).toBool(), drop);
        QCOMPARE(f.page->paramFrame()->value(Param::OuterShadowEnabled).toBool(), outer);
        // The row without a shadow has no switch to turn off, so it ends after the loading check.
        if (!drop && !outer)
            return;
        // Switching the shown shadow off leaves no shadow at all.
        QCheckBox *box = f.page->paramFrame()
                             ->group(drop ? EditorObjectParamFrame::DropShadowGroup : EditorObjectParamFrame::OuterGlowGroup)
                             ->checkBox();
        // The click goes near the left edge, onto the indicator. A check box ignores clicks beyond
        // its indicator and label, so the centre of a wide box could miss.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QCOMPARE(int(item.shadowMode()), int(EditorObjectItem::NoShadow));
    }

    void fillClickEndsGradientAndOutlineOnly()
    {
        TextPageFixture f;
        EditorObjectTextItem item;
        // This is a copy, so the change counts once it is set on the object again.
        EditorGradient gradient = item.textGradient();
        gradient.setEnabled(true);
        item.setTextGradient(gradient);
        item.setOutlineEnabled(true);
        item.setOutlineOnly(true);
        f.page->setItem(&item);
        // The colour part of the fill button, at its left.
        CoBrushButton *fill = f.page->fillButton();
        // childAt() finds visible children alone, so the page must be shown. QTest sends mouse
        // events straight to the widget it is given, so the click needs the inner part and a
        // position in that part's own coordinates.
        QWidget *colour = fill->childAt(QPoint(4, fill->height() / 2));
        QVERIFY(colour);
        QTest::mouseClick(colour, Qt::LeftButton, {}, colour->rect().center());
        QVERIFY(!item.textGradient().enabled());
        QVERIFY(!item.outlineOnly());
        // The outline itself stays on. The checks after this one ask the parameter frame, which
        // has to show a change made through the fill button.
        QVERIFY(item.outlineEnabled());
        QVERIFY(!f.page->paramFrame()->value(Param::OutlineOnly).toBool());
        QVERIFY(!f.page->paramFrame()->value(Param::FillGradient).value<EditorGradient>().enabled());
    }

    void sizeBoxFollowsTheObjectButIsNotEchoed()
    {
        TextPageFixture f;
        EditorObjectTextItem item;
        f.page->setItem(&item);
        QSpinBox *size = f.page->sizeSpinBox();
        QSignalSpy heights(&item, &EditorObjectTextItem::textHeightChanged);
        QSignalSpy shown(size, QOverload<int>::of(&QSpinBox::valueChanged));
        f.type(size, QStringLiteral("57"));
        QCOMPARE(item.textHeight(), 57.0);
        QVERIFY(!heights.isEmpty());
        // Only the typed values went through the box.
        QCOMPARE(shown.last().first().toInt(), 57);
        // Typing passes through 5 and 57, both beginnings of the text. A different value pushed
        // back from the object, such as 58, would fail here.
        for (const QList<QVariant> &args : shown)
            QVERIFY(QStringLiteral("57").startsWith(args.first().toString()));
        // A change made on the object still reaches the box, rounded to a whole number.
        item.setTextHeight(72.6);
        QCOMPARE(size->value(), 73);
    }

    void rebindingCutsTheOldObjectOff()
    {
        TextPageFixture f;
        auto *a = new EditorObjectTextItem;
        EditorObjectTextItem b;
        b.setTextHeight(20);
        f.page->setItem(a);
        f.page->setItem(&b);
        // A connection left over from the first binding would put 99 in the box.
        a->setTextHeight(99);
        QCOMPARE(f.page->sizeSpinBox()->value(), 20);
        // Ending an object that is no longer bound must not trigger the fallback to the template
        // checked further down.
        delete a;
        QCOMPARE(f.page->item(), &b);
        // The bound object's own end hands the edits to the template object.
        auto *c = new EditorObjectTextItem;
        f.page->setItem(c);
        delete c;
        QCOMPARE(f.page->item(), f.page->templateItem());
        // The click shows that edits really land in the template, beyond item() returning it.
        QTest::mouseClick(f.page->styleButton(Page::Italic), Qt::LeftButton);
        QVERIFY(f.page->templateItem()->italic());
    }

    void angleBoxTurnsAndSliderReleaseCommits()
    {
        TextPageFixture f;
        EditorObjectTextItem item;
        f.page->setItem(&item);
        // Turning is split into two signals: one asks for an angle as it changes, the other marks
        // the end of a slider drag. Typing therefore asks for turns but for no commit.
        QSignalSpy turns(f.page, &Page::requestChangeAngle);
        QSignalSpy commits(f.page, &Page::requestCommitStateChange);
        f.type(f.page->angleSpinBox(), QStringLiteral("45"));
        QVERIFY(!turns.isEmpty());
        QCOMPARE(turns.last().first().toDouble(), 45.0);
        QCOMPARE(commits.count(), 0);
        // The page does not turn the object itself.
        QCOMPARE(item.angle(), 0);
        CoSlider *slider = f.page->angleSlider();
        const QPoint middle = slider->rect().center();
        QTest::mousePress(slider, Qt::LeftButton, {}, middle);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, middle);
        QCOMPARE(commits.count(), 1);
        // A turn from outside is shown without asking for another.
        turns.clear();
        // The controls have to be set here without emitting requestChangeAngle, or an outside turn
        // would come back as a new request.
        f.page->onAngleChanged(-100);
        QCOMPARE(f.page->angleSpinBox()->value(), -100);
        QVERIFY(turns.isEmpty());
    }

    void tagAndSymbolButtons()
    {
        {
            TextPageFixture f;
            // No factory is set yet, so the tag button stays hidden. isHidden() tells the button's
            // own flag, regardless of whether its parents are on screen.
            QVERIFY(f.page->tagButton()->isHidden());
            QVERIFY(!f.page->symbolButton()->isHidden());
            EditorObjectTextItem item;
            f.page->setItem(&item);
            // The handler is set up before the click, because a modal dialog keeps the click from
            // returning until it is closed.
            whenModal<SymbolSelectDialog>([](SymbolSelectDialog *dialog) {
                dialog->lineEdit()->setText(QStringLiteral("\u2605"));
                dialog->accept();
            });
            QTest::mouseClick(f.page->symbolButton(), Qt::LeftButton);
            QCOMPARE(item.text(), QStringLiteral("\u2605"));
        }
        // The first function builds the menu, the second turns the chosen action into text. It
        // reads the action's data, not its label, so Model becomes [MODEL].
        EditorLayerRegistry::setTagMenuFactory(
            [](QWidget *parent, const char *, const QVariant &) {
                auto *menu = new QMenu(parent);
                menu->addAction(QStringLiteral("Model"))->setData(QStringLiteral("MODEL"));
                return menu;
            },
            [](QAction *action) { return QStringLiteral("[%1]").arg(action->data().toString()); });
        TextPageFixture f;
        QVERIFY(!f.page->tagButton()->isHidden());
        f.page->setExifMapEnabled(false);
        QVERIFY(f.page->tagButton()->isHidden());
        f.page->setExifMapEnabled(true);
        EditorObjectTextItem item;
        f.page->setItem(&item);
        // Also set up ahead of the click. Down moves to the first action, since a menu opens with
        // none selected, and Return triggers it. Without a menu no key is sent and the text
        // comparison fails.
        whenShown([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
            [](QWidget *menu) {
                if (menu) {
                    QTest::keyClick(menu, Qt::Key_Down);
                    QTest::keyClick(menu, Qt::Key_Return);
                }
            },
            5000);
        QTest::mouseClick(f.page->tagButton(), Qt::LeftButton);
        QCOMPARE(item.text(), QStringLiteral("[MODEL]"));
    }
};

LV_TEST_CLASS(TstTextPropFrame)
#include "tst_textpropframe.moc"
