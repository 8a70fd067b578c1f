/*
 * Lays out the ways to save the edited picture and carries the choice through to a write on
 * another thread. setImage() fills the state these ways share; a pressed button then reaches
 * onButtonClicked(), which works out a target and passes it to saveImage(), or hands a project to
 * the saver. The saver's started() disables the dialog, and its finished() leads to
 * onSaveFinished(), which closes it on success or reports the failure. The flags that describe the
 * running save are set before the saver is called, because its answer is judged by them.
 */
#include "EditorSaveDialog.h"

#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoElidedLabel.h"
#include "CoIconButton.h"
#include "CoQuestion.h"
#include "CoSandbox.h"
#include "CoSaveFailure.h"
#include "CoStandardPaths.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorSaver.h"
#include "FS.h"
#include "SaveOptionWidget.h"
#include "SaveUtils.h"
#include "Shortcut.h"
#include "ThumbnailRefresh.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
const char kSaveKey[] = "Editor/Save";
const char kFolderPathKey[] = "folderPath";
const char kMatteKey[] = "Image/BackgroundForNTF";
const char kProjectFilter[] = "Project File (*.lvqprj)";
// The label rule gives the text its own colour, so that the light field stays
// readable under a dark theme's text colour.
const char kLabelSheet[] = "QLabel { border-radius: 4px; border: 1px solid #d4d4d4; padding: 3px; "
                           "background-color: #f6f6f6; color: #303030; }";

// Whether any pixel of a 32-bit ARGB picture is not fully opaque.
bool hasTransparentPixel(const QImage &image)
{
    // The alpha byte sits at the same place in plain and premultiplied ARGB32, so both formats
    // that setImage() passes can be read as QRgb. The search ends at the first pixel below 255; an
    // image without pixels gives false.
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) < 255)
                return true;
    }
    return false;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #d4d4d4;"));
    return line;
}

// Modal: returns only when the user has closed the box, so the caller's next step waits for that.
void showSaveMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}
} // namespace

