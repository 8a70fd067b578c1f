// The keyboard's focus in the program's window, in each theme: Tab moves it through
// the window's controls and the one it is on shows a mark of the theme's focus
// colour, the tab row's buttons, the viewer's buttons and boxes over a camera-sized
// photo, the preferences' buttons, choices and check boxes and a question's push
// buttons alike; a click gives no mark.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoFocusMark.h"
#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "CoSaveQuestion.h"
#include "CoSwatchButton.h"
#include "LoupeView.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "PreferencesDialog.h"
#include "TestModal.h"
#include "TestTabs.h"
#include "ViewerModule.h"
#include "ViewerWidget.h"

#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace focusmark {

// The kind of control a mark is asked of, or empty for another.
QString kindOf(const QWidget *widget)
{
    if (qobject_cast<const CoIconButton *>(widget))
        return QStringLiteral("icon button");
    if (qobject_cast<const CoSwatchButton *>(widget))
        return QStringLiteral("swatch button");
    if (qobject_cast<const QPushButton *>(widget))
        return QStringLiteral("push button");
    if (qobject_cast<const QCheckBox *>(widget))
        return QStringLiteral("check box");
    if (qobject_cast<const QRadioButton *>(widget))
        return QStringLiteral("radio button");
    if (qobject_cast<const QComboBox *>(widget))
        return QStringLiteral("combo box");
    return QString();
}

// The pixels of the image within a small distance of the colour.
int countNear(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) + qAbs(c.blue() - color.blue()) < 24;
        }
    return count;
}

// Presses Tab steps times, as a user goes through a window's controls; each control
// of a kind above that Tab brings the focus to shows a mark: it looks otherwise
// than once the next Tab has taken the focus on, and an icon button's mark is of
// the theme's focus colour. The kinds met, and the controls without a mark, by kind.
void walk(int steps, const QColor &focusColour, QSet<QString> &kinds, QStringList &unmarked)
{
    QPointer<QWidget> judged;
    QImage marked;
    for (int i = 0; i < steps; ++i) {
        // A window just come to the front may have no focus widget of its own yet:
        // the key then goes to the window, as the window system sends it.
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->window() != QApplication::activeWindow())
            focus = nullptr;
        QWidget *receiver = focus ? focus : QApplication::activeWindow();
        if (!receiver)
            return;
        QTest::keyClick(receiver, Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (judged && now != judged) {
            const QString kind = kindOf(judged);
            kinds << kind;
            const QImage left = judged->grab().toImage();
            if (left == marked
                || (kind == QLatin1String("icon button") && countNear(marked, focusColour) <= countNear(left, focusColour)))
                unmarked << kind + QLatin1Char(' ') + judged->objectName();
        }
        judged = nullptr;
        if (now && now != focus && now->isVisible() && !kindOf(now).isEmpty()) {
            judged = now;
            marked = now->grab().toImage();
        }
    }
}

} // namespace focusmark

class TstFocusMark : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mPhoto;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        mPhoto = LvTest::newTempDir(mHolder) + "/harbour.jpg";
        QImage photo(3000, 2000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); x += 50)
                for (int i = 0; i < 50; ++i)
                    photo.setPixel(x + i, y, qRgb(x * 255 / 3000, y * 255 / 2000, 120));
        QVERIFY(photo.save(mPhoto, "JPEG", 90));
        ViewerModule::registerModule();
    }

    void tabShowsWhereTheFocusIs_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("basic") << "basic";
        QTest::newRow("dark gray") << "darkgray";
    }
    void tabShowsWhereTheFocusIs()
    {
        QFETCH(QString, theme);
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        QVERIFY(CoResource::setTheme(theme));
        MainApplicationPrivate d;
        d.onInit();
        MainWindow *window = d.mainWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        d.openFile(mPhoto);
        auto *viewer = qobject_cast<ViewerWidget *>(window->tabs().value(QStringLiteral("viewer")));
        QVERIFY(viewer);
        QVERIFY(LvTest::waitFor([&] { return viewer->loupeView() && viewer->loupeView()->isVisible(); }, 20000));
        QTest::qWait(200);

        // The theme's own colour for the mark, as its style sheets get it.
        QString focusColour = QStringLiteral("[[FOCUS]]");
        CoResource::processDefinedCss(CoResource::themePath(QStringLiteral("theme.define")), focusColour);
        const QColor focus(focusColour);
        QVERIFY2(focus.isValid(), qPrintable(focusColour));
        QSet<QString> kinds;
        QStringList unmarked;
        focusmark::walk(40, focus, kinds, unmarked);
        // A click on a button (the tab on screen) gives it the focus and no mark.
        QAbstractButton *tab = window->tabButton(QStringLiteral("viewer"));
        QTest::mouseClick(tab, Qt::LeftButton);
        QVERIFY(tab->hasFocus());
        QVERIFY(!CoFocusMark::isShown(tab));

        // The preferences, from their button: Tab goes round their controls.
        whenModalActive<PreferencesDialog>([&](PreferencesDialog *dialog) {
            focusmark::walk(30, focus, kinds, unmarked);
            dialog->reject();
        }, 10000);
        QTest::mouseClick(window->preferencesButton(), Qt::LeftButton);
        // The question about unsaved work, over the window: its push buttons.
        whenModalActive<QMessageBox>([&](QMessageBox *box) {
            focusmark::walk(4, focus, kinds, unmarked);
            box->reject();
        }, 10000);
        CoSaveQuestion::ask(window, CoLanguage::value("save/querysave"), QStringLiteral("harbour.jpg"));
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(", ")));
        for (const char *kind : {"icon button", "combo box", "push button", "radio button", "check box"})
            QVERIFY2(kinds.contains(QLatin1String(kind)), kind);
    }
};

LV_TEST_CLASS(TstFocusMark)
#include "tst_focusmark.moc"
