/*
 * Builds the settings form row by row and reacts to its controls. Clicks from most buttons and
 * links arrive in one slot that tells them apart by sender. Slow work on the thumbnail cache, and
 * the reset, go through _startJob, which gives a fresh worker a thread of its own; while mWaiting
 * is active the dialog refuses to close. The end of a job comes back to the GUI thread, which
 * hides the waiting widget and then refreshes the cache size or asks for a restart. Turning GPU
 * acceleration on is the one choice that has to pass a check before it is stored.
 */
#include "PreferencesDialog.h"

#include "AboutDialog.h"
#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoFolderChooser.h"
#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoQuestion.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "CoStringUtil.h"
#include "CoStandardPaths.h"
#include "CoSys.h"
#include "CoToast.h"
#include "CoWaitingWidget.h"
#include "FilterWorkerControllerHolder.h"
#include "GpuselectDialog.h"
#include "GputestDialog.h"
#include "GpuinfoDialog.h"
#include "IMGImage.h"
#include "LangDialog.h"
#include "PreferencesMaintenance.h"
#include "ThemeDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QThread>

namespace {
// Keys and values of the stored configuration. Changing a string here orphans what users already
// have: a renamed key reads back as its default, and an unknown kFileOpenTab value selects the
// loupe radio.
const QString kRememberLastTab = QStringLiteral("MainWindow/RememberLastTab");
const QString kFileOpenTab = QStringLiteral("MainWindow/FileOpenTab");
const QString kLoupe = QStringLiteral("viewer.loupe");
const QString kFull = QStringLiteral("viewer.full");
const QString kEditor = QStringLiteral("editor");
const QString kGpuAccelerationOn = QStringLiteral("System/GpuAccelerationOn");

// The filter framework's OpenCL path, and whether a failed GPU run is redone on the CPU.
void setOpenCl(bool enabled, bool fallback)
{
    // Two combinations are used here: (true, false) while a device is being checked, and (false,
    // true) as the resting state with acceleration off. The holder is one shared instance, so code
    // that forces the first has to put the second back or reload the configuration.
    FilterWorkerControllerHolder *holder = FilterWorkerControllerHolder::instance();
    holder->setOpenClEnabled(enabled);
    holder->setOpenClFallbackEnabled(fallback);
}

QLabel *caption(const QString &text, QWidget *parent)
{
    return new QLabel(text + QLatin1Char(':'), parent);
}
} // namespace

// ---------------------------------------------------------------- the worker

void PreferencesDialogWorker::processCacheSize()
{
    PreferencesMaintenance *maintenance = PreferencesMaintenance::instance();
    // Without the stores the result is 0, which counts as a known size, unlike the -1 that the
    // dialog shows as a question mark.
    const qint64 size = maintenance ? maintenance->thumbnailDirectorySize() : 0;
    Q_EMIT finished(QVariant(size));
}

// Rows go before files: the other way round, a reader could pick up a row whose image is already
// gone. The expunger is paused around the whole sequence and has to be resumed here, because the
// program runs on afterwards. Without the stores nothing is purged, but finished is still emitted;
// otherwise the thread would never quit and the waiting state would never end.
void PreferencesDialogWorker::processPurgeCache()
{
    if (PreferencesMaintenance *maintenance = PreferencesMaintenance::instance()) {
        maintenance->pauseExpunger();
        maintenance->resetThumbnailTables();
        QThread::msleep(kSettleMs);
        maintenance->deleteThumbnailImages();
        maintenance->resumeExpunger();
    }
    Q_EMIT finished(QVariant());
}

// The configuration is reset even without the stores, since the reset button is offered in that
// case too. The rest follows the order of processPurgeCache, but also clears the favourites and
// deletes the tables instead of resetting them.
void PreferencesDialogWorker::processResetAll()
{
    CoConfig::reset();
    if (PreferencesMaintenance *maintenance = PreferencesMaintenance::instance()) {
        maintenance->resetFavourites();
        maintenance->pauseExpunger();
        maintenance->deleteThumbnailTables();
        QThread::msleep(kSettleMs);
        maintenance->deleteThumbnailImages();
        // The expunger stays paused: the program ends next.
    }
    Q_EMIT finished(QVariant());
}

