#pragma once

#include "CoQuestion.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QThread;

// Deletes the application data folder on a worker thread.
class FactoryResetDialogWorker : public QObject
{
    Q_OBJECT

public:
    // The folder is removed only when it is absolute, named after the application
    // and neither the home folder nor one of its ancestors.
    static bool isRemovableDataFolder(const QString &folder, const QString &home, const QString &appName);
    // Removes a folder and everything in it, deepest first. Symbolic links are
    // removed as links and never followed. Stops at the first entry that cannot be
    // removed. A folder that does not exist counts as removed.
    static bool removeFolder(const QString &folder);

Q_SIGNALS:
    void finished();

public Q_SLOTS:
    void processReset();
};

// Shown instead of the main window when Ctrl is held at launch: asks, then deletes
// the application data folder, after which the application ends. It asks in the box
// of the questions before a step that cannot be undone: No is the default (Return)
// and Escape, and neither answer takes a letter typed on its own.
class FactoryResetDialog : public CoQuestionBox
{
    Q_OBJECT

public:
    explicit FactoryResetDialog(QWidget *parent = nullptr);

    // While the reset runs the dialog stays on screen, though the box hides itself
    // after an answer: the application ends once the folder is gone.
    void setVisible(bool visible) override;

public Q_SLOTS:
    void accept() override;
    void reject() override;

Q_SIGNALS:
    void resetFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void onResetFinished();

private:
    QPointer<QThread> mThread;
};
