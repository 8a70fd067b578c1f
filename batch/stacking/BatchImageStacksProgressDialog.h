#pragma once

#include "ActionProperty.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QVariantMap>

class BatchImageStacksListModel;
class BatchImageStacksPreviewFrame;
class CoWaitingWidget;
class FilterImageStacksWorker;
class FilterProcessor;
class QMimeData;
class QPushButton;
class QTreeView;

// Runs one stacking job modally with progress and cancel, then lists the shots
// ("Source File 1" ...) and the result, previews the selected entry (the aligned
// shots after an alignment), and saves the result or hands it to the editor.
class BatchImageStacksProgressDialog : public QDialog
{
    Q_OBJECT

public:
    // text is kept and not shown; mode "focus" or "hdr".
    BatchImageStacksProgressDialog(const QString &text, const QString &mode, QWidget *parent);
    // Destroys the processor (which cancels and waits for its job) before the worker.
    ~BatchImageStacksProgressDialog() override;

    // "usehdr", "usealign" and "path" (the first shot's file), set before exec.
    QVariantMap options;

    // Starts the job on the shots (at least one) and runs the dialog; rejected after
    // a cancelled or failed job.
    int exec(const QList<QImage> &shots);

    // The name Edit and Save suggest: the first shot's base name, "-hdr" or
    // "-focus", the extension of "ImageStacks/SaveFormat" (JPEG when unwritable).
    QString suggestedFileName(QString *format = nullptr) const;
    QImage result() const { return mResult; }
    QList<QImage> shots() const { return mShots; }
    QTreeView *listView() const { return mListView; }
    BatchImageStacksPreviewFrame *preview() const { return mPreview; }
    CoWaitingWidget *waitingWidget() const { return mWaiting; }
    FilterImageStacksWorker *worker() const { return mWorker; }

    void done(int result) override;

Q_SIGNALS:
    void tabRequested(const QString &tab, const QMimeData &mimeData, const QString &mode);

public Q_SLOTS:
    virtual void onWaitingVisibilityChanged(bool visible);
    virtual void onCancelRequest();
    virtual void onProgressChanged(int progress);
    virtual void onProcessFinished(const QImage &image, const ActionProperty &action, int filterResult);

private Q_SLOTS:
    void onSelectionChanged();
    void onEdit();
    void onAccepted();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updatePreview();
    void setResultActionsEnabled(bool enabled);
    bool usesAlignment() const;

    QString mText;
    QString mMode;
    QList<QImage> mShots;
    QList<QImage> mAligned;
    QImage mResult;
    bool mCancelRequested = false;
    BatchImageStacksPreviewFrame *mPreview;
    QTreeView *mListView;
    BatchImageStacksListModel *mModel;
    QPushButton *mEditButton;
    QPushButton *mSaveButton;
    CoWaitingWidget *mWaiting;
    FilterProcessor *mProcessor;
    FilterImageStacksWorker *mWorker;
};
