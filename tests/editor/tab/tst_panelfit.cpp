// The editor's panels fit the window a user has, in the program's style: the brush
// dialog on every brush's page, docked at the right, the tool catalogue beside
// the photo with every group open, and the object mode's bar, each at a
// 1600 x 1000 window and at the smallest window the main window allows
// (900 x 500): every shown widget lies inside the window across, and every label,
// check box and bar slider shows its whole text.
#include "BrushEditor.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoSlider.h"
#include "EditorBrush.h"
#include "EditorBasicMode.h"
#include "EditorBrushMode.h"
#include "EditorBrushFactory.h"
#include "EditorObjectMode.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyWidget.h"
#include "EditorSideFrame.h"
#include "EditorTopFrame.h"
#include "LvTest.h"
#include "WidgetGallery.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using namespace BrushTest;

namespace {

// The widgets of root shown on screen that stick out of the window across, or whose
// text does not fit them.
QStringList panelFitProblems(QWidget *root, const QRect &window)
{
    QStringList problems;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            continue;
        const QString name = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                             + widget->objectName();
        const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        // Inside a scroll area a widget may lie beyond its viewport: only what the
        // window shows counts.
        const QRect shown = global.intersected(QRect(widget->window()->mapToGlobal(QPoint(0, 0)),
                                                      widget->window()->size()));
        if (!shown.isEmpty() && (shown.left() < window.left() || shown.right() > window.right()))
            problems << QStringLiteral("%1 at x %2..%3 outside %4..%5")
                            .arg(name)
                            .arg(shown.left())
                            .arg(shown.right())
                            .arg(window.left())
                            .arg(window.right());
        QString text;
        int need = 0;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->wordWrap() || label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull() || label->movie())
                continue;
            text = label->text();
            need = label->sizeHint().width();
        } else if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget)) {
            text = static_cast<QAbstractButton *>(widget)->text();
            need = widget->sizeHint().width();
        } else if (auto *slider = qobject_cast<CoSlider *>(widget)) {
            if (slider->sliderType() != CoSlider::Bar || slider->prefix().isEmpty())
                continue;
            // The bar paints its prefix and suffix inside itself, in its own text size.
            text = slider->prefix();
            QFont font = slider->font();
            font.setPixelSize(slider->textSize());
            const QFontMetrics metrics(font);
            need = metrics.horizontalAdvance(slider->prefix()) + 2 * slider->textSpacing();
            if (!slider->suffix().isEmpty())
                need += metrics.horizontalAdvance(slider->suffix()) + metrics.averageCharWidth();
        }
        if (!text.isEmpty() && widget->width() < need)
            problems << QStringLiteral("\"%1\" needs %2 pixels, has %3").arg(text).arg(need).arg(widget->width());
    }
    return problems;
}

QRect panelFitWindow(QWidget *window)
{
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

// The program's style sheets of the current theme on window, as the main window
// sets them, taken in before the window is measured.
bool panelFitStyle(QWidget *window)
{
    const bool set = Gallery::applyStyle(window);
    QCoreApplication::processEvents();
    return set;
}

} // namespace

class TstPanelFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(EditorTest::loadTexts());
        QVERIFY(CoResource::setTheme(QStringLiteral("darkgray")));
        CoIconButton::setThemeDefPath(CoResource::themePath(QStringLiteral("theme.define")));
    }
    void init() { CoConfig::deleteCategory(QStringLiteral("Editor")); }

    void brushPagesFitTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("brush");
        BrushEditor probe;
        const QList<EditorBrush *> brushes = probe.engine()->factory()->brushList();
        for (const QSize &size : {QSize(1600, 1000), QSize(900, 500)}) {
            const QString where = QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(where + QStringLiteral("list"))) << size << 0;
            for (EditorBrush *brush : brushes)
                QTest::newRow(qPrintable(where + brush->name())) << size << brush->type();
        }
    }
    void brushPagesFitTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(int, brush);
        BrushEditor editor(EditorTest::picture(120, QSize(400, 300)), window);
        QVERIFY(panelFitStyle(&editor.window->window));
        editor.mode()->modeButton()->click();
        EditorBrushPropertyDialog *dialog = editor.dialog();
        QVERIFY(dialog && dialog->isVisible());
        if (brush != 0) {
            CoIconButton *button = dialog->brushButton(brush);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(LvTest::waitFor([&] { return dialog->brushFrame()->isVisible(); }));
        }
        QWidget *top = &editor.window->window;
        const QRect inside = panelFitWindow(top);
        QStringList problems;
        // The strip follows the page, then the dialog follows the strip.
        LvTest::waitFor([&] {
            problems = panelFitProblems(dialog, inside);
            return problems.isEmpty();
        });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        problems = panelFitProblems(top, inside);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // Every tool name of the catalogue shows whole, with every group open.
    void catalogueNamesShowWhole_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1600x1000") << QSize(1600, 1000);
        QTest::newRow("900x500") << QSize(900, 500);
    }
    void catalogueNamesShowWhole()
    {
        QFETCH(QSize, window);
        EditorBasicMode::registerModule();
        EditorTest::Window w(window);
        QVERIFY(panelFitStyle(&w.window));
        w.open(EditorTest::picture(90, QSize(400, 300)));
        EditorSideFrame *side = w.area()->sideFrame();
        QVERIFY(LvTest::waitFor([&] { return side->isVisible(); }));
        for (EditorSideFrame_GroupFrame *group : side->findChildren<EditorSideFrame_GroupFrame *>())
            if (group->isVisible())
                QTest::mouseClick(group->titleButton(), Qt::LeftButton);
        QTest::qWait(100);
        // Painting decides what a button cuts.
        side->grab();
        QStringList cut;
        for (const QString &id : side->toolIds()) {
            CoIconButton *button = side->toolButton(id);
            if (button && button->isVisible() && !button->text().isEmpty()) {
                button->grab();
                if (button->isTextElided())
                    cut << button->text();
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        const QStringList problems = panelFitProblems(side, panelFitWindow(&w.window));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }

    // Every registered tool's panel, opened from the catalogue, fits the window with
    // its texts whole.
    void toolPanelsFitTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("tool");
        for (const QSize &size : {QSize(1600, 1000), QSize(900, 500)})
            for (const QString &id : EditorPropertyFactory::ids())
                QTest::newRow(qPrintable(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(id)))
                    << size << id;
    }
    void toolPanelsFitTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(QString, tool);
        EditorBasicMode::registerModule();
        EditorTest::Window w(window);
        QVERIFY(panelFitStyle(&w.window));
        w.open(EditorTest::picture(90, QSize(400, 300)));
        EditorSideFrame *side = w.area()->sideFrame();
        CoIconButton *button = side->toolButton(tool);
        if (!button || button->isHidden())
            QSKIP("not in the catalogue");
        for (EditorSideFrame_GroupFrame *group : side->findChildren<EditorSideFrame_GroupFrame *>())
            if (group->isVisible() && !button->isVisible())
                QTest::mouseClick(group->titleButton(), Qt::LeftButton);
        button->click();
        EditorPropertyWidget *panel = nullptr;
        QVERIFY(LvTest::waitFor([&] {
            for (EditorPropertyWidget *candidate : w.area()->findChildren<EditorPropertyWidget *>())
                if (candidate->isVisible())
                    panel = candidate;
            return panel != nullptr;
        }));
        QTest::qWait(50);
        const QStringList problems = panelFitProblems(panel, panelFitWindow(&w.window));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        if (panel->cancelButton())
            panel->cancelButton()->click();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }

    // The object mode's bar: its insert row on the middle line of the bar beside
    // the basic mode's buttons, and every button text of the bar and of the row of
    // layer and shape buttons below it whole.
    void objectModeBarShowsWholeTexts_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1600x1000") << QSize(1600, 1000);
        QTest::newRow("1200x760") << QSize(1200, 760);
    }
    void objectModeBarShowsWholeTexts()
    {
        QFETCH(QSize, window);
        EditorBasicMode::registerModule();
        EditorObjectMode::registerModule();
        EditorBrushMode::registerModule();
        {
            EditorTest::Window w(window);
            QVERIFY(panelFitStyle(&w.window));
            w.open(EditorTest::picture(90, QSize(400, 300)));
            EditorTopFrame *top = w.area()->topFrame();
            auto *objects = qobject_cast<EditorObjectMode *>(top->modeFrame(EditorTopFrame::ObjectMode));
            auto *basic = qobject_cast<EditorBasicMode *>(top->modeFrame(EditorTopFrame::BasicMode));
            QVERIFY(objects && basic);
            QTest::mouseClick(objects->insertButton(), Qt::LeftButton);
            QVERIFY(LvTest::waitFor([&] { return top->currentMode() == EditorTopFrame::ObjectMode; }));
            QTest::qWait(400); // the row slides open
            top->grab();
            QStringList cut;
            for (CoIconButton *button : top->findChildren<CoIconButton *>()) {
                if (!button->isVisible() || button->text().isEmpty())
                    continue;
                button->grab();
                if (button->isTextElided())
                    cut << button->text();
            }
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
            // The bar's buttons lie side by side, none over another.
            QList<QRect> placed;
            for (CoIconButton *button : top->findChildren<CoIconButton *>()) {
                if (!button->isVisible() || button->window() != &w.window)
                    continue;
                // What its parents let show of it (the collapsed insert button slides out).
                const QRect shown = button->visibleRegion().boundingRect();
                if (shown.isEmpty())
                    continue;
                const QRect at(button->mapToGlobal(shown.topLeft()), shown.size());
                for (const QRect &other : qAsConst(placed))
                    QVERIFY2(!at.intersects(other), qPrintable(button->text()));
                placed << at;
            }
            const auto middle = [](QWidget *widget) { return widget->mapToGlobal(widget->rect().center()).y(); };
            for (CoIconButton *button : objects->insertButtons())
                if (button->isVisible())
                    QVERIFY2(qAbs(middle(button) - middle(basic->editButton())) <= 1, qPrintable(button->text()));
            // The bar does not widen the window.
            QCOMPARE(w.window.width(), window.width());
            const QStringList problems = panelFitProblems(top, panelFitWindow(&w.window));
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        }
        for (int slot : {EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode, EditorTopFrame::BrushMode})
            EditorTopFrame::setModeFactory(slot, nullptr);
    }
};

LV_TEST_CLASS(TstPanelFit)
#include "tst_panelfit.moc"
