// The editing context's editor projects: gathering the history's pictures, the
// decoration and the objects into a container writer, and rebuilding the editor
// with its undo steps from a container that was read.
#include "EditorArea.h"

#include "EditorImageItem.h"
#include "EditorModeFrame.h"
#include "EditorObjectLayer.h"
#include "EditorProjectFile.h"
#include "EditorTopFrame.h"
#include "HistoryManager.h"
#include "IMGLVQ.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"

#include <QFileInfo>

QList<QImage> EditorArea::createProjectImageList()
{
    return mHistoryManager->createImageList();
}

void EditorArea::saveProject(ProjectWriter *writer, const QList<QImage> &images)
{
    using namespace EditorProjectFile;
    QVariantMap project;
    project.insert(QStringLiteral("version"), kVersion);
    const QPoint dpi = imageDpi();
    const int dpmX = dotsPerMeter(dpi.x());
    const int dpmY = dotsPerMeter(dpi.y());

    QStringList names;
    for (int i = 0; i < images.size(); ++i) {
        const QString name = QStringLiteral("%1.png").arg(i);
        writer->add(name, withDotsPerMeter(images.at(i), dpmX, dpmY));
        names << name;
    }
    project.insert(QStringLiteral("imageList"), names);

    // The picture the project stands for elsewhere (the viewer, thumbnails) is the
    // composed one: the photo with its border or frame and its objects.
    QImage picture;
    QString pictureName;
    const bool hasObjects = mObjectLayer && !mObjectLayer->activeItemList(true).isEmpty();
    if (hasObjects || mImageItem->decorationMode() != 0) {
        QImage flat = hasObjects ? mObjectLayer->toImage(-1, imageItem()->clone(true), false) : flattenedImage(false);
        flat.setDotsPerMeterX(dpmX);
        flat.setDotsPerMeterY(dpmY);
        picture = flat;
        pictureName = QStringLiteral("image.png");
        writer->add(pictureName, flat);
    } else if (!images.isEmpty()) {
        picture = images.last();
        pictureName = names.last();
    }

    // Both are made on the thread that writes the container.
    writer->add(
        QStringLiteral("thumbnail.png"),
        [picture, dpmX, dpmY] {
            QImage small = thumbnail(picture);
            if (small.isNull())
                return QByteArray();
            // Scaled pictures are new; an unscaled one is shared and gets a view.
            small = withDotsPerMeter(small, dpmX, dpmY);
            QByteArray bytes;
            IMG::Image(small).writeMem(bytes, QStringLiteral("png"), -1);
            return bytes;
        },
        true);
    const IMG::Exif metadata = exif();
    writer->add(QStringLiteral("meta.jpg"), [metadata] { return metaJpeg(metadata); }, true);

    project.insert(QStringLiteral("decoration"), mImageItem->saveDecoration());
    if (mObjectLayer)
        project.insert(QStringLiteral("object"), mObjectLayer->saveProject());
    writer->add(QStringLiteral("lvqproject.json"), project);

    QVariantMap info;
    info.insert(QStringLiteral("version"), 1);
    info.insert(QStringLiteral("format"), QStringLiteral("lvqproject"));
    const QSize size = picture.isNull() ? mImage.size() : picture.size();
    info.insert(QStringLiteral("width"), size.width());
    info.insert(QStringLiteral("height"), size.height());
    info.insert(QStringLiteral("thumbnail"), QStringLiteral("thumbnail.png"));
    info.insert(QStringLiteral("image"), pictureName);
    info.insert(QStringLiteral("meta"), QStringLiteral("meta.jpg"));
    writer->add(QStringLiteral("lvqinfo.json"), IMG::LVQ::encodeInfo(info));
}

bool EditorArea::loadProject(ProjectReader *reader)
{
    mTopFrame->setMode(EditorTopFrame::BasicMode);
    EditorProjectFile::Content content;
    if (!EditorProjectFile::read(*reader, content))
        return false;

    IMG::Image image(content.images.first());
    image.setExif(content.exif);
    const QFileInfo file(reader->filePath());
    loadImage(file.absolutePath(), file.fileName(), image);

    mImageItem->restoreDecoration(content.decoration, false);
    // Objects belong to an object layer only.
    // Every object added would notify a change; the history holds no entry for them,
    // and every entry, the loaded picture's too, names the one snapshot taken after
    // them: undoing back to the project as it was opened keeps its objects.
    if (mObjectLayer && content.objects.isValid()) {
        mLoadingObjects = true;
        mObjectLayer->loadProject(content.objects);
        mObjectLayer->clearSelection();
        mLoadingObjects = false;
        mObjectLayer->saveState();
        QVariantMap first = mHistoryManager->entry(0).properties;
        first.insert(QStringLiteral("objectStateIndex"), mObjectLayer->stateIndex());
        mHistoryManager->setEntryProperties(0, first);
    }
    if (mImageItem->decorationMode() != 0) {
        // Pinned like the states after it: the step has no action to replay, and
        // its picture is the original's own buffer.
        mHistoryManager->add(mTopFrame->currentModeFrame(), ActionProperty(), mImage.qImage(), 0, false,
                             historyProperties(), 1);
    }
    for (int i = 1; i < content.images.size(); ++i) {
        const QImage &state = content.images.at(i);
        const bool sizeDiffers = state.size() != mImage.size();
        mImage.setQImage(state);
        updateImage(sizeDiffers, 0);
        mTopFrame->imageChanged();
        // Pinned: these states cannot be rebuilt by replaying.
        mHistoryManager->add(mTopFrame->currentModeFrame(), ActionProperty(), state, 0, true, historyProperties(), 1);
    }
    setImageDpi(content.dpi.x(), content.dpi.y());
    mHistoryManager->setSaved();
    return true;
}
