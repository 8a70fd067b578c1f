// The program's main window with a tool tab on screen, for the tests that drive a
// tab's work as a user does (files dropped, a cut made, the tab's save) and then
// quit or open other work over it; and the answers to the dialogs that come.
#pragma once

#include "LvTest.h"
#include "TestModal.h"

#include "AniGifListModel.h"
#include "AniGifSaveDialog.h"
#include "AniGifWidget.h"
#include "AniGifBottomFrame.h"
#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "CollageGraphicsItem.h"
#include "CollageWidget.h"
#include "CombineBottomFrame.h"
#include "CombineListModel.h"
#include "CombineWidget.h"
#include "CutoutBottomFrame.h"
#include "CutoutControlFrame.h"
#include "CutoutFloodFillItem.h"
#include "CutoutImageItem.h"
#include "CutoutWidget.h"
#include "GraphicsView.h"
#include "MainWindow.h"
#include "PrintListModel.h"
#include "PrintWidget.h"
#include "ShowInFinderDialog.h"
#include "ToolsModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace tooltab {

// Before the application object exists: the web engine of the GIF's save dialog
// shares its GL contexts and draws through Qt Quick's software renderer where
// there is no OpenGL (the offscreen platform).
const bool kEngineReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QUICK_BACKEND", "software");
    return true;
}();

const QString kGifQuestion = "The animated GIF has changes that are not saved. Do you want to save them?";
const QString kCombineQuestion = "The combined picture has changes that are not saved. Do you want to save them?";
const QString kCutoutQuestion = "The cutout has changes that are not saved. Do you want to save them?";
const QString kPrintQuestion =
    "The photos laid out for printing are not kept when the program quits. Do you want to discard them?";
const QString kCollageQuestion = "The collage has changes that are not saved. Do you want to save them?";

// What a quit asks about the work of the tab.
inline QString quitQuestion(const QString &tab)
{
    if (tab == QLatin1String("anigif"))
        return kGifQuestion;
    if (tab == QLatin1String("combine"))
        return kCombineQuestion;
    if (tab == QLatin1String("print"))
        return kPrintQuestion;
    if (tab == QLatin1String("collage"))
        return kCollageQuestion;
    return kCutoutQuestion;
}

// Answers the dialogs of a quit (or of a file opened over a tab's work) as they
// come, for as long as it lives: a question by the next of answers (Cancel once they
// run out), its text and the tab on screen kept; the first open dialog with
// openPath, the first save dialog with savePath (each cancelled when empty, and so
// is any after it); the GIF's save dialog by its save button once the GIF is
// rendered (closed when savePath is empty); the saved-file notice closed, and
// counted; any other dialog rejected.
class Answers
{
public:
    Answers(MainWindow *window, QList<QMessageBox::StandardButton> answers, const QString &savePath,
            const QString &openPath = QString())
        : mWindow(window)
        , mAnswers(std::move(answers))
        , mSavePath(savePath)
        , mOpenPath(openPath)
    {
        mTimer.setInterval(10);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { _poll(); });
        mTimer.start();
    }

    QStringList asked;
    QStringList askedOn;
    int notices = 0;

private:
    void _poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == mActed)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            asked << box->text();
            askedOn << mWindow->currentTab();
            const QMessageBox::StandardButton answer = mAnswers.isEmpty() ? QMessageBox::Cancel : mAnswers.takeFirst();
            if (QAbstractButton *button = box->button(answer))
                button->click();
            else
                box->reject();
        } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            // One file each way: a dialog that asks again is cancelled.
            const bool open = files->acceptMode() == QFileDialog::AcceptOpen;
            const QString path = open ? mOpenPath : mSavePath;
            bool &chosen = open ? mOpened : mChosen;
            if (path.isEmpty() || chosen) {
                files->reject();
            } else {
                chosen = true;
                chooseFile(files, path);
                static_cast<QDialog *>(files)->accept();
            }
        } else if (auto *gif = qobject_cast<AniGifSaveDialog *>(modal)) {
            // Rendering first; the save button opens a file dialog of its own.
            if (!gif->isEnabled())
                return;
            mActed = gif;
            if (mSavePath.isEmpty())
                gif->reject();
            else
                QTimer::singleShot(0, gif->saveButton(), &QPushButton::click);
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            notices += qobject_cast<ShowInFinderDialog *>(dialog) ? 1 : 0;
            dialog->reject();
        }
    }

    MainWindow *mWindow;
    QList<QMessageBox::StandardButton> mAnswers;
    QString mSavePath;
    QString mOpenPath;
    QPointer<QWidget> mActed;
    bool mChosen = false;
    bool mOpened = false;
    QTimer mTimer;
};

