#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPainterPath>
#include <QThread>
#include <QWaitCondition>

// One outline to render: the family's display name, either as a placeholder in
// the application font or as the real preview in the family's own font.
struct FontPreviewRequest {
    QString family;
    QString text;
    bool isDefault = false;
};

// The worker's queue, served from the front: a new request goes to the front, and
// a repeated one is moved there instead of being queued twice, so the rows the
// user is looking at are rendered first. Not locked; the cache guards it.
class FontPreviewQueue
{
public:
    // Queues the request at the front; false when one of the same family and kind
    // was already queued (it is moved to the front instead).
    bool push(const FontPreviewRequest &request);
    bool isEmpty() const { return mRequests.isEmpty(); }
    FontPreviewRequest takeFirst() { return mRequests.takeFirst(); }
    // Drops every real preview, keeping the placeholders in their order.
    void cancelPreviews();
    const QList<FontPreviewRequest> &requests() const { return mRequests; }

private:
    QList<FontPreviewRequest> mRequests;
};

// Renders each family's display name into an outline on a worker thread and keeps
// the outlines for the life of the program; painting scales a cached outline
// instead of laying out text in hundreds of fonts on the GUI thread.
class CoFontPathCache : public QThread
{
    Q_OBJECT

public:
    static CoFontPathCache *instance();
    ~CoFontPathCache() override;

    void createDefaultPath(const QString &family, const QString &text);
    // The best outline available now; queues the real one when it is missing.
    QPainterPath path(const QString &family, const QString &text);
    // Stops the worker and waits for it; later requests are not served.
    void stop();

    // Text laid out as an outline whose bounding rectangle starts at (0, 0).
    static QPainterPath outline(const QFont &font, const QString &text);

public Q_SLOTS:
    void cancelAllRequest();

Q_SIGNALS:
    void cached(QString name, QPainterPath path);

protected:
    void run() override;

private:
    explicit CoFontPathCache(QObject *parent);
    void _queue(const FontPreviewRequest &request);
    static void _stopInstance();

    QMutex mMutex;
    QWaitCondition mWait;
    bool mWakePending = false;
    bool mQuit = false;
    FontPreviewQueue mQueue;
    QHash<QString, QPainterPath> mRenderedPaths;
    QHash<QString, QPainterPath> mDefaultPaths;
    static CoFontPathCache *mInstance;
};
