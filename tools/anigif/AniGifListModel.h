#pragma once

#include "AniGifListItem.h"
#include "PictureListModel.h"

// The frames of the animated GIF tab: the model of its strip and the store of the
// frames, each with its time and its transition into the next. Pictures are held
// to 2048 pixels when both sides are larger, soft transparency is turned into
// on/off transparency by a threshold the user chooses (once per picture, or once
// for the rest of a load), and a GIF gives its frames with their delays. A load
// that gives nothing leaves the model untouched. GUI thread only; the files of a
// load are read side by side, in the background where the tab asks for it, and the
// transparency question runs modally once they are read.
class AniGifListModel : public PictureListModel<AniGifListItem>
{
    Q_OBJECT

public:
    enum Roles {
        FolderRole = StripFolderRole,
        FileNameRole = StripNameRole,
        FilePathRole = StripPathRole,
        ThumbnailRole = StripThumbnailRole,
        ScrollThumbnailRole = StripCachedThumbnailRole,
        DragRole = StripDragRole,
        ItemRole = StripUserDataRole,
        // The source picture; a write makes the thumbnail anew.
        ImageRole = Qt::UserRole + 8,
        // The edited picture; a null one brings back the source's thumbnail.
        EditedImageRole,
        // The picture shown and saved (read only).
        CurrentImageRole,
        // Milliseconds (int), stored as given; a change is announced.
        TimeRole,
        // AniGifListItem::Effect as int; a change is announced.
        EffectRole,
    };

    // A picture larger than this on both sides is scaled to fit it.
    static constexpr int kMaxSide = 2048;
    static constexpr int kDefaultTime = 500;
    static constexpr int kMinTime = 10;
    // The longest time the time box offers.
    static constexpr int kMaxTime = 30000;

    explicit AniGifListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    int defaultTime() const { return mDefaultTime; }
    // Held to kMinTime .. kMaxTime.
    void setDefaultTime(int milliseconds);
    AniGifListItem::Effect defaultEffect() const { return mDefaultEffect; }
    void setDefaultEffect(AniGifListItem::Effect effect) { mDefaultEffect = effect; }

    // Output frames one transition takes.
    int transitionFrameCount() const { return 10; }
    // Output frames of the whole animation.
    int totalFrames() const;

    // The frames one file gives (false: the user cancelled, the load ends).
    bool loadFromPath(const QString &path, QList<AniGifListItem> &items, QVariantMap &options);
    // What the frames of one file are made from, read on any thread: a picture held
    // to the size limit, or a GIF's animation at the size the tab shows (its frames
    // read whole and held to the limit where it does not open as one).
    static PictureFileReader::FilePictures readFrames(const QString &path, qreal scaleFactor);
    bool loadFromImage(const QImage &image, const QString &name, QList<AniGifListItem> &items,
                       QVariantMap &options);
    // Soft transparency to on/off transparency, asking for the threshold unless the
    // load has one ("threshold" in options); false when the user cancelled.
    bool convertImage(const QImage &source, QImage &result, QVariantMap &options);

    // A picture held to kMaxSide when both of its sides are larger.
    static QImage limitSize(const QImage &image);
    // The size limitSize gives a picture of size.
    static QSize limitedSize(const QSize &size);

protected:
    // The frames of what readFrames read: a picture through the transparency question
    // (false: the user cancelled), a GIF's frames with their delays.
    bool rowsFromFile(const QString &path, const PictureFileReader::FilePictures &file,
                      QList<AniGifListItem> &items, QVariantMap &options) override;
    bool loadPicture(const QImage &image, const QString &name, QList<AniGifListItem> &items,
                     QVariantMap &options) override;

private:
    // A frame without folder or path, with the default time and effect.
    AniGifListItem _newFrame(const QImage &image, const QString &fileName) const;

    int mDefaultTime = kDefaultTime;
    AniGifListItem::Effect mDefaultEffect = AniGifListItem::None;
};