EditorSaveDialog::EditorSaveDialog(EditorArea *editorArea)
    : QDialog(editorArea)
    , mEditorArea(editorArea)
{
    setObjectName(QStringLiteral("editorSaveDialog"));
    setWindowTitle(tr("save"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setMinimumWidth(600);

    mSaveToFolder = storedSaveToFolder();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 12, 0, 12);
    // The dialog keeps to its layout's size hint, so it follows by itself when setImage() hides or
    // shows the transparency frame.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // The layout has no side margins, so that the separators, which span all five columns, reach
    // both edges; the empty columns 0 and 4 inset the other widgets by 12 pixels instead.
    grid->addItem(new QSpacerItem(12, 1, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 0);
    grid->addItem(new QSpacerItem(12, 1, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 4);

    // One key sequence is both bound to the button and shown in its text, so the two cannot
    // differ. trimmed() leaves the two spaces put here as the only gap.
    const QKeySequence saveKey(Qt::CTRL + Qt::Key_S);
    mSaveButton = _actionButton(tr("save/title") + QStringLiteral("  ") + Shortcut::tooltip(saveKey).trimmed());
    mSaveButton->setObjectName(QStringLiteral("saveButton"));
    mSaveButton->setShortcut(saveKey);
    mSourceFolderLabel = _pathLabel();
    mSourceNameLabel = _pathLabel();
    grid->addWidget(mSaveButton, 1, 1);
    grid->addWidget(mSourceFolderLabel, 1, 2, 1, 2);
    grid->addWidget(mSourceNameLabel, 2, 2, 1, 2);
    grid->addWidget(separator(this), 3, 0, 1, 5);

    mSaveToButton = _actionButton(tr("save/saveto"));
    mSaveToButton->setObjectName(QStringLiteral("saveToButton"));
    mSaveToFolderLabel = _pathLabel();
    mSaveToFolderLabel->setObjectName(QStringLiteral("saveToFolderLabel"));
    mSaveToNameLabel = _pathLabel();
    mSaveToNameLabel->setObjectName(QStringLiteral("saveToNameLabel"));
    mFolderButton = new QPushButton(QString(QChar(0x2026)), this);
    mFolderButton->setObjectName(QStringLiteral("folderButton"));
    connect(mFolderButton, &QPushButton::clicked, this, &EditorSaveDialog::onButtonClicked);
    grid->addWidget(mSaveToButton, 4, 1);
    grid->addWidget(mSaveToFolderLabel, 4, 2);
    grid->addWidget(mFolderButton, 4, 3);
    grid->addWidget(mSaveToNameLabel, 5, 2, 1, 2);
    grid->addWidget(separator(this), 6, 0, 1, 5);

    const QKeySequence saveAsKey(Qt::CTRL + Qt::SHIFT + Qt::Key_S);
    mSaveAsButton = _actionButton(tr("save/saveas") + QStringLiteral("...  ") + Shortcut::tooltip(saveAsKey).trimmed());
    mSaveAsButton->setObjectName(QStringLiteral("saveAsButton"));
    mSaveAsButton->setShortcut(saveAsKey);
    auto *saveAsText = new QLabel(tr("save/saveas.desc"), this);
    saveAsText->setWordWrap(true);
    grid->addWidget(mSaveAsButton, 7, 1);
    grid->addWidget(saveAsText, 7, 2, 1, 2);
    grid->addWidget(separator(this), 8, 0, 1, 5);

    const QKeySequence projectKey = projectShortcut();
    mSaveProjectButton =
        _actionButton(tr("save/saveproject") + QStringLiteral("...  ") + Shortcut::tooltip(projectKey).trimmed());
    mSaveProjectButton->setObjectName(QStringLiteral("saveProjectButton"));
    mSaveProjectButton->setShortcut(projectKey);
    auto *projectText = new QLabel(tr("save/saveproject.desc"), this);
    projectText->setWordWrap(true);
    grid->addWidget(mSaveProjectButton, 9, 1);
    grid->addWidget(projectText, 9, 2, 1, 2);
    grid->addWidget(separator(this), 10, 0, 1, 5);

    mOptionWidget = new SaveOptionWidget(this);
    mOptionWidget->setTitle(QString());
    mOptionWidget->initConfig(QLatin1String(kSaveKey));
    grid->addWidget(mOptionWidget, 11, 1, 1, 3);

    mTransparencyFrame = new QWidget(this);
    mTransparencyFrame->setObjectName(QStringLiteral("transparencyFrame"));
    auto *transparencyLayout = new QVBoxLayout(mTransparencyFrame);
    transparencyLayout->setContentsMargins(0, 0, 0, 0);
    auto *transparencyText = new QLabel(tr("jpegoptions/transparency.desc"), mTransparencyFrame);
    transparencyText->setWordWrap(true);
    transparencyText->setProperty("_fontSize", QStringLiteral("small"));
    transparencyLayout->addWidget(transparencyText);
    auto *matteRow = new QHBoxLayout;
    matteRow->setContentsMargins(0, 0, 0, 0);
    mMatteButton = new CoColorButton(mTransparencyFrame);
    mMatteButton->setObjectName(QStringLiteral("matteButton"));
    mMatteButton->setOpacityEnabled(false);
    // Set before colorChanged is connected below, so that showing the present colour does not
    // write it to the settings.
    mMatteButton->setColor(IMG::Image::backgroundColorForNTF());
    auto *matteText = new QLabel(QStringLiteral("<b>") + tr("jpegoptions/mattecolor") + QStringLiteral("</b>: ") +
                                     tr("jpegoptions/mattecolor.desc"),
                                 mTransparencyFrame);
    matteText->setWordWrap(true);
    matteText->setProperty("_fontSize", QStringLiteral("small"));
    matteRow->addWidget(mMatteButton);
    matteRow->addWidget(matteText, 1);
    transparencyLayout->addLayout(matteRow);
    grid->addWidget(mTransparencyFrame, 12, 1, 1, 3);

    mSaveToFolderLabel->setText(QDir::toNativeSeparators(mSaveToFolder));

    mWaiting = new CoWaitingWidget(this);
    // Owned by the dialog as a child. Its destructor waits for a save thread that still runs, so
    // destroying the dialog during a save blocks until that save has ended.
    mSaver = new EditorSaver(this);
    connect(mMatteButton, &CoColorButton::colorChanged, this, &EditorSaveDialog::onColorChanged);
    connect(mSaver, &EditorSaver::started, this, &EditorSaveDialog::onSaveStarted);
    connect(mSaver, &EditorSaver::finished, this, &EditorSaveDialog::onSaveFinished);
    connect(this, &QDialog::finished, this, &EditorSaveDialog::onFinished);
}

EditorSaveDialog::~EditorSaveDialog() = default;

// Reads the entry that onFinished() writes. A missing entry converts to an empty string and so
// gets the pictures folder too.
QString EditorSaveDialog::storedSaveToFolder()
{
    const QString folder =
        CoConfig::mapValue(QLatin1String(kSaveKey)).value(QLatin1String(kFolderPathKey)).toString();
    return folder.isEmpty() ? CoStandardPaths::pictures() : folder;
}

QKeySequence EditorSaveDialog::projectShortcut()
{
    return QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_S);
}

// Each action button reports to the one slot onButtonClicked(), which tells them apart by
// sender(); a new button needs a branch there as well.
CoIconButton *EditorSaveDialog::_actionButton(const QString &text)
{
    auto *button = new CoIconButton(this);
    button->setText(text);
    button->setStyleSheet(QStringLiteral("text-align: left;"));
    connect(button, &CoIconButton::clicked, this, &EditorSaveDialog::onButtonClicked);
    return button;
}

// A path too long for the label loses its middle, so its start and its end, with the last folder
// or the file's extension, stay readable.
CoElidedLabel *EditorSaveDialog::_pathLabel()
{
    auto *label = new CoElidedLabel(this);
    label->setTextElideMode(Qt::ElideMiddle);
    label->setMinimumWidth(350);
    label->setMaximumWidth(400);
    label->setStyleSheet(QLatin1String(kLabelSheet));
    return label;
}

// Takes over the picture and derives from it what may be pressed and shown. mFolder and mName are
// set first because _updateSaveToName() reads them. The identity is copied, so source need not
// outlive the call; null means that no later save is bound to the file.
void EditorSaveDialog::setImage(const QString &folder, const QString &name, const IMG::Image &image, bool saved,
                                const FS::FileIdentity *source)
{
    mFolder = folder;
    mName = name;
    mImage = image;
    mSourceKnown = source != nullptr;
    mSource = source ? *source : FS::FileIdentity();
    // The times are read now, while the file still has them: onSaveFinished() puts these values on
    // a file written elsewhere. Without a folder or a name nothing is read, and no times are set
    // later.
    mTimesKnown = !folder.isEmpty() && !name.isEmpty() &&
                  FS::getFileTime(folder + QLatin1Char('/') + name, mCreated, mModified);

    // A name in a format that cannot be written turns off Save and Save-to, which both reuse the
    // name, and leaves Save-as, where another can be chosen. Save also needs unsaved changes and a
    // folder that is not in a bundle; Save-to needs neither, so a picture already saved can still
    // be copied.
    const QString format = IMG::Image::formatFromFilePath(name);
    const bool writable = IMG::Image::isWritableFormat(format);
    mSaveButton->setEnabled(!saved && !folder.isEmpty() && !name.isEmpty() && writable && !FS::isBundlePath(folder));
    mSaveToButton->setEnabled(!name.isEmpty() && writable);

    mSourceFolderLabel->setText(QDir::toNativeSeparators(folder));
    mSourceNameLabel->setText(name);
    mSaveToFolderLabel->setText(QDir::toNativeSeparators(mSaveToFolder));
    _updateSaveToName();

    const QImage pixels = image.qImage();
    mOptionWidget->setImage(pixels);
    // Only the horizontal value is offered. saveImage() applies the chosen one to both axes, but
    // keeps the picture's own pair when the dpi option is off.
    mOptionWidget->setDpi(image.dpi().x());
    if (pixels.format() == QImage::Format_ARGB32 || pixels.format() == QImage::Format_ARGB32_Premultiplied)
        mTransparencyFrame->setVisible(hasTransparentPixel(pixels));
}

// Uses click(), so that a key takes the same path as a press and sender() is set for
// onButtonClicked(). A running save disables the dialog and mSaveButton with it, so plain Save
// returns false then too.
bool EditorSaveDialog::saveByShortcut(bool saveAs)
{
    if (saveAs) {
        mSaveAsButton->click();
        return true;
    }
    if (!mSaveButton->isEnabled())
        return false;
    mSaveButton->click();
    return true;
}

void EditorSaveDialog::saveProjectByShortcut()
{
    mSaveProjectButton->click();
}

// Relies on sender(), so it works only when reached through a signal, not as a plain call. Save
// passes false to saveImage() because it keeps folder and name; the ways that pick a target pass
// true.
void EditorSaveDialog::onButtonClicked()
{
    QObject *button = sender();
    if (button == mSaveButton) {
        QString path;
        QString format;
        SaveUtils::fixSaveImageFileName(mFolder, mName, path, format);
        saveImage(false, path, format);
    } else if (button == mSaveToButton) {
        _saveTo();
    } else if (button == mFolderButton) {
        _chooseFolder();
    } else if (button == mSaveAsButton) {
        _saveAs();
    } else if (button == mSaveProjectButton) {
        _saveProject();
    }
}

// The name is worked out again because one that is free in the old folder may be taken in the new
// one.
void EditorSaveDialog::_setSaveToFolder(const QString &folder)
{
    mSaveToFolder = folder;
    mSaveToFolderLabel->setText(QDir::toNativeSeparators(folder));
    _updateSaveToName();
}

void EditorSaveDialog::_updateSaveToName()
{
    // A name that came with a pasted picture may be its source's, beside which the
    // copy would be proposed.
    mSaveToName = mFolder.isEmpty() && !mName.isEmpty() ? SaveUtils::freeImageName(mSaveToFolder, mName) : mName;
    mSaveToNameLabel->setText(mSaveToName);
}

// A picture without a folder, or from a bundle folder, starts in the pictures folder; setImage()
// turns off plain Save in the same two cases.
QString EditorSaveDialog::_startFolder() const
{
    if (mFolder.isEmpty() || FS::isBundlePath(mFolder))
        return CoStandardPaths::pictures();
    return mFolder;
}

// The steps build on each other: the granted folder may differ from the wanted one, a new folder
// can change the proposed name, and only the finished path can be looked up. Refused access or a
// declined replacement ends it before the picture is written.
void EditorSaveDialog::_saveTo()
{
    QString granted;
    if (!CoSandbox::instance()->askForAccessDir(mSaveToFolder, true, &granted, nullptr))
        return;
    // Compared in cleaned form, so that "/a/b/" and "/a/b" count as the same folder and nothing is
    // updated.
    if (!granted.isEmpty() && QDir::cleanPath(granted) != QDir::cleanPath(mSaveToFolder))
        _setSaveToFolder(granted);
    // mkdir() makes a single level: with "/a" present it can create "/a/b", but not "/a/b/c".
    if (!QFileInfo(mSaveToFolder).isDir())
        QDir().mkdir(mSaveToFolder);
    QString path;
    QString format;
    SaveUtils::fixSaveImageFileName(mSaveToFolder, mSaveToName, path, format);
    // Camera names repeat: another photo of the same name may be there already (or
    // the free name shown was taken meanwhile).
    if (FS::itemExists(path)) {
        const QString text = tr("save/replacesaveto")
                                 .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(mSaveToFolder));
        if (!CoQuestion::confirm(this, text, QString(), QMessageBox::Warning))
            return;
    }
    saveImage(true, path, format);
}

// The current directory belongs to the whole process, so it is put back on both ways out, chosen
// or cancelled. An empty result means cancelled and keeps the old folder.
void EditorSaveDialog::_chooseFolder()
{
    const QString current = QDir::currentPath();
    QDir::setCurrent(mSaveToFolder);
    const QString folder =
        QFileDialog::getExistingDirectory(this, QString(), mSaveToFolder, QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty()) {
        _setSaveToFolder(folder);
        CoSandbox::instance()->addDir(folder);
    }
    QDir::setCurrent(current);
}

void EditorSaveDialog::_saveAs()
{
    const QString folder = _startFolder();
    // Gives freeName() the full path that a candidate name would get in the folder the dialog
    // opens in. A picture opened from a file is proposed under its own name instead.
    const auto proposed = [&folder](const QString &name) {
        return SaveUtils::proposedImagePath(folder, name, QString());
    };
    const QString name = mFolder.isEmpty() && !mName.isEmpty() ? SaveUtils::freeName(mName, proposed) : mName;
    QString path;
    QString format;
    if (SaveUtils::getSaveImageFileName(this, tr("save/saveas"), folder, name, QString(), path, format))
        saveImage(true, path, format);
}

void EditorSaveDialog::_saveProject()
{
    // Only the last extension goes: "a.b.jpg" is proposed as "a.b.lvqprj". An empty name, and one
    // like ".jpg" with nothing before the dot, both start from "noname".
    const int dot = mName.lastIndexOf(QLatin1Char('.'));
    QString base = dot < 0 ? mName : mName.left(dot);
    if (base.isEmpty())
        base = QStringLiteral("noname");
    const QString folder = _startFolder();
    QString name = base + QStringLiteral(".lvqprj");
    if (mFolder.isEmpty())
        name = SaveUtils::freeName(name, [&folder](const QString &n) { return folder + QLatin1Char('/') + n; });
    SaveUtils::SaveDialogRequest request;
    request.parent = this;
    request.caption = tr("save/saveproject");
    request.path = folder + QLatin1Char('/') + name;
    request.filter = QLatin1String(kProjectFilter);
    request.selectedFilter = request.filter;
    request.defaultSuffix = QStringLiteral("lvqprj");
    const QString path = SaveUtils::getSaveFileName(request);
    if (path.isEmpty())
        return;
    // With mKeepFileTime false, onSaveFinished() leaves the project's file times alone, whatever
    // mBound still says from an earlier save. mSavingProject makes a failure end in a plain
    // message instead of the offer to save the picture elsewhere.
    mIsFileChanged = true;
    mKeepFileTime = false;
    mSavingProject = true;
    // Gathering the history's images may run a local event loop inside this call. The saver emits
    // started() before that, so the dialog is already disabled when such events are handled.
    mSaver->saveProject(mEditorArea, path);
}

// True lets the save go on: at once when the source is not damaged, when the picture has no file
// or when path is another file, otherwise as the user answers.
bool EditorSaveDialog::_confirmOverDamaged(const QString &path)
{
    if (!mEditorArea || !mEditorArea->isSourceDamaged() || mFolder.isEmpty() || mName.isEmpty())
        return true;
    // QFileInfo compares locations rather than text, so another spelling of the same path still
    // brings the question.
    if (QFileInfo(path) != QFileInfo(mFolder + QLatin1Char('/') + mName))
        return true;
    // The picture holds a made-up part where the file's data was missing; written
    // over the file, that part replaces whatever a repair tool could still get back.
    return CoQuestion::confirm(this, tr("save/overdamaged").arg(mName), QString(), QMessageBox::Warning);
}

// The order guards the file at path: first the question about a damaged source, then the backup,
// and only then the saver. A declined question or a failed backup returns with no save started, so
// mSaving stays false.
void EditorSaveDialog::saveImage(bool isFileChanged, const QString &path, const QString &format)
{
    if (!_confirmOverDamaged(path))
        return;
    const SaveOptionConfig options = mOptionWidget->config();
    if (options.backupEnabled && !SaveOptionConfig::backup(path)) {
        showSaveMessage(this, tr("error/backup"));
        return;
    }
    // Built anew from the pixels, so the exif data goes along only when the option puts it back,
    // while a resolution is set in either case.
    IMG::Image image(mImage.qImage());
    if (options.keepExif)
        image.setExif(mImage.exif());
    if (options.dpiEnabled)
        image.setDpi(options.dpi, options.dpi);
    else
        image.setDpi(mImage.dpi());
    const int quality = format == QLatin1String("jpeg") ? options.jpegQuality : -1;
    mIsFileChanged = isFileChanged;
    mKeepFileTime = options.keepFileTime;
    mSavingProject = false;
    // Over the opened file: only while its name still shows it as it was read (or
    // last saved), so that nothing another user put at the name, nor the file a link
    // of theirs shows, is written; its time then is kept by the write itself.
    mBound = mSourceKnown && !mFolder.isEmpty() && !mName.isEmpty()
             && QFileInfo(path) == QFileInfo(mFolder + QLatin1Char('/') + mName);
    // The saver copies mSource before it returns, so a pointer to the member is enough. Null asks
    // for an unbound write, after which onSaveFinished() sets the times if they are to be kept.
    mSaver->saveImage(image, path, format, quality, true, mBound ? &mSource : nullptr, mBound && mKeepFileTime);
}

// Runs inside the saver's call, as started() is emitted there on the same thread; mSaving is
// therefore true before saveImage() or _saveProject() returns from it.
void EditorSaveDialog::onSaveStarted()
{
    mSaving = true;
    Q_EMIT saveStarted();
    mWaiting->showWaiting(false, 500);
    setEnabled(false);
}

// mSaving is cleared first, so that finding it true further down can only mean that a new save has
// begun. The dialog is enabled again on failure as well, so that the user can retry or close it.
void EditorSaveDialog::onSaveFinished(QString filePath, bool success, QString error, FS::FileIdentity written)
{
    mSaving = false;
    mWaiting->hideWaiting();
    setEnabled(true);
    if (success) {
        // A time set by name afterwards changes the file: the next save cannot be
        // bound to what this one wrote.
        if (mTimesKnown && mKeepFileTime && !mBound) {
            FS::setFileTime(filePath, mCreated, mModified);
            written = FS::FileIdentity();
        }
        ThumbnailRefresh::fileModified(filePath);
        // After a project save, or when the time was just set by name, written is an empty
        // identity here.
        mEditorArea->setSourceFile(written);
        mEditorArea->showToast(tr("msg/saved"));
        Q_EMIT saved(mIsFileChanged, filePath);
        accept();
    } else if (!mSavingProject) {
        // The picture may go elsewhere: a file the user may not change, a full disk.
        const QString text = error.isEmpty() ? tr("msg/failedtosave") : error;
        // If _saveAs() starts a save, mSaving is true again when it returns. After a cancelled
        // file dialog, a declined question or a failed backup it is still false, and
        // saveFinished() goes out below.
        if (CoSaveFailure::tell(this, text, tr("save/saveas")))
            _saveAs();
        // A save under the new name now runs; its end is the end of this one.
        if (mSaving)
            return;
    } else {
        QString text = tr("msg/failedtosave");
        if (!error.isEmpty())
            text += QLatin1Char(' ') + error;
        showSaveMessage(this, text);
    }
    Q_EMIT saveFinished();
}

// Takes effect at once, without waiting for a save, and is stored as one unsigned number in ARGB
// order: opaque white is 0xffffffff.
void EditorSaveDialog::onColorChanged(QColor color)
{
    if (sender() != mMatteButton)
        return;
    IMG::Image::setBackgroundColorForNTF(color);
    CoConfig::setValue(QLatin1String(kMatteKey), QVariant(uint(color.rgba())));
}

// Connected to QDialog::finished, so it runs for accepted and rejected results alike: options and
// a folder chosen here are kept even when nothing was saved.
void EditorSaveDialog::onFinished()
{
    mOptionWidget->config().save();
    CoConfig::setValue(QLatin1String(kSaveKey), QVariantMap{{QLatin1String(kFolderPathKey), mSaveToFolder}});
}

// The enabled state stands for "no save is running", since onSaveStarted() and onSaveFinished()
// switch it; nothing else may disable the dialog without also blocking its closing.
void EditorSaveDialog::closeEvent(QCloseEvent *event)
{
    if (!isEnabled())
        event->ignore();
    else
        event->accept();
}
