// The loupe's commands: its keys, the top-bar buttons, the control bar's command
// words, the action table's questions, menus, playback and file changes.
#include "LoupeView.h"

#include "CoIconButton.h"
#include "FS.h"
#include "FileItem.h"
#include "FullScreenControlFrame.h"
#include "GifPlayerWidget.h"
#include "ImageFileModel.h"
#include "ImageZoomViewLoader.h"
#include "LoupeZoomView.h"
#include "MimeUtils.h"
#include "ThumbnailDatabase.h"
#include "VideoPlayDialog.h"
#include "ViewerActions.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>

// ---- keys

void LoupeView::onShortcutActivated()
{
    // Acts only when a QShortcut's signal invokes the slot; with any other sender the cast gives
    // null and nothing happens.
    if (auto *shortcut = qobject_cast<QShortcut *>(sender()))
        processShortcut(shortcut->key());
}

// Serves the shortcuts and also the Escape key from keyPressEvent(), so both ways in obey the same
// rule while an animation plays.
void LoupeView::processShortcut(const QKeySequence &sequence)
{
    // Only the first key of the sequence counts, and its value includes the modifiers, so
    // Ctrl+Left does not match Qt::Key_Left below. An empty sequence becomes 0, which no case
    // matches.
    const int key = sequence.isEmpty() ? 0 : sequence[0];
    const bool escape = key == Qt::Key_Escape || key == Qt::Key_Space;
    if (mGifPlayer && mGifPlayer->isVisible()) {
        // While an animation plays, only Escape (and Space) reach it: they stop it.
        if (escape)
            mGifPlayer->stopPlay();
        // Returns for the other keys too, so that an arrow key cannot change the file underneath a
        // running animation.
        return;
    }
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        emit finished(0, currentPath());
        break;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        // The keys pass false for lockIndex, whereas the top bar's arrow buttons pass true in
        // onButtonClicked().
        backward(false);
        break;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        forward(false);
        break;
    case Qt::Key_I:
        emit infoRequested();
        break;
    case Qt::Key_G:
        currentCell()->clickMapButton();
        break;
    default:
        break;
    }
}

void LoupeView::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken before the cell sees it, so a cell that handles the key cannot keep the
    // animation or the loupe open. Other keys go to the current cell first and reach QFrame only
    // when the cell reports them as not handled.
    if (event->key() == Qt::Key_Escape) {
        processShortcut(QKeySequence(Qt::Key_Escape));
        return;
    }
    if (!currentCell()->processKeyPress(event->key()))
        QFrame::keyPressEvent(event);
}

void LoupeView::keyReleaseEvent(QKeyEvent *event)
{
    // Releases take the same path as presses, so a cell that acts while a key is held also learns
    // when it is let go.
    if (!currentCell()->processKeyRelease(event->key()))
        QFrame::keyReleaseEvent(event);
}

// ---- buttons and commands

void LoupeView::onButtonClicked()
{
    auto *button = qobject_cast<CoIconButton *>(sender());
    if (!button)
        return;
    // The number sent with finished() tells the receiver where to go next: 0 closes, 1 is the
    // grid, 2 the list and 3 full screen; handleAction() adds 4 for the slideshow. The loupe's own
    // mode button leads nowhere, so a click only sets its check again.
    if (button == mCloseButton)
        emit finished(0, currentPath());
    else if (button == mBackwardButton)
        backward(true);
    else if (button == mForwardButton)
        forward(true);
    else if (button == mGridButton)
        emit finished(1, currentPath());
    else if (button == mListButton)
        emit finished(2, currentPath());
    else if (button == mFullScreenButton)
        emit finished(3, currentPath());
    else if (button == mLoupeButton)
        mLoupeButton->setChecked(true);
    else if (button == mOneUpButton)
        setViewCount(1);
    else if (button == mTwoUpButton)
        setViewCount(2);
}

