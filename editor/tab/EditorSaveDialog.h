#pragma once

#include "FSFileIdentity.h"
#include "IMGImage.h"

#include <QDialog>
#include <QKeySequence>

class CoColorButton;
class CoElidedLabel;
class CoIconButton;
class CoWaitingWidget;
class EditorArea;
class EditorSaver;
class QPushButton;
class SaveOptionWidget;

// The dialog in which the edited photo is saved: over the opened file, as a file of
// the same name in the remembered save-to folder (asking before it replaces one
// there), under a name chosen in a file dialog, or as an editor project
// (".lvqprj"). Below the four ways sit the output options (JPEG quality, backup,
// metadata, file times, dpi) and, for pictures with transparent pixels, the matte
// colour that formats without transparency get. While its saver writes, the dialog
// is disabled under its busy overlay and cannot be closed; on success it shows a
// toast, emits saved() and closes accepted, on failure it tells so and stays.
//
// The editing context runs it modally (deleted on close) or presses one of its
// buttons for the save shortcuts without showing it.
class EditorSaveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditorSaveDialog(EditorArea *editorArea);
    ~EditorSaveDialog() override;

    // The picture to save with the folder and name of its file (both empty for a
    // picture without one); saved tells that it has not changed since its last save.
    // source: that file as it was read (or last saved): a save over it is written
    // only while the name still shows that file, as it was.
    void setImage(const QString &folder, const QString &name, const IMG::Image &image, bool saved,
                  const FS::FileIdentity *source = nullptr);
    // Presses Save-as when saveAs, else Save when it is enabled; false only when
    // Save was wanted and is disabled.
    bool saveByShortcut(bool saveAs);
    void saveProjectByShortcut();
    // Writes the picture with the current options; the format follows the path. Over
    // a file that was damaged when opened, only after the user agrees.
    void saveImage(bool isFileChanged, const QString &path, const QString &format);
    // The key that saves an editor project, here and in the editor's more menu
    // (Ctrl+Alt+S is the direct save over the opened file).
    static QKeySequence projectShortcut();

    // The Save-to folder kept from the last save dialog (the pictures folder when
    // none was).
    static QString storedSaveToFolder();

    // A save is running.
    bool isSaving() const { return mSaving; }
    QString saveToFolder() const { return mSaveToFolder; }
    CoIconButton *saveButton() const { return mSaveButton; }
    CoIconButton *saveToButton() const { return mSaveToButton; }
    CoIconButton *saveAsButton() const { return mSaveAsButton; }
    CoIconButton *saveProjectButton() const { return mSaveProjectButton; }
    QPushButton *folderButton() const { return mFolderButton; }
    SaveOptionWidget *optionWidget() const { return mOptionWidget; }
    QWidget *transparencyFrame() const { return mTransparencyFrame; }
    CoColorButton *matteButton() const { return mMatteButton; }
    EditorSaver *saver() const { return mSaver; }

Q_SIGNALS:
    void saveStarted();
    void saveFinished();
    void saved(bool isFileChanged, QString path);

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onColorChanged(QColor color);
    void onFinished();
    void onSaveStarted();
    void onSaveFinished(QString filePath, bool success, QString error, FS::FileIdentity written);

private:
    CoIconButton *_actionButton(const QString &text);
    CoElidedLabel *_pathLabel();
    void _setSaveToFolder(const QString &folder);
    // The name Save-to writes under, shown in its label: the picture's own, or for
    // a picture in no file a name that is free in the Save-to folder (as Save-as
    // and the project save propose free names for it in their folder).
    void _updateSaveToName();
    // The folder the file dialogs start in.
    QString _startFolder() const;
    bool _confirmOverDamaged(const QString &path);
    void _saveTo();
    void _chooseFolder();
    void _saveAs();
    void _saveProject();

    EditorArea *mEditorArea;
    QString mFolder;
    QString mName;
    IMG::Image mImage;
    QString mSaveToFolder;
    QString mSaveToName;
    qint64 mCreated = 0;
    qint64 mModified = 0;
    bool mTimesKnown = false;
    FS::FileIdentity mSource;
    bool mSourceKnown = false;
    // The save under way is over the opened file, bound to mSource.
    bool mBound = false;
    bool mIsFileChanged = false;
    bool mKeepFileTime = true;
    bool mSaving = false;
    bool mSavingProject = false;

    EditorSaver *mSaver = nullptr;
    CoWaitingWidget *mWaiting = nullptr;
    CoIconButton *mSaveButton = nullptr;
    CoIconButton *mSaveToButton = nullptr;
    CoIconButton *mSaveAsButton = nullptr;
    CoIconButton *mSaveProjectButton = nullptr;
    QPushButton *mFolderButton = nullptr;
    CoElidedLabel *mSourceFolderLabel = nullptr;
    CoElidedLabel *mSourceNameLabel = nullptr;
    CoElidedLabel *mSaveToFolderLabel = nullptr;
    CoElidedLabel *mSaveToNameLabel = nullptr;
    SaveOptionWidget *mOptionWidget = nullptr;
    QWidget *mTransparencyFrame = nullptr;
    CoColorButton *mMatteButton = nullptr;
};
