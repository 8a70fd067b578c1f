/*
 * Builds the bar's controls and turns their signals into calls on the collage widget. The menu
 * frame's buttons, the turn buttons and the menu actions share one slot per group, and that slot
 * finds the control by comparing sender() with the stored pointers, so a direct call does nothing.
 * The more menu is filled once, in the constructor, along one of two paths: with the share helper,
 * or with a paste item of the bar's own. Project commands first pass through askProjectPath(),
 * which also remembers the folder, and reach the collage only with a non-empty path.
 */
#include "CollageBottomFrame.h"

#include "BackgroundBrushButton.h"
#include "CoConfig.h"
#include "CoFileChooser.h"
#include "CoFix.h"
#include "CoStandardPaths.h"
#include "CoIconButton.h"
#include "CollageGraphicsItem.h"
#include "CollageTemplateHelper.h"
#include "CollageWidget.h"
#include "FS.h"
#include "GraphicsView.h"
#include "MimeUtils.h"
#include "OpenUtils.h"
#include "SaveUtils.h"
#include "ShareMenuRegistry.h"
#include "TabMenuFrame.h"
#include "ZoomSlider.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>

namespace {

const char kProjectPathKey[] = "Collage/ProjectPath";

} // namespace

CollageBottomFrame::CollageBottomFrame(CollageWidget *collage, QWidget *parent)
    : QFrame(parent)
    , mCollage(collage)
{
    setObjectName(QStringLiteral("tabBottomArea"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    mPatternButton = new BackgroundPatternButton(this);
    mPatternButton->setObjectName(QStringLiteral("backgroundButton"));
    mPatternButton->setTargetWidget(collage->graphicsView());
    connect(mPatternButton, &BackgroundPatternButton::changed, this,
            &CollageBottomFrame::onBackgroundPatternChanged);
    layout->addWidget(mPatternButton);

    mZoomSlider = new ZoomSlider(this);
    mZoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    connect(mZoomSlider, &ZoomSlider::valueChanged, this, &CollageBottomFrame::zoomChanged);
    connect(mZoomSlider, &ZoomSlider::sliderPressed, this, &CollageBottomFrame::zoomPressed);
    connect(mZoomSlider, &ZoomSlider::sliderReleased, this, &CollageBottomFrame::zoomReleased);
    layout->addWidget(mZoomSlider);
    layout->addStretch(1);

    mRotate270Button = _turnButton(QStringLiteral("common_rotate270"), "rotate270Button");
    layout->addWidget(mRotate270Button);
    layout->addSpacing(10);
    mRotate90Button = _turnButton(QStringLiteral("common_rotate90"), "rotate90Button");
    layout->addWidget(mRotate90Button);
    layout->addSpacing(10);
    mFlipHButton = _turnButton(QStringLiteral("common_fliph"), "flipHButton");
    layout->addWidget(mFlipHButton);
    layout->addSpacing(10);
    mFlipVButton = _turnButton(QStringLiteral("common_flipv"), "flipVButton");
    layout->addWidget(mFlipVButton);

    mMenuFrame = new TabMenuFrame(this);
    // The menu frame must exist before this point: the bar borrows its buttons, menu and action,
    // to fill the menu and to tell the senders apart.
    mOpenButton = mMenuFrame->openButton();
    mSaveButton = mMenuFrame->saveButton();
    mMoreButton = mMenuFrame->moreButton();
    mMoreMenu = mMenuFrame->moreMenu();
    mOpenPhotosAction = mMenuFrame->openPhotosAction();
    layout->addWidget(mMenuFrame);
    for (CoIconButton *button : {mOpenButton, mSaveButton, mMoreButton})
        connect(button, &CoIconButton::clicked, this, &CollageBottomFrame::onButtonClicked);
    connect(mOpenPhotosAction, &QAction::triggered, this, &CollageBottomFrame::onMoreActionTriggered);

    // The share items come with the sharing area; without it the bar keeps its own
    // paste item with the tab's paste keys.
    mShareHelper = ShareMenuRegistry::create(collage, this);
    // The project entries are added between the share items so that they follow the paste entry on
    // both paths.
    if (mShareHelper) {
        mShareHelper->setToastReferenceWidget(collage->graphicsView());
        mShareHelper->setDialogParentWidget(this);
        mShareHelper->addOpenFromClipboardMenu(mMoreMenu, collage);
        _addProjectEntries();
        mShareHelper->addFullScreenPreviewMenu(mMoreMenu, collage);
        mShareHelper->addCopyMenu(mMoreMenu, collage);
        mShareHelper->addShareMenu(mMoreMenu, collage);
    } else {
        mPasteAction = new QAction(tr("editor/openfromclipboard"), this);
        mPasteAction->setObjectName(QStringLiteral("pasteAction"));
        mPasteAction->setShortcuts({QKeySequence(QKeySequence::Paste), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V)});
        // With this context the keys act while the focus is in a widget that holds the action or
        // in one of its children, which is why the collage is given the action as well as the
        // menu.
        mPasteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(mPasteAction, &QAction::triggered, this, [this] {
            if (const QMimeData *data = QApplication::clipboard()->mimeData())
                mCollage->sharePasteImage(*data);
        });
        mMoreMenu->addAction(mPasteAction);
        collage->addAction(mPasteAction);
        _addProjectEntries();
    }
}

void CollageBottomFrame::_addProjectEntries()
{
    // The text is a translation key; the dots are added after the lookup, so the key stays without
    // them. The returned pointer has to be kept, as the shared slot knows an entry only by it.
    auto entry = [this](const char *text, const char *name) {
        auto *action = mMoreMenu->addAction(tr(text) + QStringLiteral("..."));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, &CollageBottomFrame::onMoreActionTriggered);
        return action;
    };
    mLoadProjectAction = entry("save/loadproject", "loadProjectAction");
    mSaveProjectAction = entry("save/saveproject", "saveProjectAction");
    mMoreMenu->addSeparator();
    mPrintAction = entry("print/title", "printAction");
}

