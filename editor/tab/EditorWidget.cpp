#include "EditorWidget.h"

#include "CoHeldButtons.h"
#include "CoSaveQuestion.h"
#include "CommTabRegistry.h"
#include "EditorArea.h"
#include "EditorCreateNewDialog.h"
#include "EditorPanel.h"
#include "EditorSaveDialog.h"
#include "EditorTopFrame.h"
#include "IMGLoader.h"
#include "MimeUtils.h"
#include "OpenUtils.h"
#include "ProjectReader.h"
#include "SaveUtils.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>

void EditorWidget::registerTab()
{
    CommTabRegistry::registerTab(QStringLiteral("editor"), [](QWidget *parent) { return new EditorWidget(parent); });
}

EditorWidget::EditorWidget(QWidget *parent)
    : CommEditorTab(parent)
{
    mLoader = new IMG::Loader(this);
    connect(mLoader, &IMG::Loader::loaded, this, &EditorWidget::onImageLoaded);

    mArea = new EditorArea(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mArea);
    connect(mArea, &EditorArea::fileDropped, this,
            [this](const QMimeData &mimeData) { processMimeData(mimeData, QString()); });

    // The tab gives these keys no meaning of its own: the context offers them to
    // the tool shown and then to the current mode.
    const QList<QKeySequence> keys{
        QKeySequence(Qt::Key_BracketLeft), QKeySequence(Qt::Key_BracketRight),
        QKeySequence(Qt::SHIFT + Qt::Key_BracketLeft), QKeySequence(Qt::SHIFT + Qt::Key_BracketRight),
        QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Plus),
        QKeySequence(Qt::Key_Equal), QKeySequence(Qt::Key_Minus), QKeySequence(Qt::Key_Underscore),
        QKeySequence(Qt::Key_M), QKeySequence(Qt::Key_I), QKeySequence(Qt::Key_S), QKeySequence(Qt::Key_1),
        QKeySequence(Qt::Key_2), QKeySequence(Qt::Key_3), QKeySequence(Qt::Key_4)};
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &EditorWidget::onShortcutActivated);
    }
}

EditorWidget::~EditorWidget() = default;

void EditorWidget::setExtensionMode(bool on)
{
    mExtensionMode = on;
    mArea->setExtensionMode(on);
}

void EditorWidget::setExtensionOverwrite(bool on)
{
    mArea->setExtensionOverwrite(on);
}

bool EditorWidget::saveImageOnExtensionClose()
{
    return mArea->saveImageForExtension();
}

void EditorWidget::triggerExtensionClose()
{
    Q_EMIT extensionCloseRequested();
}

bool EditorWidget::askClose(bool requestTab, QWidget *parent)
{
    // A stroke or a drag still under the mouse button ends first, as its release
    // would end it, on the canvas or beside it (a curve point, a slider). One whose
    // work then runs under the overlay is not replaced while it goes into the photo.
    if (CoHeldButtons::releaseIn(window()) && isWaiting())
        return false;
    if (!mArea->prepareClose())
        return true;
    if (requestTab) {
        QMimeData empty;
        Q_EMIT tabRequested(QStringLiteral("editor"), empty, QString());
    }
    // Without a parent of its own, over the tab's window. The photo the question is
    // about, by name: a file handed over meanwhile waits for the answer, but the user
    // may not know which photo is meant.
    const CoSaveQuestion::Answer answer = CoSaveQuestion::ask(parent ? parent : window(), tr("save/querysave"),
                                                              mArea->imageName(), &mQuestion);
    if (answer == CoSaveQuestion::Save)
        return mArea->saveImage();
    return answer == CoSaveQuestion::Discard;
}

void EditorWidget::explorerImageClicked(const QString &path)
{
    if (!askClose(false, nullptr))
        return;
    lockExplorerFloating(true);
    loadImage(path);
}

bool EditorWidget::confirmQuit(QWidget *widget)
{
    EditorPanel::hideActivePanel();
    return askClose(true, widget);
}

