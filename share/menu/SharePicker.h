#pragma once

#include <QString>
#include <QStringList>

class QImage;
class QMenu;
class QWidget;

// The share menu of this desktop: "E-mail" (a new message in the mail program with
// copies of the files attached, offered while xdg-email is on PATH) and "Show in file
// manager" (the first file). Shared pictures are written as PNG files into a
// private folder that is emptied when the program quits. GUI thread only.
class SharePicker
{
public:
    // Makes CoSys's share calls open this menu.
    static void install();

    // Writes the image and pops the menu up for it; false for a null image, no active
    // window or a file that cannot be written.
    static bool shareImage(const QImage &image, const QString &name = QString());
    // Pops the menu up at the pointer in the active window for the files as given.
    static bool shareFiles(const QStringList &paths);

    // The menu for the files, owned by parent and deleted when it closes.
    static QMenu *createMenu(const QStringList &paths, QWidget *parent);
    // The private folder ("lumivandrax/share" in the user's runtime folder, mode
    // 0700), made when missing; empty when it cannot be made.
    static QString folder();
    // A plain file name from outside text: its last path component without control
    // characters, with "_" for each character other than letters, digits, blanks and
    // ". _ - + ( )", without leading dots, dashes or blanks, at most 100 characters,
    // ending in ".png"; "image.png" when nothing is left.
    static QString fileNameFor(const QString &name);
    // The same plain name for a file to attach, keeping its suffix; "attachment" when
    // nothing is left.
    static QString attachmentNameFor(const QString &path);
    // Copies a regular file into the private folder under its plain name (numbered
    // when taken, mode 0600), removed at quit; the copy's path, or empty on failure.
    static QString copyForMail(const QString &path);
    // A new message in the mail program with copies of the files attached; a message
    // says so when a copy cannot be made.
    static void mailFiles(const QStringList &paths);
    // Writes the image as PNG under the name into the private folder, never replacing
    // a file (a numbered name instead); the path, or empty on failure.
    static QString writeImage(const QImage &image, const QString &name);
    // Removes the files this process wrote.
    static void removeWrittenFiles();
};
