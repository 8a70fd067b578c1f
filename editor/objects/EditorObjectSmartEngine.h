#pragma once

#include "ActionProperty.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QVariantMap>

class FilterProcessor;
class FilterWorker;

// The non-visual half of a smart object: its parameter map (filled from a ".len"
// description of the smart-object content folder), default size, title and title
// image, and its pictures. Requests are gathered by a 100 ms single-shot timer and
// rendered one at a time by the engine's own worker on the filter controller
// thread; the picture comes back through imageUpdated.
//
// Parameter maps come from projects and the clipboard: "path" counts only when it
// names a ".len" file below the content folder, otherwise nothing is loaded.
class EditorObjectSmartEngine : public QObject
{
    Q_OBJECT

public:
    explicit EditorObjectSmartEngine(QObject *parent = nullptr);
    // With a worker of the caller's (tests); the engine owns it.
    EditorObjectSmartEngine(FilterWorker *worker, QObject *parent);
    // Deletes the processor first, which cancels and waits for a running render,
    // and then the worker that render used.
    ~EditorObjectSmartEngine() override;

    bool isValid() const;
    QVariantMap parameters() const { return mParameters; }
    void setParameters(const QVariantMap &parameters);
    bool supportAspectRatio() const { return true; }
    bool supportFlipContent() const { return true; }
    QSizeF defaultSize() const;
    QSizeF load(const QVariantMap &parameters);
    QString itemName() const;
    QString titleText() const;
    QImage titleImage(const QSize &size) const;

    QRectF requestedRect() const { return mRequestedRect; }
    QRectF renderedRect() const { return mRenderedRect; }
    bool isRendering() const { return mRendering; }

public Q_SLOTS:
    void requestUpdate(QRectF rect, bool force);

Q_SIGNALS:
    // A finished render's picture; after a failed or cancelled one, the previous
    // picture again (null before the first).
    void imageUpdated(QImage image);
    void titleTextChanged();
    void titleImageChanged();

private Q_SLOTS:
    void onTimeout();
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    void _init();
    void _emitTitleChangesFrom(const QString &previousName);

    QTimer mTimer;
    double mDefaultWidth = -1;
    double mDefaultHeight = -1;
    QRectF mRequestedRect;
    QRectF mRenderedRect;
    bool mRendering = false;
    QVariantMap mParameters;
    FilterProcessor *mProcessor = nullptr;
    FilterWorker *mWorker = nullptr;
    QImage mPicture;
};