void EditorWidget::keyPressEvent(QKeyEvent *event)
{
    if (mArea->processKeyEvent(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void EditorWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (mArea->processKeyEvent(event))
        event->accept();
    else
        QWidget::keyReleaseEvent(event);
}

void EditorWidget::visibilityChanged(bool visible)
{
    mArea->processVisibilityChange(visible);
}

void EditorWidget::windowMinimized()
{
    mArea->processWindowMinimized();
}

void EditorWidget::waitingVisibilityChanged(bool visible)
{
    mArea->processWaitingVisibilityChanged(visible);
}

void EditorWidget::waitingCancelRequested()
{
    mArea->processWaitingCancelRequested();
}

void EditorWidget::onShortcutActivated()
{
    if (auto *shortcut = qobject_cast<QShortcut *>(sender()))
        mArea->processShortcut(shortcut->key());
}

void EditorWidget::loadImage(const QString &filePath)
{
    showWaiting(false, 500);
    if (filePath.endsWith(QLatin1String(".lvqprj"), Qt::CaseInsensitive)) {
        auto *reader = new ProjectReader;
        connect(reader, &ProjectReader::finished, this, &EditorWidget::onProjectReaderFinished);
        reader->load(filePath);
        return;
    }
    // Hand-over copies of camera raw files keep another extension: recognise them by content.
    // A picture above the pixel bound opens reduced to it.
    mLoader->requestImage(filePath, QSize(-1, -1), QImage::Format_ARGB32_Premultiplied,
                          IMG::Image::FitPixelBound | (mExtensionMode ? IMG::Image::RawByContent : 0));
}

void EditorWidget::onImageLoaded(QString path, IMG::Image image, QSize)
{
    hideWaiting();
    setExplorerVisibilityMode(true);
    lockExplorerFloating(false);
    const QFileInfo info(path);
    mArea->loadImage(info.absolutePath(), info.fileName(), image);
    // The user learns why nothing opened, or that the photo is smaller than its file.
    const QString text = image.isNull() ? IMG::Image::readFailureText(path, image.isDamaged())
                                        : IMG::Image::reducedReadText(image);
    if (!text.isEmpty()) {
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("openProblemBox"));
        box.exec();
    }
}

void EditorWidget::onProjectReaderFinished(bool success, QString error)
{
    hideWaiting();
    if (auto *reader = qobject_cast<ProjectReader *>(sender())) {
        reader->deleteLater();
        // A container the reader refuses to take apart (too many pixels) says why.
        if (!mArea->loadProject(reader) && success && !reader->lastError().isEmpty()) {
            success = false;
            error = reader->lastError();
        }
    }
    if (success) {
        setExplorerVisibilityMode(true);
        lockExplorerFloating(false);
        return;
    }
    QString text = tr("msg/failedtoload");
    if (!error.isEmpty())
        text += QLatin1Char(' ') + error;
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this);
    box.exec();
}

void EditorWidget::processMimeData(const QMimeData &mimeData, const QString &mode)
{
    if (isWaiting())
        return;
    QStringList paths;
    QImage image;
    QString name;
    MimeUtils::getMimeData(&mimeData, paths, image, name);
    const bool open = mode == QLatin1String("open");
    if (!paths.isEmpty()) {
        // Curve files are applied to the picture, never opened; the extension counts
        // only in the case it is written in.
        if (paths.size() == 1 && paths.first().endsWith(QLatin1String(".acv"))) {
            mArea->applyCurveFile(paths.first());
            return;
        }
        if (!open && mArea->loadImageToObject(paths))
            return;
        if (askClose(false, nullptr))
            loadImage(paths.first());
        return;
    }
    if (image.isNull())
        return;
    if (!open && mArea->loadImageToObject(image))
        return;
    if (!askClose(false, nullptr))
        return;
    // The name that came with the picture may be its source's, in the folder the
    // picture would be saved to: the picture, in no file, is named as a new file
    // there would be.
    name = SaveUtils::freeImageName(EditorSaveDialog::storedSaveToFolder(), name);
    mArea->loadImage(QString(), name, IMG::Image(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    setExplorerVisibilityMode(true);
}

void EditorWidget::createImage()
{
    if (!askClose(false, nullptr))
        return;
    auto *dialog = new EditorCreateNewDialog(this);
    if (dialog->exec() == QDialog::Accepted) {
        setExplorerVisibilityMode(true);
        mArea->loadImage(QString(), MimeUtils::defaultImageFilename(), dialog->createImage());
    }
    dialog->deleteLater();
}

void EditorWidget::createImageFromClipboard()
{
    mArea->topFrame()->setMode(EditorTopFrame::BasicMode);
    if (const QMimeData *data = MimeUtils::clipboardMimeData())
        processMimeData(*data, QStringLiteral("open"));
}

void EditorWidget::openImage()
{
    if (!askClose(false, nullptr))
        return;
    const QString file = OpenUtils::getOpenImageFileName(this);
    if (file.isEmpty())
        return;
    loadImage(file);
}

void EditorWidget::closeImageWhenIdle()
{
    // A stroke or a drag still under the mouse button goes into the photo first,
    // as its release would put it, and is asked about with the rest once it is in.
    CoHeldButtons::releaseIn(window());
    runWhenIdle([this] { closeImage(); });
}

void EditorWidget::closeImage()
{
    // A close waiting for the work to end is this one.
    dropWhenIdle();
    if (!askClose(false, nullptr))
        return;
    mArea->unloadImage();
    setExplorerVisibilityMode(false);
}
