// The program's main window on a real display (the test runs it under Xvfb, once at
// scale 1 and once with QT_SCALE_FACTOR=2), at each window size given on the command
// line, on every tab with panels beside its canvas, each holding photos of a camera's
// size: the viewer's grid with its information dialog, the loupe, the editor, cutout,
// batch, collage, combine, animated GIF and print. On each it checks that no control
// runs past its panel or the window, that the information dialog stays over the
// window, and that the arrows of combo and spin boxes are drawn whole inside their
// buttons; it saves a screenshot of each into the folder given as first argument.
#include "WidgetGallery.h"

#include "CommWidget.h"
#include "EditorArea.h"
#include "EditorWidget.h"
#include "ImageFileModel.h"
#include "ImageInfoDialog.h"
#include "ImageListView.h"
#include "LoupeView.h"
#include "MainApplication.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "MimeUtils.h"
#include "ProgramModules.h"
#include "ViewerStart.h"
#include "ViewerWidget.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdio>

namespace
{

using Gallery::settle;

const char *const kProgram = "lv_panelfit_shot";

struct Check {
    QString where; // the tab and window size, for the messages
    QStringList faults;

    void fault(const QString &text) { faults << where + QStringLiteral(": ") + text; }
};

QString describe(const QWidget *w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty()) {
            name += QStringLiteral(" in ") + p->objectName();
            break;
        }
    return name;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether w shows one of the controls whose cut-off the user meets: boxes, buttons,
// fields and sliders (labels may elide, frames only hold them).
bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QAbstractSlider *>(w);
}

// The part of the window in which w can show: the intersection of its parents, in
// window coordinates; whether a scroll area between them scrolls across or down.
QRect roomOf(const QWidget *w, bool *scrollsAcross, bool *scrollsDown)
{
    const QWidget *window = w->window();
    QRect room = window->rect();
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
            area && area->viewport() == p) {
            *scrollsAcross |= area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            *scrollsDown |= area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        }
        room &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    }
    return room;
}

// Whether the whole of w can be seen where it stands (not scrolled partly out of view).
bool wholeInView(const QWidget *w)
{
    bool across = false;
    bool down = false;
    return roomOf(w, &across, &down).contains(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()));
}

bool isField(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QLineEdit *>(w);
}

// Every visible control under root lies whole inside the window and inside each of its
// parents, in the directions in which no scroll area between them scrolls: a control of
// a panel wider than its room is cut at the panel's or the window's edge. Nor does a
// framed field (a combo or spin box, a line edit) reach the window's left or right edge,
// where its frame stands against the window's as if the field went on past it.
void checkControlsFit(QWidget *root, Check &check)
{
    QWidget *window = root->window();
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisible() || w->isWindow() || w->window() != window || !isControl(w) || w->rect().isEmpty())
            continue;
        // The inner parts of a box (its line edit, its buttons) go with the box.
        if (qobject_cast<QAbstractSpinBox *>(w->parentWidget())
            || qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        bool scrollsAcross = false;
        bool scrollsDown = false;
        const QRect room = roomOf(w, &scrollsAcross, &scrollsDown);
        // Nothing of a control in a closed container (a collapsed row) shows.
        if (room.isEmpty())
            continue;
        const QRect placed(w->mapTo(window, QPoint(0, 0)), w->size());
        // A box or button given less than its text needs shows the text cut.
        if ((qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)
                || qobject_cast<QPushButton *>(w))
            && w->width() < w->sizeHint().width())
            check.fault(QStringLiteral("%1 \"%2\" is %3 wide, its text needs %4")
                            .arg(describe(w), static_cast<QAbstractButton *>(w)->text())
                            .arg(w->width())
                            .arg(w->sizeHint().width()));
        const bool cutAcross
            = !scrollsAcross && (placed.left() < room.left() || placed.right() > room.right());
        const bool cutDown = !scrollsDown && (placed.top() < room.top() || placed.bottom() > room.bottom());
        if (cutAcross || cutDown)
            check.fault(QStringLiteral("%1 at %2 is cut: its room is %3 in a window of %4 x %5")
                            .arg(describe(w), rectText(placed), rectText(room))
                            .arg(window->width())
                            .arg(window->height()));
        else if (isField(w) && !scrollsAcross
            && (placed.left() <= 0 || placed.right() >= window->width() - 1))
            check.fault(QStringLiteral("%1 at %2 stands against the edge of a window %3 wide")
                            .arg(describe(w), rectText(placed))
                            .arg(window->width()));
    }
}

