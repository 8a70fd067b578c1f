#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class FileCopyThread;
class QPushButton;
class Ui_FileCopyDialog;

// The progress of one copy or move, non-modal: the file in work, its destination,
// a bar over the bytes of the whole request, and the questions of the copy thread
// with their answer buttons. It owns the thread. After a request that asked
// nothing it closes itself a second after showing the result; after questions, or
// after a cancel (its line then says what was done before it), it waits for Close.
// While files are processed neither Escape nor the window's close button closes it.
class FileCopyDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int AutoCloseDelayMs = 1000;
    static constexpr int MaxReasonLines = 5;

    explicit FileCopyDialog(QWidget *parent = nullptr);
    ~FileCopyDialog() override;

    void copyFiles(const QList<QString> &srcFilePaths, const QString &dstPath);
    void moveFiles(const QList<QString> &srcFilePaths, const QString &dstPath);

    FileCopyThread *thread() const { return mThread; }
    // The translation key of a code's message; "error/unknown" for codes without one.
    static QString errorMessageKey(int code);

    void accept() override;
    void reject() override;

Q_SIGNALS:
    void processStarted();
    void processed(bool success, QString srcFilePath, QString dstFilePath);
    void processFinished();

private Q_SLOTS:
    void onProcessStarted(bool isMove, int totalCount, qlonglong totalBytes);
    void onProcessItemStarted(const QString &srcFilePath, const QString &srcFileName, qlonglong srcFileSize,
                              const QString &dstPath);
    void onProgress(qlonglong bytes, int msecs);
    void onProcessItemFinished(bool success, const QString &srcFilePath, const QString &dstFilePath, qlonglong bytes,
                               int msecs, const QString &reason);
    void onError(int error, const QString &reason);
    void onProcessFinished(int successCount, qlonglong successBytes, int skippedCount, qlonglong skippedBytes);
    void onSkip();
    void onSkipAll();
    void onOverwrite();
    void onOverwriteAll();
    void onCancelButtonClicked();
    void onCloseButtonClicked();

private:
    void _start(bool isMove);
    void _showIdleButtons();
    void _showBusyButtons();
    void _updateProgressText();
    // The end's line of the request, then the files skipped for a reason the file
    // layer told, one a line (at most MaxReasonLines, then how many more).
    void _showResult(const QString &line);
    // doneBytes + bytes as a share of the request; 0 while the request holds no bytes.
    int _percent(qint64 bytes) const;
    QPushButton *_answerButton(int answer) const;

    Ui_FileCopyDialog *mForm;
    FileCopyThread *mThread;
    bool mIsMove = false;
    int mTotalCount = 0;
    qint64 mTotalBytes = 0;
    qint64 mDoneBytes = 0;
    int mDoneCount = 0;
    qint64 mCurrentItemSize = 0;
    int mLastAnswer = 0;
    bool mErrorShown = false;
    // The running request ended on the user's cancel.
    bool mCanceled = false;
    // Why each file the request skipped for a reason was left as it was (a file that
    // may not be replaced: its name, and why), in the order of the files.
    QStringList mReasons;
};
