#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QWidget;

// The progress dialog of one batch run as the viewer's commands drive it: the
// worker, the files and the parameters go in, the outcome comes back as signals.
// The module that owns the batch machinery implements it; the dialog shows only
// when the run lasts longer than the minimum duration and deletes itself (and this
// object) when it is closed.
class ViewerBatchProcessor : public QObject
{
    Q_OBJECT

public:
    // The workers the viewer runs itself; the option dialogs bring their own.
    enum Worker {
        DuplicateWorker, // a copy of each file beside it
        RotateWorker,    // "operation": "rotate90", "rotate180", "rotate270", "flipHorizontal", "flipVertical"
        ExifWorker,      // "operation" 1 to 5, with "data" where the operation needs it
        FlagWorker       // "flag" 0, 1 or 2 into the media database, without notification
    };

    virtual void setMinimumDuration(int ms) = 0;
    // Closes the dialog 1000 ms after a run in which every file succeeded.
    virtual void setAutoClose(bool autoClose) = 0;
    // perFileData holds one value per file, or nothing; the output options are the
    // defaults (next to or in place of the source files).
    virtual void setData(Worker worker, const QList<QString> &files, const QList<QVariant> &perFileData,
                         const QVariantMap &parameters) = 0;
    // The window title comes from the parameter "title".
    virtual void start() = 0;

Q_SIGNALS:
    void started();
    void finished();
    // One file done: its source and the resulting file.
    void success(QString srcFilePath, QString dstFilePath);
    // The dialog's undo put the file at dstFilePath back to srcFilePath.
    void restored(QString srcFilePath, QString dstFilePath);
    // A file's result could not be written to dstFilePath (the file itself where it
    // changes in place); text tells the user which file and why.
    void writeFailed(QString srcFilePath, QString dstFilePath, QString text);

protected:
    explicit ViewerBatchProcessor(QObject *parent);
};

// Batch runs: the progress dialog, the option dialogs of resize, format change,
// split and renaming, and which files' metadata can be written.
class ViewerBatchService
{
public:
    enum OptionsDialog { ResizeDialog, FormatDialog, SplitDialog, RenameDialog };

    virtual ~ViewerBatchService() = default;
    // A new processor whose dialog is a child of parent.
    virtual ViewerBatchProcessor *createProcessor(QWidget *parent) = 0;
    // Runs the options dialog (its options kept under configKey) for the files; when
    // accepted, the processor it prepared, not yet started; otherwise null. The
    // dialog itself is released either way.
    virtual ViewerBatchProcessor *execOptionsDialog(OptionsDialog dialog, const QString &configKey,
                                                    const QList<QString> &files, QWidget *parent) = 0;
    // Whether metadata of files with the extension can be written by the operation
    // kind (1 erase all, 2 delete GPS, 3 write fields, 4 capture time, 5 rating).
    virtual bool isSupportedExtension(int kind, const QString &extension) = 0;
    // Whether execOptionsDialog can run that dialog; the commands that need it are
    // offered only then.
    virtual bool offersOptionsDialog(OptionsDialog dialog) const = 0;
};

// The image-stacking dialogs, one modeless dialog per mode ("focus" or "hdr"): an
// open one comes to the front without the files, otherwise a new one opens with them.
class ViewerStackingService
{
public:
    virtual ~ViewerStackingService() = default;
    virtual void createDialog(const QString &mode, QWidget *parent, const QList<QString> &files) = 0;
};

// The metadata dialogs. Each loads what it needs of the files before it shows and
// returns true when the user accepted it.
class ViewerMetadataService
{
public:
    virtual ~ViewerMetadataService() = default;
    // The edited fields, for the metadata worker's operation 3.
    virtual bool editMetaData(const QList<QString> &files, QWidget *parent, QVariantMap *fields) = 0;
    // The fields chosen from the metadata on the clipboard, for operation 3.
    virtual bool pasteMetaData(const QList<QString> &files, QWidget *parent, QVariantMap *fields) = 0;
    // The files to change and the new capture time of each, for operation 4.
    virtual bool editCaptureTimes(const QList<QString> &files, QWidget *parent, QList<QString> *paths,
                                  QList<QVariant> *times) = 0;
};

// Where the modules above the viewer register their services at start-up. The
// registry does not own them; a module keeps its service alive for the life of the
// process (or sets null before it goes). While a service is absent the commands
// that need it are not offered. GUI thread only.
class ViewerServices
{
public:
    static void setBatchService(ViewerBatchService *service);
    static ViewerBatchService *batchService();
    static void setStackingService(ViewerStackingService *service);
    static ViewerStackingService *stackingService();
    static void setMetadataService(ViewerMetadataService *service);
    static ViewerMetadataService *metadataService();
};