// The device-pixel rectangle of a widget's sub-control in the picture of its window.
QRect inPicture(const QWidget *w, const QRect &local, qreal dpr)
{
    const QRect r(w->mapTo(w->window(), local.topLeft()), local.size());
    return QRect(qRound(r.x() * dpr), qRound(r.y() * dpr), qRound(r.width() * dpr), qRound(r.height() * dpr));
}

// The arrow drawn in an arrow button (a rectangle of the window's picture) is whole:
// something is drawn there, and it keeps off the button's edges. An arrow image drawn
// larger than its button runs into them and is cut there. The box's rounded frame
// reaches into the button's corners; what is drawn there does not count.
void checkArrow(const QImage &picture, const QRect &button, const QString &what, Check &check)
{
    const QRect r = button & picture.rect();
    if (r.width() < 4 || r.height() < 4) {
        check.fault(QStringLiteral("%1 has no room for its arrow (%2)").arg(what, rectText(button)));
        return;
    }
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    const int corner = qMin(r.width(), r.height()) / 4;
    auto inCorner = [&](int x, int y) {
        const bool side = x < r.left() + corner || x > r.right() - corner;
        return side && (y < r.top() + corner || y > r.bottom() - corner);
    };
    QRect ink;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (inCorner(x, y))
                continue;
            const QRgb c = picture.pixel(x, y);
            const int diff = qMax(qAbs(qRed(c) - qRed(ground)),
                qMax(qAbs(qGreen(c) - qGreen(ground)), qAbs(qBlue(c) - qBlue(ground))));
            if (diff > 40)
                ink |= QRect(x, y, 1, 1);
        }
    if (ink.isEmpty())
        check.fault(QStringLiteral("%1 shows no arrow in %2").arg(what, rectText(r)));
    else if (ink.left() <= r.left() || ink.right() >= r.right() || ink.top() <= r.top()
        || ink.bottom() >= r.bottom())
        check.fault(QStringLiteral("%1: its arrow (%2) runs to the edge of its button (%3)")
                        .arg(what, rectText(ink), rectText(r)));
}

// Whether the middle of a sub-control of w is w on the screen, not a widget over it.
bool onTop(QWidget *w, const QRect &local)
{
    QWidget *at = w->window()->childAt(w->mapTo(w->window(), local.center()));
    return at && (at == w || w->isAncestorOf(at));
}

// The arrows of every visible combo and spin box under root whose box lies whole in the
// window's picture and is not covered there.
void checkArrows(QWidget *root, const QImage &picture, qreal dpr, Check &check)
{
    const QRect shown = picture.rect();
    for (QComboBox *box : root->findChildren<QComboBox *>()) {
        if (!box->isVisible() || box->window() != root->window())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        option.subControls = QStyle::SC_All;
        const QRect arrow
            = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        // Boxes drawn without an arrow of their own (pictures, fonts) leave it empty.
        if (arrow.width() <= 0 || !shown.contains(inPicture(box, box->rect(), dpr)) || !wholeInView(box)
            || !onTop(box, arrow))
            continue;
        checkArrow(picture, inPicture(box, arrow, dpr), describe(box), check);
    }
    for (QAbstractSpinBox *box : root->findChildren<QAbstractSpinBox *>()) {
        if (!box->isVisible() || box->window() != root->window()
            || box->buttonSymbols() == QAbstractSpinBox::NoButtons)
            continue;
        QStyleOptionSpinBox option;
        option.initFrom(box);
        option.buttonSymbols = box->buttonSymbols();
        option.frame = box->hasFrame();
        option.subControls = QStyle::SC_All;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        if (!shown.contains(inPicture(box, box->rect(), dpr)) || !wholeInView(box))
            continue;
        for (auto part : { QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown }) {
            const QRect button = box->style()->subControlRect(QStyle::CC_SpinBox, &option, part, box);
            if (!onTop(box, button))
                continue;
            checkArrow(picture, inPicture(box, button, dpr),
                describe(box)
                    + (part == QStyle::SC_SpinBoxUp ? QStringLiteral(" up") : QStringLiteral(" down")),
                check);
        }
    }
}

