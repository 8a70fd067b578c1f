#include "BatchBottomFrame.h"

#include "BackgroundBrushButton.h"
#include "BatchSaveDialog.h"
#include "BatchWidget.h"
#include "CoConfig.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoStandardPaths.h"
#include "CompareButtonHelper.h"
#include "FS.h"
#include "GraphicsView.h"
#include "IMGImage.h"
#include "HIconListModel.h"
#include "MimeUtils.h"
#include "OpenUtils.h"
#include "SaveUtils.h"
#include "ShareMenuRegistry.h"
#include "Shortcut.h"
#include "TnListModel.h"
#include "ZoomSlider.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

namespace {
const char kBatchSettingsPathKey[] = "Batch/SettingsPath";
const char kBatchRecipeFilter[] = "Batch File (*.lvqbat)";
} // namespace

BatchBottomFrame::BatchBottomFrame(BatchWidget *tab, const QList<QWidget *> &keyWidgets, QWidget *parent)
    : QFrame(parent)
    , mTab(tab)
{
    setObjectName(QStringLiteral("tabBottomArea"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    mBackgroundButton = new BackgroundPatternButton(this);
    mBackgroundButton->setObjectName(QStringLiteral("backgroundButton"));
    mBackgroundButton->setTargetWidget(tab->graphicsView());
    layout->addWidget(mBackgroundButton);

    mZoomSlider = new ZoomSlider(this);
    mZoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    connect(mZoomSlider, &ZoomSlider::valueChanged, this, &BatchBottomFrame::zoomChanged);
    connect(mZoomSlider, &ZoomSlider::sliderPressed, this, &BatchBottomFrame::zoomPressed);
    connect(mZoomSlider, &ZoomSlider::sliderReleased, this, &BatchBottomFrame::zoomReleased);
    layout->addWidget(mZoomSlider);

    mSizeLabel = new QLabel(this);
    mSizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    mSizeLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mSizeLabel->hide();
    layout->addWidget(mSizeLabel);
    layout->addStretch(1);

    mRotateLeftButton = new CoIconButton(QStringLiteral("common_rotate270"), this);
    mRotateLeftButton->setObjectName(QStringLiteral("rotateLeftButton"));
    connect(mRotateLeftButton, &CoIconButton::clicked, this, &BatchBottomFrame::onButtonClicked);
    layout->addWidget(mRotateLeftButton);
    layout->addSpacing(10);
    mRotateRightButton = new CoIconButton(QStringLiteral("common_rotate90"), this);
    mRotateRightButton->setObjectName(QStringLiteral("rotateRightButton"));
    connect(mRotateRightButton, &CoIconButton::clicked, this, &BatchBottomFrame::onButtonClicked);
    layout->addWidget(mRotateRightButton);

    mMenuFrame = new QFrame(this);
    mMenuFrame->setObjectName(QStringLiteral("menuFrame"));
    mMenuFrame->setProperty("_fixedSize", true);
    auto *menuLayout = new QHBoxLayout(mMenuFrame);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    menuLayout->addStretch();

    mCompareButton = _menuButton(QStringLiteral("nav_compare_org"), "compare", "compareButton");
    mCompareButton->setToolTip(tr("compare") + Shortcut::tooltip(QKeySequence(Qt::Key_Space)));
    mCompareHelper = new CompareButtonHelper(mCompareButton);
    mCompareHelper->addWidgetForKeyEvent(tab);
    for (QWidget *w : keyWidgets)
        mCompareHelper->addWidgetForKeyEvent(w);
    connect(mCompareHelper, &CompareButtonHelper::pressed, this, &BatchBottomFrame::onCompareButtonPressed);
    connect(mCompareHelper, &CompareButtonHelper::released, this, &BatchBottomFrame::onCompareButtonReleased);
    menuLayout->addWidget(mCompareButton);

    const QKeySequence openKey(Qt::CTRL + Qt::Key_O);
    mOpenButton = _menuButton(QStringLiteral("nav_open"), "editor/open", "openButton");
    mOpenButton->setShortcut(openKey);
    mOpenButton->setToolTip(tr("editor/open") + QStringLiteral("... ") + Shortcut::tooltip(openKey));
    connect(mOpenButton, &CoIconButton::clicked, this, &BatchBottomFrame::onButtonClicked);
    menuLayout->addWidget(mOpenButton);

    const QKeySequence saveKey(Qt::CTRL + Qt::Key_S);
    mSaveButton = _menuButton(QStringLiteral("nav_save"), "save", "saveButton");
    mSaveButton->setShortcut(saveKey);
    mSaveButton->setToolTip(tr("save/title") + QStringLiteral("... ") + Shortcut::tooltip(saveKey));
    mSaveButton->setProperty("_emphasis", true);
    connect(mSaveButton, &CoIconButton::clicked, this, &BatchBottomFrame::onButtonClicked);
    menuLayout->addWidget(mSaveButton);

    mMoreButton = _menuButton(QStringLiteral("nav_more"), "moremenu", "moreButton");
    connect(mMoreButton, &CoIconButton::clicked, this, &BatchBottomFrame::onButtonClicked);
    menuLayout->addWidget(mMoreButton);
    layout->addWidget(mMenuFrame);

    mMoreMenu = new QMenu(this);
    mMoreMenu->setObjectName(QStringLiteral("moreMenu"));
    mOpenPhotosAction = new QAction(tr("editor/openphotos") + QStringLiteral("..."), this);
    mOpenPhotosAction->setObjectName(QStringLiteral("openPhotosAction"));
    // The open button carries the same key, so the action's own shortcut stays off
    // the window to keep the key unambiguous.
    mOpenPhotosAction->setShortcut(openKey);
    mOpenPhotosAction->setShortcutContext(Qt::WidgetShortcut);
    connect(mOpenPhotosAction, &QAction::triggered, this, &BatchBottomFrame::onMoreActionTriggered);
    mMoreMenu->addAction(mOpenPhotosAction);

    // The share items come with the sharing area; without it they are absent.
    mShareHelper = ShareMenuRegistry::create(tab, this);
    if (mShareHelper) {
        mShareHelper->setToastReferenceWidget(tab->graphicsView());
        mShareHelper->setDialogParentWidget(this);
        mShareHelper->addOpenFromClipboardMenu(mMoreMenu, tab);
    }
    mLoadRecipeAction = new QAction(tr("save/loadsettings") + QStringLiteral("..."), this);
    mLoadRecipeAction->setObjectName(QStringLiteral("loadRecipeAction"));
    connect(mLoadRecipeAction, &QAction::triggered, this, &BatchBottomFrame::onMoreActionTriggered);
    mMoreMenu->addAction(mLoadRecipeAction);
    mSaveRecipeAction = new QAction(tr("save/savesettings") + QStringLiteral("..."), this);
    mSaveRecipeAction->setObjectName(QStringLiteral("saveRecipeAction"));
    connect(mSaveRecipeAction, &QAction::triggered, this, &BatchBottomFrame::onMoreActionTriggered);
    mMoreMenu->addAction(mSaveRecipeAction);
    mMoreMenu->addSeparator();
    mShowInfoAction = new QAction(tr("viewer/showinfo"), this);
    mShowInfoAction->setObjectName(QStringLiteral("showInfoAction"));
    mShowInfoAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_I));
    connect(mShowInfoAction, &QAction::triggered, this, &BatchBottomFrame::onMoreActionTriggered);
    mMoreMenu->addAction(mShowInfoAction);
    addAction(mShowInfoAction);
    if (mShareHelper) {
        mShareHelper->addFullScreenPreviewMenu(mMoreMenu, tab);
        mShareHelper->addCopyMenu(mMoreMenu, tab);
        mShareHelper->addShareMenu(mMoreMenu, tab);
    }
}

