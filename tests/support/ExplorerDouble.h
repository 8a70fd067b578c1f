// A stand-in for the shared explorer in the shell and tab tests: it records every
// call made through its interface (for test executables that link lv_common).
#pragma once

#include "CommExplorerWidget.h"

#include <QSize>
#include <QStringList>

// Setters and actions append one string to a shared list, in call order, as the method's name and
// its arguments joined by colons, so a test can compare whole sequences. Getters answer from
// public fields that the test fills in beforehand, and they leave no entry. The two sides are not
// linked: setCurrentPath("/a") adds "setCurrentPath:/a" while currentPath() still returns "/tmp".
class ExplorerDouble : public CommExplorerWidget
{
public:
    explicit ExplorerDouble(int minimumWidth = 0) : mMinimum(minimumWidth) {}

    QStringList calls;
    FS::PathInfo current = FS::PathInfo::fromPath(QStringLiteral("/tmp"));
    QString preview = QStringLiteral("/p/preview.jpg");
    // Null until a test assigns it; the double only hands the pointer out and never deletes it.
    PathHistory *history = nullptr;

    QSize minimumSizeHint() const override
    {
        // A width of 300 gives 300x100; zero or less falls back to the real widget's hint.
        return mMinimum > 0 ? QSize(mMinimum, 100) : CommExplorerWidget::minimumSizeHint();
    }

    FS::PathInfo currentPath() const override { return current; }
    void setCurrentPath(const FS::PathInfo &pathInfo) override { calls << "setCurrentPath:" + pathInfo.path(); }
    void requestChangePath(const FS::PathInfo &pathInfo, int requestId) override
    {
        calls << QStringLiteral("requestChangePath:%1:%2").arg(pathInfo.path()).arg(requestId);
    }
    QString previewPath() const override { return preview; }
    void setPreviewPath(const QString &path) override { calls << "setPreviewPath:" + path; }
    void setSelectedImagePath(const QString &path) override { calls << "setSelectedImagePath:" + path; }
    void selectPrevNextImage(const QString &path, int direction) override
    {
        calls << QStringLiteral("selectPrevNextImage:%1:%2").arg(path).arg(direction);
    }
    // The bool is formatted as a number, so locking reads "lockFloating:1" and unlocking
    // "lockFloating:0".
    void lockFloating(bool lock) override { calls << QStringLiteral("lockFloating:%1").arg(lock); }
    void setVisibilityMode(bool editor) override { calls << QStringLiteral("setVisibilityMode:%1").arg(editor); }
    PathHistory *pathHistory() const override { return history; }
    // The pointer is neither stored nor recorded, so the entry is the same for a null widget.
    void setWaitingWidget(CoWaitingWidget *) override { calls << QStringLiteral("setWaitingWidget"); }
    void saveConfig() override { calls << QStringLiteral("saveConfig"); }
    void setPendingViewMode(int mode) override { calls << QStringLiteral("setPendingViewMode:%1").arg(mode); }
    void commitPendingViewMode() override { calls << QStringLiteral("commitPendingViewMode"); }
    void pauseThumbnail() override { calls << QStringLiteral("pauseThumbnail"); }
    void resumeThumbnail() override { calls << QStringLiteral("resumeThumbnail"); }
    // Entries for the panel change pair are the short words "started" and "finished", not the
    // method names.
    void panelChangeStarted() override { calls << QStringLiteral("started"); }
    void panelChangeFinished() override { calls << QStringLiteral("finished"); }

private:
    int mMinimum;
};