QImage pictureOf(QWidget *window)
{
    return window->windowHandle()->screen()->grabWindow(window->winId()).toImage();
}

// The checks of one tab as it stands, and its screenshot.
void checkTab(MainWindow *window, QWidget *tab, const QString &out, Check &check)
{
    settle(600);
    checkControlsFit(tab, check);
    const QImage picture = pictureOf(window);
    checkArrows(tab, picture, window->devicePixelRatioF(), check);
    const QString file = QStringLiteral("%1/panelfit_%2.png").arg(out, check.where);
    if (!Gallery::looksPainted(picture) || !picture.save(file))
        check.fault(QStringLiteral("no usable screenshot %1").arg(file));
}

// The visible button of root that shows the theme image icon.
QAbstractButton *visibleButton(QWidget *root, const char *icon)
{
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->property("iconName").toString() == QLatin1String(icon))
            return b;
    return nullptr;
}

// The information dialog of the viewer's list, opened from the button under it as a
// user opens it: over the window, its own controls whole, then closed again.
void checkInfoDialog(MainWindow *window, QWidget *viewer, const QString &out, Check &check)
{
    // The dialog is about the selected photo: the user clicks one first.
    auto *list = viewer->findChild<ImageListView *>();
    if (!list || !Gallery::waitUntil([&] { return list->model() && list->model()->rowCount() > 0; }, 20000)) {
        check.fault(QStringLiteral("the viewer lists no photos"));
        return;
    }
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    settle(300);
    QAbstractButton *button = visibleButton(viewer, "common_info");
    if (!button) {
        check.fault(QStringLiteral("the viewer shows no information button"));
        return;
    }
    button->click();
    ImageInfoDialog *dialog = nullptr;
    Gallery::waitUntil(
        [&] {
            for (ImageInfoDialog *d : window->findChildren<ImageInfoDialog *>())
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        },
        3000);
    if (!dialog) {
        check.fault(QStringLiteral("the information button opens no dialog"));
        return;
    }
    settle(600);
    if (!window->frameGeometry().contains(dialog->frameGeometry()))
        check.fault(QStringLiteral("the information dialog at %1 runs past the window at %2")
                        .arg(rectText(dialog->frameGeometry()), rectText(window->frameGeometry())));
    checkControlsFit(dialog, check);
    const QImage picture = pictureOf(window);
    const QString file = QStringLiteral("%1/panelfit_%2_info.png").arg(out, check.where);
    if (!picture.save(file))
        check.fault(QStringLiteral("no usable screenshot %1").arg(file));
    button->click();
    Gallery::waitUntil([&] { return !dialog->isVisible(); }, 3000);
}

// Shows tab holding files, as the viewer's hand-over gives them to it; false when
// the tab never finishes taking them.
bool openIn(MainWindow *window, const QString &tab, const QStringList &files, Check &check)
{
    QMimeData data;
    MimeUtils::setMimeData(&data, files);
    window->processTabRequest(tab, data, tab == QLatin1String("editor") ? QStringLiteral("open") : QString());
    CommWidget *widget = window->tabs().value(tab);
    if (!widget || window->currentTab() != tab) {
        check.fault(QStringLiteral("the main window shows no %1 tab").arg(tab));
        return false;
    }
    const bool done = Gallery::waitUntil(
        [&] {
            if (widget->isWaiting())
                return false;
            if (auto *editor = qobject_cast<EditorWidget *>(widget))
                return editor->editorArea()->imageItem() != nullptr;
            return true;
        },
        60000);
    if (!done)
        check.fault(QStringLiteral("the %1 tab never finished taking the photos").arg(tab));
    return done;
}