// Looks the word up in the fit table first, then among the zoom and option words, then in the
// action table; an unknown word does nothing. A new command needs an entry in one of the tables or
// a branch of its own.
void LoupeView::onCommandRequested(const QString &cmd, QWidget *widget)
{
    static const QHash<QString, int> fits{{QStringLiteral("fitoriginal"), ImageZoomView::FitOriginal},
                                          {QStringLiteral("fitsmart"), ImageZoomView::FitSmart},
                                          {QStringLiteral("fitscreen"), ImageZoomView::FitScreen},
                                          {QStringLiteral("fitscreenfull"), ImageZoomView::FitScreenFull}};
    static const QHash<QString, int> actions{{QStringLiteral("flagpick"), ViewerActions::FlagPicked},
                                             {QStringLiteral("flagreject"), ViewerActions::FlagRejected},
                                             {QStringLiteral("unflag"), ViewerActions::FlagNone},
                                             {QStringLiteral("delete"), ViewerActions::Delete},
                                             {QStringLiteral("rotate270"), ViewerActions::RotateLeft},
                                             {QStringLiteral("rotate90"), ViewerActions::RotateRight},
                                             {QStringLiteral("edit"), ViewerActions::Edit},
                                             {QStringLiteral("share"), ViewerActions::SharePopup},
                                             {QStringLiteral("info"), ViewerActions::ShowInfo}};
    if (fits.contains(cmd)) {
        currentCell()->setScaleToFit(fits.value(cmd));
        updateFitButton();
    } else if (cmd == QLatin1String("scaledown")) {
        // Zooming by command borrows the cell's plus and minus keys, so the bar and the keyboard
        // step the scale through the same code.
        currentCell()->processKeyPress(Qt::Key_Minus);
    } else if (cmd == QLatin1String("scaleup")) {
        currentCell()->processKeyPress(Qt::Key_Plus);
    } else if (cmd == QLatin1String("option")) {
        emit optionRequested(widget);
    } else if (actions.contains(cmd)) {
        mViewerActions->triggerAction(actions.value(cmd));
    }
}

// ---- the action table's questions

QList<QString> LoupeView::selectedPathList()
{
    // Holds at most one path. Without a current file the list is empty, not a list with an empty
    // string in it, so callers can test it with isEmpty().
    const QString path = currentPath();
    return path.isEmpty() ? QList<QString>() : QList<QString>{path};
}

int LoupeView::flaggedPathCount(int flag)
{
    // The model's counters 18 to 20 count the unflagged, picked and rejected files.
    if (flag < 0 || flag > 2)
        return 0;
    // For example, flag 1 (picked) reads counter 19. The range check above keeps other flags from
    // reading an unrelated counter.
    return mModel->counter(18 + flag);
}

QList<QString> LoupeView::flaggedPathList(int flag)
{
    QList<QString> paths;
    // Walks the whole model, so the paths come in the model's order and the cost grows with the
    // number of files.
    for (const FileItem &item : mModel->itemList())
        if (item.flag == flag)
            paths << item.filePath;
    return paths;
}

// True means the loupe has dealt with the action, even if there was no file to act on, as with
// Edit on an empty list; false reports that the code is not one of the loupe's.
bool LoupeView::handleAction(int actionCode)
{
    switch (actionCode) {
    case ViewerActions::Close:
        emit finished(0, currentPath());
        return true;
    case ViewerActions::Slideshow:
        emit finished(4, currentPath());
        return true;
    case ViewerActions::Settings:
        mControlFrame->clickOptionButton();
        return true;
    case ViewerActions::Edit: {
        const QList<QString> paths = selectedPathList();
        if (!paths.isEmpty()) {
            // The data lives on the stack for the length of the emit, so a receiver has to read
            // what it needs before it returns.
            QMimeData mimeData;
            MimeUtils::setMimeData(&mimeData, paths.first());
            emit tabRequested(QStringLiteral("editor"), mimeData, QStringLiteral("open"));
        }
        return true;
    }
    case ViewerActions::Play:
        currentCell()->clickPlayButton();
        return true;
    case ViewerActions::ShowInfo:
        emit infoRequested();
        return true;
    case ViewerActions::Delete:
        _deleteCurrent();
        return true;
    case ViewerActions::ShowGps:
        currentCell()->clickMapButton();
        return true;
    default:
        return false;
    }
}

