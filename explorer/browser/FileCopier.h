#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

// Copies or moves files into a folder: every call opens its own progress dialog
// with its own copy thread, so several operations may run side by side. Results
// come back by signals: processed once per file, finished when the request ended.
// GUI thread only.
class FileCopier : public QObject
{
    Q_OBJECT

public:
    explicit FileCopier(QWidget *parent);

    void copyFiles(const QList<QString> &srcFilePaths, const QString &dstPath);
    void moveFiles(const QList<QString> &srcFilePaths, const QString &dstPath);

Q_SIGNALS:
    void started();
    void processed(bool success, QString srcFilePath, QString dstFilePath);
    void finished();

private Q_SLOTS:
    void onProcessed(bool success, const QString &srcFilePath, const QString &dstFilePath);
    void onProcessFinished();

private:
    void _run(bool isMove, const QList<QString> &srcFilePaths, const QString &dstPath);
};