CoIconButton *BatchBottomFrame::_menuButton(const QString &icon, const char *captionKey, const char *name)
{
    auto *button = new CoIconButton(icon, mMenuFrame);
    button->setObjectName(QLatin1String(name));
    button->setText(tr(captionKey).toUpper());
    return button;
}

double BatchBottomFrame::zoom() const
{
    return mZoomSlider->value();
}

double BatchBottomFrame::fitZoom() const
{
    return mZoomSlider->fitValue();
}

double BatchBottomFrame::minimumZoom() const
{
    return mZoomSlider->minimum();
}

double BatchBottomFrame::maximumZoom() const
{
    return mZoomSlider->maximum();
}

bool BatchBottomFrame::isFitZoom(GraphicsView *view) const
{
    return mZoomSlider->isFit(view->zoom());
}

void BatchBottomFrame::updateZoomRange(GraphicsView *view)
{
    mZoomSlider->updateRangeFor(view);
}

void BatchBottomFrame::updateZoomWithoutSignal(double zoom)
{
    mZoomSlider->setValueQuietly(zoom);
}

void BatchBottomFrame::setSourceEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(mBackgroundButton), static_cast<QWidget *>(mZoomSlider),
                       static_cast<QWidget *>(mRotateLeftButton), static_cast<QWidget *>(mRotateRightButton),
                       static_cast<QWidget *>(mCompareButton), static_cast<QWidget *>(mSaveButton)})
        w->setEnabled(enabled);
    mShowInfoAction->setEnabled(enabled);
    mLoadRecipeAction->setEnabled(enabled);
    mSaveRecipeAction->setEnabled(enabled);
    if (mShareHelper)
        mShareHelper->setSourceEnabled(enabled);
}

void BatchBottomFrame::updateSizeLabel(const QSize &source, const QSize &result)
{
    if (source.width() <= 0 || source.height() < 1) {
        mSizeLabel->hide();
        return;
    }
    QString text = QStringLiteral("%1 x %2").arg(source.width()).arg(source.height());
    if (result.width() != source.width() || result.height() != source.height())
        text += QStringLiteral(" \u2794 %1 x %2").arg(result.width()).arg(result.height());
    mSizeLabel->setText(text);
    mSizeLabel->show();
}