void LoupeView::_deleteCurrent()
{
    // The row is noted before the file goes, because fileChanged() may move the selection and the
    // comparison below needs the old position.
    const int oldRow = mSelectionModel->currentIndex().row();
    const QString path = currentPath();
    if (path.isEmpty())
        return;
    // The list's record of the photo: only the file it was made of goes.
    const QModelIndex row = mModel->index(path);
    // A failed move to the trash ends here, with the list, the selection and the cell unchanged. A
    // file without a row in the model is trashed by an item built from its path.
    if (!ImageFileModel::trashFile(row.isValid() ? row.data(ImageFileModel::FileItemRole).value<FileItem>()
                                                 : FileItem(path)))
        return;
    // The tab drops the row; the selection then stands on the row above it.
    emit fileChanged(path, path);
    const int newRow = mSelectionModel->currentIndex().row();
    // Moves on to the file that followed the deleted one. With row 5 deleted and the selection now
    // on row 4, one step leads to row 5, where the next file has moved up. With row 0 deleted the
    // selection cannot stand lower, so no step is made.
    if (oldRow >= 0 && newRow >= 0 && newRow < oldRow)
        adjustCurrentRow(1);
    // Needed even when the row number is the same as before, since another file may now stand in
    // that row.
    updateCurrent(1);
}

// ---- requests of the cells

void LoupeView::onZoomViewPressed()
{
    setZoomViewIndex(qobject_cast<LoupeZoomView *>(sender()));
}

void LoupeView::onZoomViewDoubleClicked()
{
    // The clicked cell has to become current first, because currentPath() would otherwise name the
    // other cell's file.
    setZoomViewIndex(qobject_cast<LoupeZoomView *>(sender()));
    emit finished(0, currentPath());
}

void LoupeView::onZoomViewActionRequested(int actionCode)
{
    // Same order here: the action table asks selectedPathList() for its file, and that answers for
    // the current cell.
    setZoomViewIndex(qobject_cast<LoupeZoomView *>(sender()));
    mViewerActions->triggerAction(actionCode);
}

void LoupeView::onContextMenuRequested(const QPoint &pos, const QString &filePath, const IMG::Exif &exif)
{
    setZoomViewIndex(qobject_cast<LoupeZoomView *>(sender()));
    // The item stays blank when the cell shows no file, and the menu then gets a count of 0.
    // Otherwise it is put together from the path, the Exif data the cell already holds and the
    // flag stored in the database, so the file need not be in the model.
    FileItem item;
    if (!filePath.isEmpty()) {
        item = FileItem(filePath);
        item.setExif(exif);
        item.flag = ThumbnailDatabase::instance()->flag(filePath);
    }
    mViewerActions->showContextMenu(pos, filePath.isEmpty() ? 0 : 1, &item, false);
}

void LoupeView::onInfoMetaMenuRequested(const QPoint &pnt)
{
    const QString path = currentPath();
    const QModelIndex index = path.isEmpty() ? QModelIndex() : mModel->index(path);
    // Unlike the context menu, this one needs the model's own record, so a file without a row gets
    // no menu.
    if (!index.isValid())
        return;
    const FileItem item = index.data(ImageFileModel::FileItemRole).value<FileItem>();
    mViewerActions->showMetaMenu(pnt, 1, &item);
}

