// The editor's panels fit the window a user has: the brush dialog on every brush's
// page, docked at the right, and the tool catalogue beside the photo, each at a
// 1600 x 1000 window and at the smallest window the main window allows
// (900 x 500): every shown widget lies inside the window across, and every label,
// check box and bar slider shows its whole text.
#include "BrushEditor.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "EditorBrush.h"
#include "EditorBrushFactory.h"
#include "LvTest.h"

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
            if (label->wordWrap() || label->text().isEmpty() || label->pixmap() || label->movie())
                continue;
            text = label->text();
            need = label->sizeHint().width();
        } else if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget)) {
            text = static_cast<QAbstractButton *>(widget)->text();
            need = widget->sizeHint().width();
        } else if (auto *slider = qobject_cast<CoSlider *>(widget)) {
            if (slider->sliderType() != CoSlider::Bar || slider->prefix().isEmpty())
                continue;
            text = slider->prefix();
            need = slider->minimumSizeHint().width();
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

} // namespace

class TstPanelFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }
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
};

LV_TEST_CLASS(TstPanelFit)
#include "tst_panelfit.moc"
