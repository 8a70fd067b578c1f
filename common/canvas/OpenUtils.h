#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The open dialog of the screens that take photos: every readable image format,
// starting in the folder last opened from ("Common/OpenPath", the pictures folder
// when none), which becomes the folder of the first chosen file unless that is a
// bundle. GUI thread only.
class OpenUtils
{
public:
    // The chosen files, or none when the user cancelled (the folder is then kept).
    static QStringList getOpenImageFileNames(QWidget *parent);
    // Runs the dialog and hands the chosen files to load 100 ms later, once the
    // dialog has gone (loading may ask questions of its own); nothing when the user
    // cancelled or parent is destroyed meanwhile.
    static void openImageFilesLater(QWidget *parent, const std::function<void(const QStringList &)> &load);
    // One file, or an empty string when the user cancelled.
    static QString getOpenImageFileName(QWidget *parent);
};
