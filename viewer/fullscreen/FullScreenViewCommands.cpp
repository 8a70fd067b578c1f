// The full screen's commands: its keys, the control bar's commands, the action
// codes it carries out itself, the slideshow, map and play buttons, the context
// menu, and what it does when files change.
#include "FullScreenView.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CommTabRegistry.h"
#include "FileItem.h"
#include "FullScreenControlFrame.h"
#include "GifPlayerWidget.h"
#include "ImageFileModel.h"
#include "ImageZoomView.h"
#include "MapService.h"
#include "MimeUtils.h"
#include "ThumbnailDatabase.h"
#include "TnListModel.h"
#include "VideoPlayDialog.h"
#include "ViewerActions.h"
#include "ViewerSettingsKeys.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

namespace {

// The control bar's commands that the action table carries out, with their codes.
const QList<QPair<QString, int>> &tableCommands()
{
    // Built once and shared by onCommandRequested(), which looks a command up by name, and
    // _updateCommandVisibility(), which asks the control bar for the button of that name. An
    // entry's text therefore has to match both the command the bar sends and the name of its
    // button.
    static const QList<QPair<QString, int>> commands{
        {QStringLiteral("flagpick"), ViewerActions::FlagPicked}, {QStringLiteral("flagreject"), ViewerActions::FlagRejected},
        {QStringLiteral("unflag"), ViewerActions::FlagNone},     {QStringLiteral("delete"), ViewerActions::Delete},
        {QStringLiteral("rotate270"), ViewerActions::RotateLeft}, {QStringLiteral("rotate90"), ViewerActions::RotateRight},
        {QStringLiteral("edit"), ViewerActions::Edit},           {QStringLiteral("share"), ViewerActions::SharePopup},
        {QStringLiteral("info"), ViewerActions::ShowInfo}};
    return commands;
}

} // namespace

// ---------------------------------------------------------------- keys

void FullScreenView::onShortcutActivated()
{
    // The key is read from the shortcut that sent the signal; a direct call has no such sender and
    // does nothing.
    if (auto *shortcut = qobject_cast<QShortcut *>(sender()))
        processShortcut(shortcut->key());
}

void FullScreenView::keyPressEvent(QKeyEvent *event)
{
    // Escape takes the same way as the shortcuts, so it stops a playing animation before it can
    // close the view. Other keys are offered to the zoom view first, and to the base class if it
    // declines them.
    if (event->key() == Qt::Key_Escape) {
        processShortcut(QKeySequence(Qt::Key_Escape));
        return;
    }
    if (!mZoomView->processKeyPress(event->key()))
        QWidget::keyPressEvent(event);
}

void FullScreenView::keyReleaseEvent(QKeyEvent *event)
{
    if (!mZoomView->processKeyRelease(event->key()))
        QWidget::keyReleaseEvent(event);
}

void FullScreenView::processShortcut(const QKeySequence &sequence)
{
    QKeySequence key = sequence;
    // Space is folded into Escape before the animation check, so it too ends an animation when one
    // is visible and closes the view otherwise. The comparisons match whole sequences: Ctrl+Left
    // is not Left and falls through without effect.
    if (key == QKeySequence(Qt::Key_Space))
        key = QKeySequence(Qt::Key_Escape);
    if (mGifPlayer && mGifPlayer->isVisible()) {
        // While an animation plays, only leaving it means anything.
        if (key == QKeySequence(Qt::Key_Escape))
            mGifPlayer->stopPlay();
        // Returns for the other keys as well, so the arrows do not step to another photo
        // underneath the animation.
        return;
    }
    if (key == QKeySequence(Qt::Key_Escape) || key == QKeySequence(Qt::Key_Enter)
        || key == QKeySequence(Qt::Key_Return)) {
        close();
    } else if (key == QKeySequence(Qt::Key_Left) || key == QKeySequence(Qt::Key_PageUp)) {
        mZoomView->setTransitionDuration(-1);
        backward();
        resetAutoPlay();
    } else if (key == QKeySequence(Qt::Key_Right) || key == QKeySequence(Qt::Key_PageDown)) {
        mZoomView->setTransitionDuration(-1);
        forward();
        resetAutoPlay();
    } else if (key == QKeySequence(Qt::Key_I)) {
        toggleInfo(false);
    } else if (key == QKeySequence(Qt::Key_T)) {
        // The toggle returns the new state for the message, while the value stored is read back
        // from the zoom view afterwards, so the setting holds what is now in force.
        const bool enabled = mZoomView->toggleTransitionEffect();
        _toast(enabled ? tr("transitioneffect/transitioneffectenabled")
                       : tr("transitioneffect/transitioneffectdisabled"));
        CoConfig::setValue(QLatin1String(kEffectKey), mZoomView->transitionEffect());
    } else if (key == QKeySequence(Qt::Key_S)) {
        // onButtonClicked() picks its branch by the sender, so keys and action codes click the
        // button instead of calling the slot.
        mSlideshowButton->click();
    } else if (key == QKeySequence(Qt::Key_G)) {
        if (mExif.gpsTag().valid)
            mGpsButton->click();
    }
}