// The content bundle, the English texts and the tool tabs registered as the
// program has them.
inline bool loadProgram()
{
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return false;
    CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
    CoLanguage::load("en");
    ToolsModule::registerModule();
    return true;
}

// A file of its own in dir for what the current case saves: named after the test
// function and its data row, with extension (".gif").
inline QString caseFile(const QString &dir, const QString &extension)
{
    return dir + QLatin1Char('/') + QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
           + QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-zA-Z0-9]+"), "-")
           + extension;
}

// A camera-like JPEG of one colour with a darker bar down its middle.
bool writePhoto(const QString &path, const QColor &colour)
{
    QImage image(2400, 1600, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(1100, 0, 200, 1600, colour.darker(300));
    painter.end();
    return image.save(path, "JPEG", 90);
}

// The program's main window with the tool tabs, showing tab.
struct Program
{
    explicit Program(const QString &name)
        : tab(name)
    {
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), name);
        window = std::make_unique<MainWindow>(false);
        window->resize(1400, 900);
        window->show();
        exposed = QTest::qWaitForWindowExposed(window.get());
        window->showTab(name);
        widget = window->tabs().value(name);
    }

    template<typename T> T *as() const { return qobject_cast<T *>(widget); }

    // The work in the tab: the number of frames, pictures or photos (for the collage
    // the regions that hold one), or for the cutout whether it has a step to undo or
    // a pending one.
    int work() const
    {
        if (auto *collage = as<CollageWidget>()) {
            int photos = 0;
            for (int i = 0; i < collage->graphicsItem()->regionCount(); ++i)
                photos += collage->graphicsItem()->regionImage(i).isNull() ? 0 : 1;
            return photos;
        }
        if (auto *gif = as<AniGifWidget>())
            return gif->listModel()->rowCount();
        if (auto *combine = as<CombineWidget>())
            return combine->listModel()->rowCount();
        if (auto *print = as<PrintWidget>())
            return print->listModel()->rowCount();
        CutoutImageItem *item = as<CutoutWidget>()->imageItem();
        return item->undoCount() + (item->canApply() ? 1 : 0);
    }

    // Files dropped on the tab's button, as from the file manager; waits for what
    // they give.
    bool drop(const QStringList &paths)
    {
        QAbstractButton *button = window->tabButton(tab);
        if (!button)
            return false;
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPoint at(button->width() / 2, button->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &drop);
        if (auto *cutout = as<CutoutWidget>())
            return LvTest::waitFor([cutout] { return !cutout->imageItem()->image().isNull(); }, 20000);
        const int rows = paths.size();
        return LvTest::waitFor([this, rows] { return work() == rows && !widget->isWaiting(); }, 20000);
    }

    // A click of the magic eraser on the cutout's photo, left of its bar; waits for
    // the preview it gives.
    bool cut(int x = 200)
    {
        auto *cutout = as<CutoutWidget>();
        CutoutImageItem *item = cutout->imageItem();
        GraphicsView *view = cutout->graphicsView();
        const QPoint at = view->mapFromScene(item->boundingRect().topLeft() + QPointF(x, 400));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        CutoutFloodFillItem *eraser = cutout->controlFrame()->floodFillItem();
        return LvTest::waitFor([&] { return eraser->runsInFlight() == 0 && item->canApply(); }, 20000);
    }

    // The tab's save button, its dialogs answered with path; the saved-file
    // notices it showed.
    int save(const QString &path)
    {
        Answers answers(window.get(), {}, path);
        CoIconButton *button = nullptr;
        if (auto *gif = as<AniGifWidget>())
            button = gif->bottomFrame()->saveButton();
        else if (auto *combine = as<CombineWidget>())
            button = combine->bottomFrame()->saveButton();
        else
            button = as<CutoutWidget>()->bottomFrame()->findChild<CoIconButton *>(QStringLiteral("saveButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(50);
        return answers.notices;
    }

    // Ctrl+Q on the window with another tab on screen, the dialogs answered as
    // Answers does; what was asked and the tab on screen at each question.
    void quit(QList<QMessageBox::StandardButton> answers, const QString &savePath = QString())
    {
        window->showTab(tab == QLatin1String("combine") ? QStringLiteral("print") : QStringLiteral("combine"));
        Answers answering(window.get(), std::move(answers), savePath);
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the main window did not become active");
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        asked = answering.asked;
        askedOn = answering.askedOn;
        notices = answering.notices;
    }

    QString tab;
    std::unique_ptr<MainWindow> window;
    CommWidget *widget = nullptr;
    bool exposed = false;
    QStringList asked;
    QStringList askedOn;
    int notices = 0;
};

} // namespace tooltab
