#pragma once

#include "AniGifListItem.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantMap>

class AniGifListModel;
class AniGifSaver;
class QIODevice;

// The frames of an animation as the save thread reads them: copies of the rows
// (implicitly shared, no pixels copied) taken on the GUI thread, so that the list
// may change while the save thread renders.
struct AniGifSaveFrames
{
    QList<AniGifListItem> items;
    // Output frames one transition takes.
    int transitionFrames = 10;
    // Output frames the list expects (the closing frame after a last transition
    // not counted).
    int totalFrames = 0;

    // The frames written: the expected ones and the closing frame.
    int outputFrames() const;

    static AniGifSaveFrames fromModel(const AniGifListModel *model);
};

Q_DECLARE_METATYPE(AniGifSaveFrames)

// Renders an animation into a GIF on the thread it lives on: every row painted
// with AniGifListItem::drawFrame, a row with a transition followed by its steps
// into the next row (the last row into the first, then the first row once more),
// written by one AniGifSaver per call with the comment "Lumivandra".
class AniGifSaveWorker : public QObject
{
    Q_OBJECT

public:
    AniGifSaveWorker();

    // The same as process into a device the caller keeps open (and owns).
    void processDevice(const AniGifSaveFrames &frames, QIODevice *device, const QSize &size, int numLoop,
                       const QVariantMap &textInfo);

public Q_SLOTS:
    void process(AniGifSaveFrames frames, QString filePath, QSize size, int numLoop, QVariantMap textInfo);

Q_SIGNALS:
    void progressChanged(int progress, int frames, qlonglong bytes);
    void success(QString filePath);
    void error(QString error);

private:
    // Opens through open, renders and closes; emits success(target) or error.
    template<typename Open>
    void _run(const AniGifSaveFrames &frames, const QSize &size, const QVariantMap &textInfo,
              const QString &target, Open open);
};
