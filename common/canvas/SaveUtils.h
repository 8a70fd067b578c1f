#pragma once

#include <QString>

#include <functional>

class QImage;
class QWidget;

// Turns a suggested file name into a path and an image format the application
// writes: through the save dialog, or directly for a name chosen without one. A
// name whose extension is not of a writable format gets the JPEG extension added.
class SaveUtils
{
public:
    // Proposes folder/base + nameSuffix + extension in the save dialog (an empty
    // folder means the pictures folder). True with path and format filled when the
    // user confirmed a path; false, both untouched, when the user cancelled.
    static bool getSaveImageFileName(QWidget *parent, const QString &caption, const QString &folder,
                                     const QString &fileName, const QString &nameSuffix, QString &path,
                                     QString &format);
    // The path getSaveImageFileName proposes for these arguments.
    static QString proposedImagePath(const QString &folder, const QString &fileName, const QString &nameSuffix);
    // path = folder + "/" + fileName, with the JPEG extension added when the name
    // has no writable one.
    static void fixSaveImageFileName(const QString &folder, const QString &fileName, QString &path,
                                     QString &format);
    // The first of name and its numbered copy names ("photo (1).jpg", "photo
    // (2).jpg" and on) whose path, as pathOf makes it of the name, names nothing on
    // disk; name itself when the first thousand are all taken. For a picture in no
    // file, whose name came from elsewhere, so that what a save proposes is free.
    static QString freeName(const QString &name, const std::function<QString(const QString &name)> &pathOf);
    // freeName with the paths fixSaveImageFileName makes in folder.
    static QString freeImageName(const QString &folder, const QString &name);

    // Writes image to path in format: for "jpeg" the quality is asked first,
    // starting at the setting under qualityKey (95 when unset or outside 1..100) and stored back when
    // accepted; other formats use the writer's default. Success opens the
    // saved-file notice over noticeParent; a null image or a failed write shows
    // "msg/failedtosave" over parent, or, where the file layer tells why the file
    // could not be written, that with the offer to save under another name (the
    // save dialog, then the write again). False when cancelled or failed.
    static bool writeImageAskingQuality(QWidget *parent, QWidget *noticeParent, const QImage &image,
                                        const QString &path, const QString &format, const QString &qualityKey);

    // What the save dialog is asked; the answer is the confirmed path, or empty.
    // selectedFilter is the entry of filter proposed; defaultSuffix is the
    // extension of that entry.
    struct SaveDialogRequest
    {
        QWidget *parent = nullptr;
        QString caption;
        QString path;
        QString filter;
        QString selectedFilter;
        QString defaultSuffix;
    };
    // Answers the dialog; it may set request.selectedFilter to the entry chosen.
    using SaveDialog = std::function<QString(SaveDialogRequest &request)>;
    // Shows the save dialog the request describes; the confirmed path, or empty
    // when the user cancelled. A name
    // confirmed with the extension of one of the filter's entries keeps it, and that
    // entry counts as chosen (the typed extension picks the file's type); any other
    // name gets the extension of the chosen entry added (so that the open dialogs'
    // filters list the file): defaultSuffix for the proposed entry, the first "*.ext"
    // of another one. When the completed name is a file already there and the user
    // does not agree to replace it (the program's replace question, as
    // confirmReplace asks), the dialog asks again. chosenFilter, when given,
    // gets the entry chosen.
    static QString getSaveFileName(const SaveDialogRequest &request, QString *chosenFilter = nullptr);
    // path with "." + extension added unless its name ends in that extension
    // (in any case); path as it is for an empty extension or path.
    static QString withExtension(const QString &path, const QString &extension);
    // Asks whether the existing file at path may be replaced: No is the default
    // and no bare letter answers.
    static bool confirmReplace(QWidget *parent, const QString &caption, const QString &path);
    // Whether the existing file at path may be replaced.
    using ReplaceQuestion = std::function<bool(QWidget *parent, const QString &caption, const QString &path)>;
    // Tests only: answer the dialog and the question instead of the user.
    static void setSaveDialogForTesting(SaveDialog dialog);
    static void setReplaceQuestionForTesting(ReplaceQuestion question);
};
