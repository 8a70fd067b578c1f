#pragma once

#include "FS.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class FilterProcessor;
namespace IMG {
class Image;
}

// The base of every per-file batch operation. It lives on the thread of one
// BatchProcessor, receives one file per process() call and answers each with exactly
// one processed() signal: a ready HTML log line and the code error | result << 16.
//
// Results: 0 failed, 1 written (or changed in place), 2 skipped, 3 overwritten.
// Errors: see Error; the log line carries the error's text in red.
//
// A source that decodes damaged is skipped unless the run's "damagedSources"
// parameter is "write"; either way its answer carries DamagedSource.
//
// The base's process() reads an image, names it by the run's name option, places
// it by the location option and writes it by the output option; subclasses that
// work on the pixels or the format hook in through processFormat() and
// processImage(), in-place workers replace process() altogether.
class BatchWorker : public QObject
{
    Q_OBJECT

public:
    enum Result { Failed = 0, Written = 1, Skipped = 2, Overwritten = 3 };
    enum Error {
        NoError = 0,
        InvalidParameters = 1,
        NoSource = 2,
        DestinationExists = 3,
        InvalidDestinationPath = 4,
        MakeFolder = 5,
        Backup = 6,
        Read = 7,
        OperationFailed = 8,
        Write = 9,
        UnsupportedFormat = 10,
        // The source decoded damaged (part of its picture is made up): skipped, or
        // with result Written when the run's "damagedSources" parameter is "write".
        DamagedSource = 11,
        // Fields of the metadata that the file cannot take as given (too long for
        // its metadata block, or no text); the file keeps what it held. The answer's
        // data names them.
        FieldNotWritten = 12
    };

    explicit BatchWorker(QObject *parent = nullptr);
    ~BatchWorker() override;

    static int makeCode(int result, int error) { return error | result << 16; }
    static int resultOf(int code) { return code >> 16; }
    static int errorOf(int code) { return code & 0xffff; }

    // False for a name that would make a destination the folder itself, its parent
    // or a path elsewhere: empty, ".", "..", or holding a slash or NUL.
    static bool isPlainFileName(const QString &name);
    // The absolute, clean form of a path (QDir::cleanPath of QFileInfo's
    // absoluteFilePath()); a path in that form already is taken as it stands.
    static QString absoluteCleanPath(const QString &path);
    // The absolute folder and the name of a path, as QFileInfo's absolutePath() and
    // fileName() give them; an absolute, clean path is split where it stands.
    static void splitPath(const QString &path, QString *folder, QString *name);

    virtual bool canRestore() const;
    virtual bool shouldUpdateThumbnail() const;

    // The dialog lends its filter processor before the thread starts; not owned.
    void setFilterProcessor(FilterProcessor *processor);
    FilterProcessor *filterProcessor() const;
    // From the dialog's thread, when a run is stopped.
    virtual void cancelFilterProcessor();

    // The log message of an answer: empty for result 1, the plain skip or overwrite
    // text for 2 and 3, otherwise the error's text in red (a damaged source's text
    // too, whatever the result).
    QString makeResultMessage(int result, int error, const QVariant &data) const;

public Q_SLOTS:
    virtual void start();
    virtual void finish();
    virtual void process(const QString &srcFilePath, const QVariantMap &parameters);
    virtual void restore(const QString &srcFilePath, const QString &dstFilePath);
    // Called on the dialog's thread with the filter result of a request.
    virtual void filterProcessorFinished(const QImage &image, bool canceled);

Q_SIGNALS:
    void processed(QString srcFilePath, QString dstFilePath, QString message, int code);
    void restored(QString srcFilePath, QString dstFilePath, QString message, bool success);
    // Before the answer of a file whose result could not be written where it was to
    // go (dstFilePath, the source itself for a change in place): text tells the user
    // which file and why, for a screen that offers to save it elsewhere.
    void writeFailed(QString srcFilePath, QString dstFilePath, QString text);
    // Before the answer of a source that gave no picture: reason says why, in the
    // viewer's and editor's words (IMG::readFailureText).
    void readFailed(QString srcFilePath, QString reason);

protected:
    virtual bool skipIfSameFile() const;
    // The output format and extension (empty: the source's stays) for the source
    // format; 0 or an error number.
    virtual int processFormat(const QVariantMap &parameters, const QString &srcFormat, QString &format,
                              QString &extension);
    // Changes the image before it is written; 0 or an error number.
    virtual int processImage(IMG::Image &image, const QVariantMap &parameters);
    // The image the pipeline writes, null when it cannot be read; captureTime gets
    // the photo's capture time (seconds since 1970, 0 when unknown). The base reads
    // the whole file.
    virtual IMG::Image readSource(const QString &srcFilePath, const QVariantMap &parameters, qint64 *captureTime);
    // The code of the last answer emitted (processed), -1 before the first.
    int lastCode() const { return mLastCode; }

    // An answer that leads from the source to a destination (none when dst is empty).
    void emitProcessed(const QString &srcFilePath, const QString &dstFilePath, int result, int error,
                       const QVariant &data = QVariant());
    // An answer for a file changed where it is.
    void emitProcessed(const QString &srcFilePath, int result, int error, const QVariant &data = QVariant());
    // The answer for a result that could not be written to dstFilePath (empty: the
    // source, changed in place): Write with the reason the file layer noted for that
    // file on this thread (FS::writeFailureOf), and writeFailed; fallback alone where
    // it noted none (the work failed before anything was written).
    void emitWriteFailed(const QString &srcFilePath, const QString &dstFilePath, int fallback = Write);
    void emitWriteFailed(const QString &srcFilePath, const QString &dstFilePath, int fallback,
                         const FS::WriteFailure &failure);
    void emitRestored(const QString &srcFilePath, const QString &dstFilePath, bool success);

    // The option objects of the request, lent by the dialog as void pointers.
    static void *optionPointer(const QVariantMap &parameters, const QString &key);
    // The upper-case text after the last dot of the path; empty without a dot.
    static QString upperExtension(const QString &path);

private:
    // The line "from -> to", names alone when both lie in one folder.
    static QString pathLine(const QString &from, const QString &to);

    void *mThreadEnv = nullptr;
    int mLastCode = -1;
    FilterProcessor *mFilterProcessor = nullptr;
};