// ---------------------------------------------------------------- control bar

void FullScreenView::onCommandRequested(const QString &cmd, QWidget *widget)
{
    static const QHash<QString, int> fits{{QStringLiteral("fitoriginal"), ImageZoomView::FitOriginal},
                                          {QStringLiteral("fitsmart"), ImageZoomView::FitSmart},
                                          {QStringLiteral("fitscreen"), ImageZoomView::FitScreen},
                                          {QStringLiteral("fitscreenfull"), ImageZoomView::FitScreenFull}};
    if (fits.contains(cmd)) {
        // The fit is set before updateFitButton() runs, so that the button follows the new fit and
        // not the previous one.
        mZoomView->setScaleToFit(fits.value(cmd));
        updateFitButton();
    } else if (cmd == QLatin1String("scaledown")) {
        mZoomView->processKeyPress(Qt::Key_Minus);
    } else if (cmd == QLatin1String("scaleup")) {
        mZoomView->processKeyPress(Qt::Key_Plus);
    } else if (cmd == QLatin1String("option")) {
        Q_EMIT optionRequested(widget);
        showCursor(false);
    } else {
        // Reached by names that none of the branches above took. A name missing from the table
        // triggers nothing.
        for (const auto &command : tableCommands()) {
            if (command.first == cmd)
                mViewerActions->triggerAction(command.second);
        }
    }
}

void FullScreenView::_updateCommandVisibility()
{
    // A command the table cannot run here (a service absent, no sharing, no editor
    // tab) has no button either.
    for (const auto &command : tableCommands()) {
        bool available = mViewerActions->isAvailable(command.second);
        // Edit needs both conditions: without a factory for "editor" its button is hidden even if
        // the action table reports the command as available.
        if (command.second == ViewerActions::Edit)
            available = available && CommTabRegistry::hasFactory(QStringLiteral("editor"));
        // The bar may have no button for a command, in which case the entry is skipped.
        if (CoIconButton *button = mControlBar->button(command.first))
            button->setVisible(available);
    }
}

// ---------------------------------------------------------------- action handler

QList<QString> FullScreenView::selectedPathList()
{
    // The path comes from the zoom view, not from the strip's row, so commands act on the picture
    // being shown. The list holds one path, or none while no image is set.
    const QString path = mZoomView->imagePath();
    if (path.isEmpty())
        return {};
    return {path};
}

int FullScreenView::flaggedPathCount(int)
{
    return 0;
}

QList<QString> FullScreenView::flaggedPathList(int)
{
    return {};
}

bool FullScreenView::handleAction(int actionCode)
{
    // True tells the caller that the code was dealt with here, even if the user declined, as when
    // a deletion is cancelled. False leaves the code to the caller.
    switch (actionCode) {
    case ViewerActions::Close:
        close();
        return true;
    case ViewerActions::Slideshow:
        mSlideshowButton->click();
        return true;
    case ViewerActions::Settings:
        mControlBar->clickOptionButton();
        return true;
    case ViewerActions::Edit:
        _editCurrent();
        return true;
    case ViewerActions::Play:
        mPlayButton->click();
        return true;
    case ViewerActions::ShowInfo:
        // Goes through the key handler and so shares its rule: while an animation is visible, this
        // does nothing.
        processShortcut(QKeySequence(Qt::Key_I));
        return true;
    case ViewerActions::Delete:
        _deleteCurrent();
        return true;
    case ViewerActions::ShowGps:
        mGpsButton->click();
        return true;
    default:
        return false;
    }
}

void FullScreenView::_editCurrent()
{
    // Taken before close(), because a closed view may no longer have an image path. The view
    // closes even when there is nothing to edit.
    const QList<QString> paths = selectedPathList();
    close();
    if (paths.isEmpty())
        return;
    // Lives on the stack, so receivers of tabRequested() have to read it during the emit and must
    // not keep its address.
    QMimeData mimeData;
    MimeUtils::setMimeData(&mimeData, paths.first());
    Q_EMIT tabRequested(QStringLiteral("editor"), mimeData, QStringLiteral("open"));
}

void FullScreenView::_deleteCurrent()
{
    // Stopped before the question is asked: a slideshow running on could move mCurrentRow, and the
    // row removed below would then belong to another file.
    setAutoPlay(false, false);
    const QString path = mZoomView->imagePath();
    if (path.isEmpty() || mModel->rowCount() <= 0)
        return;
    // The photo as it is when the user asks, so that the answer to the question
    // goes for that file alone.
    if (!ImageFileModel::trashFile(FileItem(path)))
        return;
    Q_EMIT fileChanged(path, path);
    // Raised just for the length of removeRows(), so that code called from within it can tell a
    // removal from a normal change of row.
    mRemoving = true;
    mModel->removeRows(mCurrentRow, 1);
    mRemoving = false;
    const int count = mModel->rowCount();
    if (count <= 0) {
        close();
        return;
    }
    // The following photo moves up into the freed row; after the last row it wraps to the first.
    // Of five rows, deleting row 2 leaves row 2 current, now holding the former row 3; deleting
    // row 4 leaves four rows, so row 0 is next.
    const int row = mCurrentRow < count ? mCurrentRow : 0;
    _setStripRow(row);
    // The row number is often the same as before although its file is not, hence the forced
    // reload.
    jumpTo(row, true);
}

