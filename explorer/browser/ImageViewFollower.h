#pragma once

#include <QString>

class FileDragDropHandler;
class ImageFileModel;
class QAbstractItemView;
class QDropEvent;

// What the thumbnail grid and the details list do alike with a folder file model:
// drops and pastes go into the model's folder, and the files a copy or move brought
// in are read at once, the last of them made current when the operation ends.
namespace ImageViewFollower {

// The folder drops and pastes go into; empty without a model or folder.
QString targetPath(const ImageFileModel *model);
// A drop into the model's folder; ignored without one.
void drop(FileDragDropHandler *handler, QDropEvent *event, const ImageFileModel *model);
void paste(FileDragDropHandler *handler, const ImageFileModel *model);
// One file of a copy or move finished: a new file is added to the model at once and
// becomes the last copied path.
void processed(ImageFileModel *model, bool success, const QString &dstFilePath, QString &lastCopiedPath);
// The operation ended: the last copied file, when the model lists it, becomes
// current and is scrolled into view.
void finished(QAbstractItemView *view, const ImageFileModel *model, const QString &lastCopiedPath);

} // namespace ImageViewFollower