void BatchBottomFrame::hideSizeLabel()
{
    mSizeLabel->hide();
}

QString BatchBottomFrame::_settingsPath()
{
    const QString stored = CoConfig::stringValue(QLatin1String(kBatchSettingsPathKey), QString());
    if (!stored.isEmpty())
        return stored;
    const QString pictures = CoStandardPaths::pictures();
    const QString folder = pictures + QStringLiteral("/Lumivandra X");
    if (!QDir(folder).entryList({QStringLiteral("*.lvqbat")}, QDir::Files).isEmpty())
        return folder;
    return pictures;
}

void BatchBottomFrame::triggerMoreMenu(const QPoint &globalPos)
{
    // Pasting adds files only; while the menu is open its entry says whether there
    // are any, and afterwards its shortcut works again whatever the clipboard holds.
    if (mShareHelper)
        mShareHelper->setTargetEnabled(MimeUtils::hasImageInClipboard(true));
    mMoreMenu->exec(globalPos);
    if (mShareHelper)
        mShareHelper->setTargetEnabled(true);
}

void BatchBottomFrame::processListContextMenu(const QString &menu)
{
    if (menu == QLatin1String("open")) {
        mOpenPhotosAction->trigger();
    } else if (menu == QLatin1String("paste")) {
        // The strip's paste works whether or not the sharing area is there.
        if (const QMimeData *data = QApplication::clipboard()->mimeData())
            mTab->sharePasteImage(*data);
    }
}

void BatchBottomFrame::onButtonClicked()
{
    QObject *source = sender();
    if (source == mRotateLeftButton) {
        mTab->rotateImage(270);
    } else if (source == mRotateRightButton) {
        mTab->rotateImage(90);
    } else if (source == mOpenButton) {
        mOpenPhotosAction->trigger();
    } else if (source == mSaveButton) {
        _saveAll();
    } else if (source == mMoreButton) {
        CoFix::fixHover(mMoreButton);
        const QSize menuSize = mMoreMenu->sizeHint();
        triggerMoreMenu(mMoreButton->mapToGlobal(QPoint(mMoreButton->width() - menuSize.width(), -menuSize.height())));
    }
}

void BatchBottomFrame::onMoreActionTriggered()
{
    QObject *source = sender();
    if (source == mOpenPhotosAction)
        _openPhotos();
    else if (source == mShowInfoAction)
        mTab->showInfo();
    else if (source == mLoadRecipeAction)
        _loadRecipe();
    else if (source == mSaveRecipeAction)
        _saveRecipe();
}

void BatchBottomFrame::_saveAll()
{
    // Photos inside a bundle must not get files written beside them.
    bool inBundle = false;
    const TnListModel *model = mTab->listModel();
    for (int row = 0; row < model->rowCount() && !inBundle; ++row)
        inBundle = FS::isBundlePath(model->index(row, 0).data(HIconListModel::StripFolderRole).toString());
    auto *dialog = new BatchSaveDialog(!inBundle, window());
    dialog->resize(dialog->sizeHint());
    if (dialog->exec() == QDialog::Accepted) {
        SaveLocationConfig location = dialog->locationConfig();
        SaveNameConfig name = dialog->nameConfig();
        SaveOptionConfig option = dialog->optionConfig();
        mTab->startSave(&location, &name, &option, dialog->writeDamaged());
    }
    dialog->deleteLater();
}

void BatchBottomFrame::_loadRecipe()
{
    const QString file = _askRecipeFile(false);
    if (!file.isEmpty())
        mTab->loadBatch(file);
}

void BatchBottomFrame::_saveRecipe()
{
    const QString file = _askRecipeFile(true);
    if (!file.isEmpty())
        mTab->saveBatch(file);
}

QString BatchBottomFrame::_askRecipeFile(bool save)
{
    const QString filter = QLatin1String(kBatchRecipeFilter);
    QString file;
    if (save) {
        SaveUtils::SaveDialogRequest request;
        request.parent = this;
        request.caption = tr("save/savesettings");
        request.path = _settingsPath() + QStringLiteral("/batch-settings.lvqbat");
        request.filter = filter;
        request.selectedFilter = filter;
        request.defaultSuffix = QStringLiteral("lvqbat");
        file = SaveUtils::getSaveFileName(request);
    } else {
        file = QFileDialog::getOpenFileName(this, tr("save/loadsettings"), _settingsPath() + QStringLiteral("/*.*"),
                                            filter);
    }
    const QString folder = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
    if (!folder.isEmpty() && !FS::isBundlePath(folder))
        CoConfig::setValue(QLatin1String(kBatchSettingsPathKey), folder);
    return file;
}

void BatchBottomFrame::_openPhotos()
{
    const QStringList files = OpenUtils::getOpenImageFileNames(this);
    if (!files.isEmpty())
        mTab->loadFiles(files);
}

void BatchBottomFrame::onCompareButtonPressed()
{
    mTab->compareImage(true);
}

void BatchBottomFrame::onCompareButtonReleased()
{
    mTab->compareImage(false);
}