QString CollageBottomFrame::askProjectPath(bool save)
{
    // The last project folder, shared by loading and saving; the pictures folder stands in until
    // one is stored.
    QString folder = CoConfig::stringValue(QLatin1String(kProjectPathKey), QString());
    if (folder.isEmpty())
        folder = CoStandardPaths::pictures();
    const QString filter = QStringLiteral("Collage File (*.lvqcol)");
    QString path;
    if (save) {
        SaveUtils::SaveDialogRequest request;
        request.parent = this;
        request.caption = tr("save/saveproject");
        request.path = folder + QStringLiteral("/collage.lvqcol");
        request.filter = filter;
        request.selectedFilter = filter;
        request.defaultSuffix = QStringLiteral("lvqcol");
        path = SaveUtils::getSaveFileName(request);
    } else {
        QString selected = filter;
        path = CoFileChooser::getOpenFileName(this, tr("save/loadproject"), folder + QStringLiteral("/*.*"), filter,
                                              &selected);
    }
    // A cancelled dialog leaves the remembered folder as it was.
    if (path.isEmpty())
        return path;
    // Choosing /work/trips/alps.lvqcol stores /work/trips. A folder that isBundlePath() reports is
    // not stored, so the next dialog opens in the former one, yet the chosen path is still
    // returned.
    const QString chosen = QFileInfo(path).absolutePath();
    if (!chosen.isEmpty() && !FS::isBundlePath(chosen))
        CoConfig::setValue(QLatin1String(kProjectPathKey), chosen);
    return path;
}

void CollageBottomFrame::_chooseProject(bool save)
{
    const QString path = askProjectPath(save);
    if (path.isEmpty())
        return;
    if (save)
        mCollage->saveProject(path);
    else
        mCollage->loadProject(path);
}