// ---------------------------------------------------------------- the dialog

PreferencesDialog::PreferencesDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("preferences/title"));

    auto *grid = new QGridLayout(this);
    // The dialog keeps the size its layout asks for, so it adapts by itself when a text changes,
    // as that of the cache size link does.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setVerticalSpacing(9);
    const Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment controlAlign = Qt::AlignLeft | Qt::AlignVCenter;
    int row = 0;

    mThemeButton = _newButton("themeButton", CoResource::themeName());
    grid->addWidget(caption(tr("theme/title"), this), row, 0, captionAlign);
    grid->addWidget(mThemeButton, row++, 1, controlAlign);
    _addSeparator(grid, row++);

    {
        auto *holder = new QWidget(this);
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        // A button class used purely as a picture: no click is connected, and without focus the
        // Tab key skips it.
        auto *glyph = new CoIconButton(QStringLiteral("common_language"), holder);
        glyph->setObjectName(QStringLiteral("languageGlyph"));
        glyph->setStyleSheet(QStringLiteral(
            "padding: 0px; margin: 0px; border: none; background: transparent; qproperty-iconPosition: iconLeft;"));
        glyph->setFocusPolicy(Qt::NoFocus);
        line->addWidget(glyph);
        line->addWidget(new QLabel(tr("language/title") + QStringLiteral(" <font size='-1'>(") + tr("label/dateformat")
                                       + QStringLiteral(")</font>:"),
                                   holder));
        grid->addWidget(holder, row, 0, captionAlign);
    }
    mLanguageButton = _newButton("languageButton", CoLanguage::langName(CoLanguage::configLang()));
    grid->addWidget(mLanguageButton, row++, 1, controlAlign);
    _addSeparator(grid, row++);

    // Radio buttons with the same parent exclude one another by default. The two button groups
    // split them into independent sets; without them, choosing a start tab would clear the choice
    // of what opens files.
    mStartupGroup = new QButtonGroup(this);
    mStartScreenRadio = new QRadioButton(tr("preferences/openintrotab"), this);
    mStartScreenRadio->setObjectName(QStringLiteral("startScreenRadio"));
    mLastTabRadio = new QRadioButton(tr("preferences/openlasttab"), this);
    mLastTabRadio->setObjectName(QStringLiteral("lastTabRadio"));
    mStartupGroup->addButton(mStartScreenRadio);
    mStartupGroup->addButton(mLastTabRadio);
    grid->addWidget(caption(tr("preferences/startup"), this), row, 0, captionAlign);
    grid->addWidget(mStartScreenRadio, row++, 1, controlAlign);
    grid->addWidget(mLastTabRadio, row++, 1, controlAlign);
    _addSeparator(grid, row++);

    mOpenWithGroup = new QButtonGroup(this);
    mLoupeRadio = new QRadioButton(tr("preferences/openviewer") + QStringLiteral(" (") + tr("viewer/loupeview")
                                       + QLatin1Char(')'),
                                   this);
    mLoupeRadio->setObjectName(QStringLiteral("loupeRadio"));
    mFullScreenRadio = new QRadioButton(tr("preferences/openviewer") + QStringLiteral(" (") + tr("viewer/fullscreen")
                                            + QLatin1Char(')'),
                                        this);
    mFullScreenRadio->setObjectName(QStringLiteral("fullScreenRadio"));
    mEditorRadio = new QRadioButton(tr("preferences/openeditor"), this);
    mEditorRadio->setObjectName(QStringLiteral("editorRadio"));
    for (QRadioButton *radio : {mLoupeRadio, mFullScreenRadio, mEditorRadio})
        mOpenWithGroup->addButton(radio);
    auto *openWith = new QLabel(tr("preferences/startupbyother") + QStringLiteral(":<br><font size='-1'>(")
                                    + tr("editor/openwith") + QStringLiteral(")</font>"),
                                this);
    openWith->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(openWith, row, 0, 3, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(mLoupeRadio, row++, 1, controlAlign);
    grid->addWidget(mFullScreenRadio, row++, 1, controlAlign);
    grid->addWidget(mEditorRadio, row++, 1, controlAlign);
    _addSeparator(grid, row++);

    mGpuInfoLink = _newLink("gpuInfoLink", tr("gpu/gpu") + QLatin1Char(':'));
    mGpuCheckBox = new QCheckBox(tr("gpu/usegpu"), this);
    mGpuCheckBox->setObjectName(QStringLiteral("gpuCheckBox"));
    mGpuCheckBox->setChecked(CoConfig::value(kGpuAccelerationOn, false).toBool());
    grid->addWidget(mGpuInfoLink, row, 0, captionAlign);
    grid->addWidget(mGpuCheckBox, row++, 1, controlAlign);
    if (CoSettings::isTesting()) {
        // Developer testing mode only: the crops that become the bundle's references.
        mSaveTestImagesButton = new CoIconButton(this);
        mSaveTestImagesButton->setObjectName(QStringLiteral("saveTestImagesButton"));
        mSaveTestImagesButton->setProperty("_style", QStringLiteral("button"));
        mSaveTestImagesButton->setText(QStringLiteral("테스트 이미지 저장"));
        grid->addWidget(mSaveTestImagesButton, row++, 1, controlAlign);
        // This button has a slot of its own; onButtonClicked has no branch for it.
        connect(mSaveTestImagesButton, &CoIconButton::clicked, this, &PreferencesDialog::onSaveTestImages);
    }
    _addNote(grid, row++, tr("gpu/usegpucomment"));
    _addSeparator(grid, row++);

    mColorButton = new CoColorButton(this);
    mColorButton->setObjectName(QStringLiteral("matteColorButton"));
    mColorButton->setOpacityEnabled(false);
    mColorButton->setMinimumWidth(120);
    mColorButton->setColor(IMG::Image::backgroundColorForNTF());
    grid->addWidget(caption(tr("jpegoptions/mattecolor"), this), row, 0, captionAlign);
    grid->addWidget(mColorButton, row++, 1, controlAlign);
    _addNote(grid, row++, tr("jpegoptions/mattecolor.desc"));
    _addSeparator(grid, row++);

    // The cache rows need the explorer's stores; without them there is nothing to show.
    if (PreferencesMaintenance::instance()) {
        mPurgeButton = _newButton("purgeButton", tr("preferences/purge"));
        grid->addWidget(caption(tr("preferences/purgecache"), this), row, 0, captionAlign);
        grid->addWidget(mPurgeButton, row++, 1, controlAlign);
        // Created without text; the update below fills in the question mark, as mCacheSize is
        // still -1. The size is measured only when the user clicks the link.
        mCacheSizeLink = _newLink("cacheSizeLink", QString());
        grid->addWidget(mCacheSizeLink, row++, 1, controlAlign);
        updateCacheSizeButton();
    }
    mResetButton = _newButton("resetButton", tr("reset"));
    grid->addWidget(caption(tr("factoryreset/title"), this), row, 0, captionAlign);
    grid->addWidget(mResetButton, row++, 1, controlAlign);
    _addSeparator(grid, row++);

    mAboutLink = _newLink("aboutLink", AboutDialog::fullNameWithVersion());
    mCloseButton = _newButton("closeButton", tr("close"));
    grid->addWidget(mAboutLink, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(mCloseButton, row++, 1, controlAlign);

    // reject() and closeEvent() use this pointer without a null test, so it has to be set before
    // the dialog can be shown or closed.
    mWaiting = new CoWaitingWidget(this);

    // A missing key counts as true, so a fresh configuration starts with the last-tab radio
    // checked.
    const bool rememberLastTab = CoConfig::value(kRememberLastTab, true).toBool();
    (rememberLastTab ? mLastTabRadio : mStartScreenRadio)->setChecked(true);
    const QString openTab = CoConfig::stringValue(kFileOpenTab, kLoupe);
    // A missing or unknown value ends at the loupe radio, so the group never starts without a
    // choice.
    if (openTab == kEditor)
        mEditorRadio->setChecked(true);
    else if (openTab == kFull)
        mFullScreenRadio->setChecked(true);
    else
        mLoupeRadio->setChecked(true);

    // clicked, unlike toggled, is not emitted by setChecked(), so neither the initial state nor
    // _revertGpuCheckBox starts the device check.
    connect(mGpuCheckBox, &QCheckBox::clicked, this, &PreferencesDialog::onCheckBoxClicked);
    connect(mStartupGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &PreferencesDialog::onButtonGroupClicked);
    connect(mOpenWithGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &PreferencesDialog::onButtonGroupClicked);
    // After the first colour is set, so that setting it stores nothing.
    connect(mColorButton, &CoColorButton::colorChanged, this, &PreferencesDialog::onColorChanged);
}

PreferencesDialog::~PreferencesDialog()
{
    // Escape and close are refused while a job runs; should the dialog go all the
    // same, its job threads end first.
    for (QThread *thread : findChildren<QThread *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The worker's finished signal reaches quit() through the GUI thread's event loop, which
        // does not run during this destructor, so quit() is called directly. wait() then blocks
        // until the job's slot has returned, the kSettleMs sleep included. Destroying a QThread
        // that still runs would abort the program.
        thread->quit();
        thread->wait();
    }
}

// Buttons made here and in _newLink report to onButtonClicked, so a new one needs a branch there
// too, or its click does nothing. The dialog is the parent and owns them.
CoIconButton *PreferencesDialog::_newButton(const char *name, const QString &text)
{
    auto *button = new CoIconButton(this);
    button->setObjectName(QLatin1String(name));
    button->setProperty("_style", QStringLiteral("button"));
    button->setText(text);
    button->setMinimumWidth(120);
    connect(button, &CoIconButton::clicked, this, &PreferencesDialog::onButtonClicked);
    return button;
}

CoIconButton *PreferencesDialog::_newLink(const char *name, const QString &text)
{
    // Drawn as a link in the theme's link colour (dialog.css).
    auto *link = new CoIconButton(this);
    link->setObjectName(QLatin1String(name));
    link->setProperty("_style", QStringLiteral("link"));
    link->setText(text);
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &CoIconButton::clicked, this, &PreferencesDialog::onButtonClicked);
    return link;
}