// ---------------------------------------------------------------- buttons and menus

void FullScreenView::onButtonClicked()
{
    QObject *button = sender();
    if (button == mSlideshowButton) {
        setAutoPlay(!mAutoPlay, true);
    } else if (button == mGpsButton) {
        setAutoPlay(false, false);
        const IMG::ExifGpsTag gps = mExif.gpsTag();
        // Starts at 0, so the view stays open unless showLocation() succeeds and also sets 1.
        int result = 0;
        if (MapService::showLocation(window(), gps.latitude, gps.longitude, &result) && result == 1)
            close();
    } else if (button == mPlayButton) {
        setAutoPlay(false, false);
        // The play button carries the file to play in its dynamic properties, which must be set
        // before the click. A format not named below starts nothing.
        const QString format = mPlayButton->property("_format").toString();
        const QString path = mPlayButton->property("_path").toString();
        if (format == QLatin1String("gif")) {
            if (!mGifPlayer)
                mGifPlayer = new GifPlayerWidget(this);
            // Geometry and both rectangles precede startPlay(), which works out its end rectangle
            // from them. A non-empty still rectangle wins; otherwise the picture is limited to 0.9
            // of the view, for example 1728 by 972 in 1920 by 1080. The zoom grows out of the play
            // button.
            mGifPlayer->setGeometry(rect());
            mGifPlayer->setBoundingRect(rect());
            // The view covers the whole of this one: its coordinates are the player's.
            mGifPlayer->setStillRect(mZoomView->shownImageRect());
            mGifPlayer->startPlay(path, mPlayButton->property("_imageSize").toSize(), mPlayButton->geometry());
        } else if (format == QLatin1String("video") || format == QLatin1String("audio")) {
            // exec() runs its own event loop, in which the dialog can be destroyed along with its
            // parent window. The guarded pointer is null then, and deleteLater() is skipped.
            QPointer<VideoPlayDialog> dialog = new VideoPlayDialog(window());
            dialog->exec(path);
            if (dialog)
                dialog->deleteLater();
        }
    }
}

void FullScreenView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    const QString path = mZoomView->imagePath();
    FileItem item(path);
    item.setExif(mExif);
    item.flag = ThumbnailDatabase::instance()->flag(path);
    showCursor(false);
    mViewerActions->showContextMenu(event->globalPos(), 1, &item, false);
    // Restarted once the menu call returns, so the delay before the pointer hides counts from
    // here.
    mCursorTimer->start();
}

void FullScreenView::onInfoDetailEditMetaRequested(const QString &filePath)
{
    mViewerActions->showMetaDataEditDialog({filePath});
}

// ---------------------------------------------------------------- file changes

void FullScreenView::onFileChanged(const QString &srcFilePath, const QString &dstFilePath)
{
    // Equal paths mean that the file's own content changed, so picture and model entry are
    // reloaded if it is on screen. A change from a.jpg to b.jpg, or to a photo not shown, is just
    // passed on.
    if (srcFilePath == dstFilePath && srcFilePath == mZoomView->imagePath()) {
        mZoomView->loadImage(srcFilePath);
        mModel->reloadFile(srcFilePath);
    }
    Q_EMIT fileChanged(srcFilePath, dstFilePath);
}

void FullScreenView::onFileRenamed(const QString &srcFilePath, const QString &dstFilePath)
{
    // The model is renamed first, because _pathOf(mCurrentRow) below has to give the new name.
    mModel->replaceFile(srcFilePath, dstFilePath);
    if (srcFilePath == mZoomView->imagePath()) {
        // The photo on screen goes on under its new name, so that the commands that
        // follow act on the file as it is now called.
        mZoomView->unloadImage(srcFilePath);
        mZoomView->loadImagesCurrentFirst({_pathOf(mCurrentRow)}, _aheadList(mCurrentRow, true));
        mZoomView->setImagePath(dstFilePath, 0);
        updateInfoView();
    }
    Q_EMIT fileRenamed(srcFilePath, dstFilePath);
}

void FullScreenView::onFileFlagChanged(const QList<QString> &, int)
{
    // The arguments are not needed: whichever files were flagged, the buttons are refreshed for
    // the photo on screen.
    mControlBar->updateFlagButtons(mZoomView->imagePath());
}

void FullScreenView::onVideoThumbnailChanged(const QString &filePath)
{
    // A thumbnail that arrives after the user has stepped on must not replace the picture now
    // shown.
    if (filePath != mZoomView->imagePath())
        return;
    mZoomView->loadImage(filePath);
    mModel->reloadThumbnail(filePath);
}
