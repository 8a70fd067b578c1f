#pragma once

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

// One photo of the print list: the photo as loaded with its optional filtered
// version (editedImage, from the strip's quick filters), its strip thumbnail and
// the caption printed under it (title). Folder and path are empty for a pasted
// image and for the frames of an animated GIF. A copyable value; its images and
// texts are implicitly shared.
struct PrintListItem
{
    QString folder;
    QString fileName;
    QString filePath;
    QImage image;
    QImage thumbnail;
    QImage editedImage;
    QString title;

    // The photo that is printed: the filtered one when there is one.
    QImage qImage() const { return editedImage.isNull() ? image : editedImage; }
    QSize size() const { return qImage().size(); }
};

Q_DECLARE_METATYPE(PrintListItem)