// The button is neither placed nor remembered here: the caller must add it to the layout and keep
// the pointer, without which onRotateFlipButtonClicked() cannot recognise it.
CoIconButton *CollageBottomFrame::_turnButton(const QString &icon, const char *name)
{
    auto *button = new CoIconButton(icon, this);
    button->setObjectName(QLatin1String(name));
    connect(button, &CoIconButton::clicked, this, &CollageBottomFrame::onRotateFlipButtonClicked);
    return button;
}

double CollageBottomFrame::zoom() const
{
    return mZoomSlider->value();
}

double CollageBottomFrame::fitZoom() const
{
    return mZoomSlider->fitValue();
}

double CollageBottomFrame::minimumZoom() const
{
    return mZoomSlider->minimum();
}

double CollageBottomFrame::maximumZoom() const
{
    return mZoomSlider->maximum();
}

bool CollageBottomFrame::isFitZoom(GraphicsView *view) const
{
    // Tests the view's own zoom, not the slider's value; the two can differ until
    // updateZoomWithoutSignal() has run.
    return mZoomSlider->isFit(view->zoom());
}

void CollageBottomFrame::updateZoomRange(GraphicsView *view)
{
    mZoomSlider->updateRangeFor(view);
}

void CollageBottomFrame::updateZoomWithoutSignal(double zoom)
{
    if (zoom != mZoomSlider->value())
        mZoomSlider->setValueQuietly(zoom);
}

void CollageBottomFrame::_setPasteEnabled(bool enabled)
{
    // Without a helper the constructor has made mPasteAction, so exactly one of the two is there
    // to be switched.
    if (mShareHelper)
        mShareHelper->setTargetEnabled(enabled);
    else
        mPasteAction->setEnabled(enabled);
}

void CollageBottomFrame::triggerMoreMenu(QPoint globalPos)
{
    mCollage->hideRegionControlFrame();
    // The paste entry is judged by the clipboard at the moment of opening. exec() returns only
    // when the menu has closed, so the entry is disabled just for that time; a disabled action
    // would ignore its shortcuts too.
    _setPasteEnabled(MimeUtils::hasImageInClipboard(false));
    mMoreMenu->exec(globalPos);
    // Enabled again so that the paste keys keep working.
    _setPasteEnabled(true);
}

void CollageBottomFrame::onButtonClicked()
{
    QObject *source = sender();
    if (source == mOpenButton) {
        // Goes through the action, so that the button and the menu entry share one path; in
        // onMoreActionTriggered() the sender is then the action, not the button.
        mOpenPhotosAction->trigger();
    } else if (source == mSaveButton) {
        mCollage->saveImage();
    } else if (source == mMoreButton) {
        CoFix::fixHover(mMoreButton);
        triggerMoreMenu(mMenuFrame->moreMenuPosition());
    }
}

void CollageBottomFrame::onRotateFlipButtonClicked()
{
    QObject *source = sender();
    // The argument counts clockwise quarter turns: 270 degrees is one step back, -1, and 90
    // degrees is 1.
    if (source == mRotate270Button)
        mCollage->rotateTemplate(-1);
    else if (source == mRotate90Button)
        mCollage->rotateTemplate(1);
    else if (source == mFlipHButton)
        mCollage->flipTemplate(true);
    else if (source == mFlipVButton)
        mCollage->flipTemplate(false);
}

void CollageBottomFrame::onMoreActionTriggered()
{
    QObject *source = sender();
    if (source == mOpenPhotosAction)
        OpenUtils::openImageFilesLater(this, [this](const QStringList &files) { mCollage->loadFiles(files); });
    else if (source == mLoadProjectAction)
        _chooseProject(false);
    else if (source == mSaveProjectAction)
        _chooseProject(true);
    else if (source == mPrintAction)
        mCollage->print();
}

void CollageBottomFrame::onBackgroundPatternChanged(bool toggle)
{
    // The setting goes to the template helper and not to the item, so the item must be told to
    // repaint for the canvas to show it.
    CollageTemplateHelper::setBackgroundPattern(toggle);
    mCollage->graphicsItem()->update();
}