void PreferencesDialog::_addSeparator(QGridLayout *grid, int row)
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, row, 0, 1, 2);
}

void PreferencesDialog::_addNote(QGridLayout *grid, int row, const QString &text)
{
    auto *note = new QLabel(text, this);
    // Disabled only for the greyed look; a label takes no input anyway.
    note->setEnabled(false);
    note->setProperty("_fontSize", QStringLiteral("small"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    grid->addWidget(note, row, 0, 1, 2);
}

// Does nothing when the cache rows were not built, as the link is then null. Zero is a real size
// and goes through sizeToString; only a negative value gives the question mark.
void PreferencesDialog::updateCacheSizeButton()
{
    if (!mCacheSizeLink)
        return;
    const QString size = mCacheSize < 0 ? QStringLiteral("?") : CoStringUtil::sizeToString(mCacheSize);
    mCacheSizeLink->setText(tr("preferences/cachesize") + QStringLiteral(": ") + size);
}

// Escape arrives here without a close event, while the window's close button sends one, so both
// overrides need the same test.
void PreferencesDialog::reject()
{
    if (mWaiting->isActive())
        return;
    QDialog::reject();
}

// Calls of close() from this class pass through here as well, which is why a finished job has to
// hide the waiting widget before it closes the dialog.
void PreferencesDialog::closeEvent(QCloseEvent *event)
{
    if (mWaiting->isActive()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void PreferencesDialog::onButtonClicked()
{
    // A member left null, such as mPurgeButton without the stores, matches no branch, because a
    // delivered click has a live sender.
    QObject *button = sender();
    if (button == mThemeButton) {
        _runRebuildingDialog(new ThemeDialog(this));
    } else if (button == mLanguageButton) {
        auto *dialog = new LangDialog(this);
        dialog->setExportEnabled(CoSettings::isTesting());
        _runRebuildingDialog(dialog);
    } else if (button == mPurgeButton) {
        if (CoQuestion::confirm(this, tr("preferences/querypurgecache"), QString(), QMessageBox::NoIcon))
            _startJob(Job::Purge);
    } else if (button == mCacheSizeLink) {
        _startJob(Job::CacheSize);
    } else if (button == mResetButton) {
        if (CoQuestion::confirm(this, tr("factoryreset/query"), QString(), QMessageBox::NoIcon))
            _startJob(Job::Reset);
    } else if (button == mAboutLink) {
        auto *about = new AboutDialog(this);
        // Shown without blocking, so there is no point after an exec() at which to delete it; the
        // attribute frees it on closing.
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->show();
    } else if (button == mGpuInfoLink) {
        auto *info = new GpuinfoDialog(this);
        info->setAttribute(Qt::WA_DeleteOnClose);
        info->show();
    } else if (button == mCloseButton) {
        close();
    }
}

// Runs a chooser modally and takes over its deletion. A cancelled chooser leaves this dialog open
// and unchanged. After an accepted one the dialog closes before it emits the signal, so that it is
// out of the way when the window is rebuilt.
void PreferencesDialog::_runRebuildingDialog(QDialog *dialog)
{
    const int result = dialog->exec();
    dialog->deleteLater();
    // The choice is stored; the window is built again to show it.
    if (result == QDialog::Accepted) {
        close();
        Q_EMIT restartRequested(false);
    }
}

void PreferencesDialog::onButtonGroupClicked()
{
    // buttonClicked comes after the radios have switched, so isChecked() already gives the new
    // choice.
    if (sender() == mStartupGroup) {
        CoConfig::setValue(kRememberLastTab, mLastTabRadio->isChecked());
    } else if (sender() == mOpenWithGroup) {
        const QString value = mEditorRadio->isChecked() ? kEditor : mFullScreenRadio->isChecked() ? kFull : kLoupe;
        CoConfig::setValue(kFileOpenTab, value);
    }
}

void PreferencesDialog::onColorChanged(QColor color)
{
    if (sender() != mColorButton)
        return;
    // Applied to the running program first, then stored as one 0xAARRGGBB number: opaque red
    // becomes 0xFFFF0000, which is 4294901760.
    IMG::Image::setBackgroundColorForNTF(color);
    CoConfig::setValue(QStringLiteral("Image/BackgroundForNTF"), uint(color.rgba()));
}

// The box already shows its tick when this runs, so each way out other than a passed check has to
// call _revertGpuCheckBox: no device found, the choice cancelled, or the check not accepted.
void PreferencesDialog::onCheckBoxClicked(bool checked)
{
    if (!checked) {
        CoConfig::setValue(kGpuAccelerationOn, false);
        FilterWorkerControllerHolder::instance()->reloadConfig();
        return;
    }
    // The selection and the check run on the OpenCL path alone, so that a kernel
    // that fails on the device is not hidden by the CPU.
    setOpenCl(true, false);
    auto *select = new GpuselectDialog(this);
    const int count = select->numGpu();
    if (count < 1) {
        _revertGpuCheckBox();
        select->deleteLater();
        QMessageBox box(QMessageBox::NoIcon, QString(), tr("gpu/gpuerror"), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // With one device there is nothing to choose: the dialog is never shown and writeConfig()
    // below runs directly. With two or more the user has to accept a choice first.
    if (count > 1) {
        select->select();
        if (select->exec() != QDialog::Accepted) {
            _revertGpuCheckBox();
            select->deleteLater();
            return;
        }
    }
    // Written before the check is created. _revertGpuCheckBox does not touch this record, so the
    // device choice outlasts a failed check.
    select->writeConfig();
    select->deleteLater();

    auto *test = new GputestDialog(this);
    if (test->exec() == QDialog::Accepted) {
        // Stored before the reload, so that the reload can pick up the new value.
        CoConfig::setValue(kGpuAccelerationOn, true);
        FilterWorkerControllerHolder::instance()->reloadConfig();
    } else {
        _revertGpuCheckBox();
    }
    test->deleteLater();
}

void PreferencesDialog::_revertGpuCheckBox()
{
    // The stored value stays as it was.
    setOpenCl(false, true);
    const QSignalBlocker blocker(mGpuCheckBox);
    mGpuCheckBox->setChecked(false);
}

void PreferencesDialog::onSaveTestImages()
{
    const QString folder = CoFolderChooser::getExistingDirectory(this, QStringLiteral("테스트 이미지 저장할 위치"),
                                                                 CoStandardPaths::pictures());
    if (folder.isEmpty())
        return;
    // Remembers whether acceleration was on, so that the OpenCL state is forced, and put back
    // afterwards, only when it was off. A cancelled folder choice has returned before this point
    // with nothing changed.
    const bool settingOn = CoConfig::value(kGpuAccelerationOn, false).toBool();
    if (!settingOn)
        setOpenCl(true, false);
    auto *test = new GputestDialog(this);
    test->setSavePath(folder);
    const bool saved = test->exec() == QDialog::Accepted;
    CoToast::showMessage(CoToast::centerOfWidget(this),
                         saved ? QStringLiteral("저장 성공.") : QStringLiteral("저장 실패."), true, 0);
    if (!settingOn)
        setOpenCl(false, true);
    test->deleteLater();
}

void PreferencesDialog::_startJob(Job job)
{
    // Put up before the thread starts, because reject() and closeEvent() rely on it. Each finish
    // slot has to call hideWaiting(), or the dialog could not be closed again.
    mWaiting->showWaiting(false, 500);
    // Measuring the size leaves the thumbnails running. A purge pairs this with the resume in
    // onPurgeCacheFinished; a reset has no resume, since it ends in a restart request.
    if (job != Job::CacheSize)
        Q_EMIT pauseThumbnailRequested();

    auto *thread = new QThread(this);
    CoSys::initThreadStackSize(thread);
    // Created without a parent, because an object that has one cannot be moved to another thread.
    auto *worker = new PreferencesDialogWorker;
    worker->moveToThread(thread);
    switch (job) {
    case Job::CacheSize:
        connect(thread, &QThread::started, worker, &PreferencesDialogWorker::processCacheSize);
        // Taken from the worker's signal, since that carries the result. The other two jobs wait
        // for the thread's own finished signal, by which time the worker's slot has returned and
        // the event loop has ended.
        connect(worker, &PreferencesDialogWorker::finished, this, &PreferencesDialog::onCacheSizeFinished);
        break;
    case Job::Purge:
        connect(thread, &QThread::started, worker, &PreferencesDialogWorker::processPurgeCache);
        connect(thread, &QThread::finished, this, &PreferencesDialog::onPurgeCacheFinished);
        break;
    case Job::Reset:
        connect(thread, &QThread::started, worker, &PreferencesDialogWorker::processResetAll);
        connect(thread, &QThread::finished, this, &PreferencesDialog::onResetFinished);
        break;
    }
    // Deferred deletions are still handled while a thread finishes, which frees the worker. The
    // QThread object itself belongs to the GUI thread and is deleted there.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(worker, &PreferencesDialogWorker::finished, thread, &QThread::quit);
    // Comes last: a started signal emitted before the connections exist would be lost, and the job
    // would never run.
    thread->start();
}

void PreferencesDialog::onCacheSizeFinished(QVariant result)
{
    mWaiting->hideWaiting();
    mCacheSize = result.toLongLong();
    updateCacheSizeButton();
}

void PreferencesDialog::onPurgeCacheFinished()
{
    mWaiting->hideWaiting();
    // Unknown rather than 0, because the cache can fill again once thumbnails resume; the next
    // click on the link measures it.
    mCacheSize = -1;
    updateCacheSizeButton();
    Q_EMIT resumeThumbnailRequested();
}

void PreferencesDialog::onResetFinished()
{
    // The order matters: close() is refused while the waiting widget is active, and the restart is
    // requested only after the dialog has closed.
    mWaiting->hideWaiting();
    close();
    Q_EMIT restartRequested(true);
}