int run(MainApplication &app, const QString &out, const QList<QSize> &sizes, const QStringList &photos)
{
    if (!Gallery::waitUntil(
            [&] { return app.d()->mainWindow() && app.d()->mainWindow()->isVisible(); }, 20000)) {
        std::fprintf(stderr, "%s: the program shows no main window\n", kProgram);
        return 1;
    }
    MainWindow *window = app.d()->mainWindow();
    const QString scale = QStringLiteral("scale%1").arg(window->devicePixelRatioF());
    const QStringList tools = { QStringLiteral("editor"), QStringLiteral("cutout"), QStringLiteral("batch"),
        QStringLiteral("collage"), QStringLiteral("combine"), QStringLiteral("anigif"),
        QStringLiteral("print") };
    int failures = 0;
    for (const QSize &size : sizes) {
        Check check;
        window->showNormal();
        window->setGeometry(QRect(QPoint(0, 0), size));
        settle(500);
        const QString prefix = QStringLiteral("%1_%2x%3").arg(scale).arg(size.width()).arg(size.height());
        check.where = prefix;
        if (window->size() != size)
            check.fault(
                QStringLiteral("the window takes %1 x %2").arg(window->width()).arg(window->height()));

        window->showTab(QStringLiteral("viewer"));
        QWidget *viewer = window->tabs().value(QStringLiteral("viewer"));
        check.where = prefix + QStringLiteral("_viewer");
        if (viewer && Gallery::waitUntil([&] { return viewer->isVisible(); }, 5000)) {
            checkTab(window, viewer, out, check);
            checkInfoDialog(window, viewer, out, check);
            // A photo handed to the program opens in the loupe; Escape leads back to
            // the grid.
            check.where = prefix + QStringLiteral("_loupe");
            window->processFileOpen(photos.first());
            settle(1500);
            checkTab(window, viewer, out, check);
            LoupeView *loupe = static_cast<ViewerWidget *>(viewer)->loupeView();
            if (loupe)
                QTest::keyClick(loupe, Qt::Key_Escape);
            if (!loupe || !Gallery::waitUntil([&] { return !loupe->isVisible(); }, 5000))
                check.fault(QStringLiteral("the loupe does not lead back to the grid"));
        } else {
            check.fault(QStringLiteral("the main window shows no viewer"));
        }

        for (const QString &tab : tools) {
            check.where = prefix + QLatin1Char('_') + tab;
            // Photos go in once (the editor and cutout take one); at later sizes the
            // tab shows them as the user left it.
            const bool single = tab == QLatin1String("editor") || tab == QLatin1String("cutout");
            bool shown = true;
            if (&size == &sizes.first()) {
                shown = openIn(window, tab, single ? QStringList { photos.first() } : photos, check);
                // The batch recipe's groups open on a click on their titles, showing
                // their fields.
                if (shown && tab == QLatin1String("batch"))
                    for (QAbstractButton *title : window->tabs().value(tab)->findChildren<QAbstractButton *>(
                             QStringLiteral("titleButton")))
                        if (title->isVisible()
                            && title->parentWidget()->objectName() == QLatin1String("title"))
                            title->click();
            } else
                window->showTab(tab);
            if (shown)
                checkTab(window, window->tabs().value(tab), out, check);
        }
        for (const QString &fault : check.faults)
            std::fprintf(stderr, "%s: %s\n", kProgram, qPrintable(fault));
        failures += check.faults.size();
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    Gallery::useTemporaryHome(home);
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    const QString runtime = home.path() + QStringLiteral("/.runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());

    // As the program starts: the application object, then its modules.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MainApplication app(argc, argv);
    ProgramModules::registerAll();

    const QStringList args = app.arguments();
    QList<QSize> sizes;
    for (const QString &arg : args.mid(2)) {
        const QStringList sides = arg.split(QLatin1Char('x'));
        if (sides.size() == 2 && sides.at(0).toInt() > 0 && sides.at(1).toInt() > 0)
            sizes << QSize(sides.at(0).toInt(), sides.at(1).toInt());
    }
    if (args.size() < 3 || sizes.size() != args.size() - 2) {
        std::fprintf(stderr, "usage: %s <output folder> <width>x<height> ...\n", kProgram);
        return 2;
    }
    const QString out = args.at(1);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "%s: cannot make the output folder\n", kProgram);
        return 2;
    }

    // Photos of a camera's size, across and upright.
    const QString pictures = home.path() + QStringLiteral("/Pictures");
    QDir().mkpath(pictures);
    QStringList photos;
    const QSize photoSizes[] = { QSize(6000, 4000), QSize(4000, 6000), QSize(6000, 4000) };
    for (int i = 0; i < 3; ++i) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(pictures).arg(5120 + i);
        if (!Gallery::landscape(photoSizes[i]).save(path, "jpg", 85)) {
            std::fprintf(stderr, "%s: cannot write the photos\n", kProgram);
            return 2;
        }
        photos << path;
    }
    startOnViewerGrid(pictures);

    return run(app, out, sizes, photos);
}