void LoupeView::onZoomViewPlayRequested(const QString &format, const QString &path, const QSize &imageSize,
                                        const QRect &startRect)
{
    setZoomViewIndex(qobject_cast<LoupeZoomView *>(sender()));
    if (format == QLatin1String("gif")) {
        // The player is made at the first animation and kept for later ones, so the signal is
        // connected just once. Until then mGifPlayer is null, which processShortcut() checks for.
        if (!mGifPlayer) {
            mGifPlayer = new GifPlayerWidget(this);
            connect(mGifPlayer, &GifPlayerWidget::stopped, this, &LoupeView::onGifPlayerStopped);
        }
        // The player covers the whole loupe, not just the cell, so its rectangles must be in the
        // loupe's coordinates. The start rectangle arrives in global ones and is mapped; its size
        // stays as it is.
        mGifPlayer->setGeometry(rect());
        mGifPlayer->setBoundingRect(rect());
        mGifPlayer->setStillRect(_stillRect());
        mGifPlayer->startPlay(path, imageSize, QRect(mapFromGlobal(startRect.topLeft()), startRect.size()));
    } else if (format == QLatin1String("video") || format == QLatin1String("audio")) {
        // exec() runs its own event loop, during which the window may be destroyed and take its
        // child dialog along. The QPointer is then null and the dialog is not touched again.
        QPointer<VideoPlayDialog> dialog = new VideoPlayDialog(window());
        dialog->exec(path);
        if (dialog)
            dialog->deleteLater();
    }
}

void LoupeView::onGifPlayerStopped()
{
}

QRect LoupeView::_stillRect() const
{
    const LoupeZoomView *cell = currentCell();
    const QRect shown = cell ? cell->shownImageRect() : QRect();
    // Only the corner needs mapping. In a cell placed at x 800, an image shown at (10, 20) lies at
    // (810, 20) in the loupe.
    return shown.isEmpty() ? QRect() : QRect(cell->mapTo(this, shown.topLeft()), shown.size());
}

// ---- files changed elsewhere

LoupeZoomView *LoupeView::_visibleCellOf(const QString &path) const
{
    // Cells from mViewCount on are skipped, since they are not on screen. If two visible cells
    // show the same path, the first one is returned.
    for (int k = 0; k < mViewCount; ++k)
        if (mCells.at(k)->imagePath() == path)
            return mCells.at(k);
    return nullptr;
}

void LoupeView::onFileChanged(const QString &srcFilePath, const QString &dstFilePath)
{
    // Equal paths mean that the file was changed in place, so a visible cell needs its image
    // loaded again. The signal is passed on in either case, whether or not a cell shows the file.
    if (srcFilePath == dstFilePath) {
        if (LoupeZoomView *cell = _visibleCellOf(srcFilePath)) {
            mLoader->loadImage(srcFilePath);
            if (cell == currentCell())
                updateInfoView();
        }
    }
    emit fileChanged(srcFilePath, dstFilePath);
}

void LoupeView::onFileRenamed(const QString &srcFilePath, const QString &dstFilePath)
{
    if (LoupeZoomView *cell = _visibleCellOf(srcFilePath)) {
        // The loader works by path, so the old name is dropped and the new one requested before
        // the cell switches to it. Direction 0 goes with a photo that stays the same and only
        // changes its name.
        mLoader->unloadImage(srcFilePath);
        mLoader->loadImage(dstFilePath);
        cell->setImagePath(dstFilePath, 0);
        if (cell == currentCell())
            updateInfoView();
    }
    emit fileRenamed(srcFilePath, dstFilePath);
}

void LoupeView::onFileFlagChanged(const QList<QString> &, int)
{
    // The arguments are ignored: the control bar and each visible cell look up the flag of their
    // own file again, which is right for any set of changed paths.
    mControlFrame->updateFlagButtons(currentPath());
    for (int k = 0; k < mViewCount; ++k)
        mCells.at(k)->updateFlagButtons(mCells.at(k)->imagePath());
}

void LoupeView::onVideoThumbnailChanged(const QString &filePath)
{
    // The path alone decides, so a video in the cell that is not current is refreshed as well.
    if (_visibleCellOf(filePath))
        mLoader->loadImage(filePath);
}
