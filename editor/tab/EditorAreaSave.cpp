// The editing context's saving: flattening the objects into the picture, the save
// dialog shown or driven by the save shortcuts, keeping name and saved state in
// step afterwards, and the result of a photo handed over to the editor-only window.
#include "EditorArea.h"

#include "EditorBrushLayer.h"
#include "EditorImageItem.h"
#include "EditorObjectLayer.h"
#include "EditorSaveDialog.h"
#include "EditorSaver.h"
#include "EditorTopFrame.h"
#include "FS.h"
#include "HistoryManager.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>


namespace {
void showMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void EditorArea::_commitPending()
{
    if (mObjectLayer)
        mObjectLayer->commitStateChange();
    if (mBrushLayer)
        mBrushLayer->apply();
}

QImage EditorArea::flattenedImage(bool grow)
{
    if (mObjectLayer && mObjectLayer->hasItem())
        return mObjectLayer->toImage(-1, imageItem()->clone(true), grow);
    // Nothing drawn over or around the picture: it is saved as it is.
    if (mImageItem->decorationMode() == 0)
        return mImage.qImage();
    EditorImageItem *item = imageItem();
    if (item->isShadowPending())
        item->updateShadow(true);
    return item->renderImage();
}

bool EditorArea::_flattenedCopy(bool grow, IMG::Image &image)
{
    const QImage flat = flattenedImage(grow);
    if (flat.isNull()) {
        showMessage(this, tr("msg/failedtosave"));
        return false;
    }
    image = mImage;
    image.setQImage(flat);
    return true;
}

EditorSaveDialog *EditorArea::_createSaveDialog(const IMG::Image &image)
{
    auto *dialog = new EditorSaveDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setImage(mImagePath, mImageName, image, mHistoryManager->isSaved(),
                     mSourceFileKnown ? &mSourceFile : nullptr);
    connect(dialog, &EditorSaveDialog::saved, this, &EditorArea::onImageSaved);
    return dialog;
}

bool EditorArea::saveImage()
{
    if (mImage.isNull())
        return false;
    _commitPending();
    bool grow = false;
    if (mObjectLayer && mObjectLayer->hasItem() && !mObjectLayer->isAllItemsInRect(mImageItem->boundingRect())) {
        QMessageBox box(QMessageBox::NoIcon, QString(), tr("save/expandsize"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Yes);
        const int answer = box.exec();
        if (answer == QMessageBox::Yes)
            grow = true;
        else if (answer != QMessageBox::No)
            return false;
    }
    IMG::Image image;
    if (!_flattenedCopy(grow, image))
        return false;
    EditorSaveDialog *dialog = _createSaveDialog(image);
    return dialog->exec() == QDialog::Accepted;
}

void EditorArea::_connectShortcutSave(EditorSaveDialog *dialog)
{
    connect(dialog, &EditorSaveDialog::saveStarted, this, &EditorArea::onImageSaveStarted);
    connect(dialog, &EditorSaveDialog::saveFinished, this, &EditorArea::onImageSaveFinished);
}

void EditorArea::_finishShortcutSave(EditorSaveDialog *dialog)
{
    if (!dialog->isSaving())
        dialog->deleteLater();
}

void EditorArea::saveImageByShortcut(bool ask)
{
    if (mImage.isNull())
        return;
    _commitPending();
    IMG::Image image;
    if (!_flattenedCopy(false, image))
        return;
    EditorSaveDialog *dialog = _createSaveDialog(image);
    _connectShortcutSave(dialog);
    if (dialog->saveByShortcut(ask)) {
        _finishShortcutSave(dialog);
        return;
    }
    // No direct save (unchanged, no file, a format that cannot be written): the
    // dialog shows its own overlay.
    disconnect(dialog, &EditorSaveDialog::saveStarted, this, &EditorArea::onImageSaveStarted);
    disconnect(dialog, &EditorSaveDialog::saveFinished, this, &EditorArea::onImageSaveFinished);
    dialog->exec();
}

void EditorArea::saveProjectByShortcut()
{
    if (mImage.isNull())
        return;
    _commitPending();
    // The project keeps objects and decoration apart: nothing is flattened.
    EditorSaveDialog *dialog = _createSaveDialog(mImage);
    _connectShortcutSave(dialog);
    dialog->saveProjectByShortcut();
    _finishShortcutSave(dialog);
}

void EditorArea::onImageSaveStarted()
{
    showWaiting(false, 500);
}

void EditorArea::onImageSaveFinished()
{
    hideWaiting();
    if (auto *dialog = qobject_cast<EditorSaveDialog *>(sender())) {
        dialog->close();
        dialog->deleteLater();
    }
}

void EditorArea::onImageSaved(bool isFileChanged, QString path)
{
    if (isFileChanged) {
        const QFileInfo info(path);
        setImagePath(info.absolutePath());
        setImageName(info.fileName());
    }
    // The file now holds the whole picture as edited.
    mSourceDamaged = false;
    mHistoryManager->setSaved();
    updateInfo();
}

bool EditorArea::saveImageForExtension()
{
    _commitPending();
    if (mHistoryManager->isSaved())
        return true;
    IMG::Image image;
    if (!_flattenedCopy(false, image))
        return false;

    QString target = mImagePath + QLatin1Char('/') + mImageName;
    QString format;
    if (mExtensionOverwrite) {
        format = mImage.format();
        if (!IMG::Image::isWritableFormat(format))
            format = QStringLiteral("jpeg");
    } else {
        // Beside the hand-over copy, and only as a new file: a path handed over on
        // the command line must not make the editor replace another file.
        target += QStringLiteral(".jpg");
        format = QStringLiteral("jpeg");
    }
    const int quality = format == QLatin1String("jpeg") ? 95 : -1;

    QEventLoop loop;
    auto *saver = new EditorSaver(this);
    connect(saver, &EditorSaver::started, this, &EditorArea::onExtensionImageSaveStarted);
    connect(saver, &EditorSaver::finished, this, &EditorArea::onExtensionImageSaveFinished);
    connect(saver, &EditorSaver::finished, &loop, &QEventLoop::quit);
    mExtensionSaveSucceeded = false;
    // Over the hand-over file only while it is still the file read.
    const bool bound = mExtensionOverwrite && mSourceFileKnown;
    saver->saveImage(image, target, format, quality, mExtensionOverwrite, bound ? &mSourceFile : nullptr);
    loop.exec();
    delete saver;
    if (!mExtensionSaveSucceeded)
        showMessage(this, mExtensionSaveError.isEmpty() ? tr("msg/failedtosave") : mExtensionSaveError);
    return mExtensionSaveSucceeded;
}

void EditorArea::onExtensionImageSaveStarted()
{
    showWaiting(false, 500);
}

void EditorArea::onExtensionImageSaveFinished(QString, bool success, QString error)
{
    hideWaiting();
    mExtensionSaveSucceeded = success;
    mExtensionSaveError = error;
    // A failed write keeps the edit unsaved and the copy in place.
    if (!success)
        return;
    mHistoryManager->setSaved();
    if (!mExtensionOverwrite && mSourceFileKnown) {
        // The extension takes the result once its copy is gone; only the file read,
        // as it was read, is removed: not what someone put at its name since.
        FS::removeFile(mImagePath + QLatin1Char('/') + mImageName, mSourceFile);
    }
}
