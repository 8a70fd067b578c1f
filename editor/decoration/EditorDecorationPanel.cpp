/*
 * Lets the user decorate a working copy of the host item's photo, which the host keeps untouched
 * while the panel is open. Each showing takes over the host's state, shrinks a photo too large for
 * the screen through a filter worker and ends in one handler that fills the copy and refreshes the
 * tabs. The tabs then write into the copy directly, and its margin signal refits the preview and
 * the size label. Closing goes through accept or reject, with mResult set just before an accept
 * and empty after a reject.
 */
#include "EditorDecorationPanel.h"

#include "CoIconButton.h"
#include "CoSys.h"
#include "CoToast.h"
#include "EditorDecorationPropWidget.h"
#include "EditorImageItem.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterWorkerSet.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kDecorationScale = QStringLiteral("Scale");
// Key of the run number carried inside the action, by which a finished result is matched to the
// showing that asked for it.
const QString kDecorationChain = QStringLiteral("chain");
constexpr int kDecorationTabsWidth = 350;
constexpr int kDecorationMinimumRoom = 100;

} // namespace

EditorDecorationPanel::EditorDecorationPanel(QWidget *parent, const QMargins &margins, int panelType)
    : EditorPanel(parent, margins, panelType)
    , mView(new GraphicsView(this))
    , mItem(new EditorImageItem)
    , mSizeLabel(new QLabel(this))
{
    setTitle(tr("decoration/title"));

    // The preview: fitted, so neither dragged nor zoomed by the user.
    mView->setObjectName(QStringLiteral("decorationView"));
    mView->setDragScrollingEnabled(false);
    mView->installEventFilter(this);
    mView->graphicsScene()->addItem(mItem);
    mView->centerOn(mItem);
    leftLayout()->addWidget(mView, 1);

    mSizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    mSizeLabel->setProperty("box", true);
    mSizeLabel->setAlignment(Qt::AlignCenter);
    leftLayout()->addWidget(mSizeLabel, 0, Qt::AlignHCenter);
    // The widest sizes, so that the layout does not move as the label changes.
    updateSizeLabel(QSize(999999, 999999), QSize(888888, 888888));
    // Has to be taken before the text is cleared. The two sample sizes differ because equal ones
    // would leave out the arrow and the second size.
    mReservedLabelSize = mSizeLabel->sizeHint();
    mSizeLabel->clear();

    mTabs = new EditorDecorationPropWidget(mItem, mView, this);
    mTabs->setMinimumWidth(kDecorationTabsWidth);
    connect(mTabs, &EditorDecorationPropWidget::accepted, this, &EditorDecorationPanel::onPropWidgetAccepted);
    controlLayout()->addWidget(mTabs, 1);

    auto *buttons = new QGridLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    mRemoveButton = new CoIconButton(QStringLiteral("common_delete"), this);
    mRemoveButton->setObjectName(QStringLiteral("remove"));
    mRemoveButton->setIconModeBox();
    mRemoveButton->setText(tr("remove"));
    mMergeButton = new CoIconButton(QStringLiteral("common_merge"), this);
    mMergeButton->setObjectName(QStringLiteral("merge"));
    mMergeButton->setIconModeBox();
    mMergeButton->setText(tr("decoration/merge"));
    buttons->addWidget(mRemoveButton, 0, 0);
    buttons->addWidget(mMergeButton, 0, 1);
    connect(mRemoveButton, &QAbstractButton::clicked, this, &EditorDecorationPanel::onButtonClicked);
    connect(mMergeButton, &QAbstractButton::clicked, this, &EditorDecorationPanel::onButtonClicked);
    addCustomButton(buttons);
    connect(addCancelButton(), &QAbstractButton::clicked, this, &EditorDecorationPanel::onButtonClicked);
    connect(addApplyButton(QString()), &QAbstractButton::clicked, this, &EditorDecorationPanel::onButtonClicked);

    connect(mItem, &EditorImageItem::marginsChanged, this, &EditorDecorationPanel::onImageItemMarginsChanged);
    // Registered under the action's own name, by which onShow looks the worker up.
    filterWorkerSet()->addWorker(kDecorationScale, new FilterScaleWorker);
}

// Deleting the tabs here puts them ahead of the child widgets that the QWidget destructor deletes,
// the view among them.
EditorDecorationPanel::~EditorDecorationPanel()
{
    // The tabs write into the item while they go; the view's scene owns it.
    delete mTabs;
}

void EditorDecorationPanel::setMergeEnabled(bool enabled)
{
    mMergeButton->setVisible(enabled);
}

QVariant EditorDecorationPanel::resultState() const
{
    return mItem->state(true);
}

// Takes ownership: the item is deleted after rendering, so the caller must not use it again. A
// null item gives a null image.
QImage EditorDecorationPanel::toImage(EditorImageItem *item)
{
    if (!item)
        return QImage();
    const QImage image = item->renderImage();
    delete item;
    return image;
}

// ---- the working copy ----

QSize EditorDecorationPanel::screenSize() const
{
    return screenSizeOf(this);
}

// Each side is scaled and rounded, then held at the minimum: with a factor of 0.5 a screen height
// of 1080 gives 540, while 150 gives 100 instead of 75.
QSize EditorDecorationPanel::availableSize(const QSize &screen, double factor)
{
    // A screen narrower than the tabs' column still leaves room for a preview.
    return QSize(qMax(kDecorationMinimumRoom, int(std::lround((screen.width() - kControlReserve) * factor))),
                 qMax(kDecorationMinimumRoom, int(std::lround(screen.height() * factor))));
}

void EditorDecorationPanel::onShow()
{
    ++mChain;
    mResult.clear();
    showWaiting(true);
    EditorImageItem *host = imageItem();
    // Kept for two uses: it is restored into the copy once the photo is ready, and _apply compares
    // against it to detect a change.
    mInitialState = host ? host->state(false) : QVariant();
    mInitialMode = host ? host->decorationMode() : 0;
    const QImage photo = image();
    const QSize size = photo.size();
    const QSize room = availableSize(screenSize(), CoSys::scaleFactor(parentWidget()));
    if (!photo.isNull() && (size.width() > room.width() || size.height() > room.height())) {
        QSize target = size.scaled(room, Qt::KeepAspectRatio);
        // A very thin photo can round down to nothing: 10000 x 2 in a room of 1000 x 900 scales to
        // 1000 x 0, which becomes 1000 x 1.
        target = QSize(qMax(1, target.width()), qMax(1, target.height()));
        // The smaller ratio counts, as rounding can make the two differ. A 4000 x 3000 photo in a
        // room of 1000 x 900 becomes 1000 x 750, a scale of 0.25.
        mItem->setDecorationPixelScale(
            qMin(double(target.width()) / size.width(), double(target.height()) / size.height()));
        filterProcessor()->processImage(
            filterWorkerSet()->worker(kDecorationScale), photo,
            ActionProperty(kDecorationScale, {{QStringLiteral("size"), target}, {kDecorationChain, mChain}}), 0, 0,
            100);
        return;
    }
    mItem->setDecorationPixelScale(1.0);
    if (photo.isNull()) {
        // Ends the panel once it is shown, as a failed scaling does.
        const int chain = mChain;
        // The run number is copied into the call, so if the panel is done or shown again before
        // the call arrives, the numbers differ and no failure is reported.
        QMetaObject::invokeMethod(
            this,
            [this, chain] {
                onProcessFinished(QImage(), ActionProperty(kDecorationScale, {{kDecorationChain, chain}}), 1);
            },
            Qt::QueuedConnection);
        return;
    }
    onProcessFinished(photo, ActionProperty(kDecorationScale, {{kDecorationChain, mChain}}), 0);
}

void EditorDecorationPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    if (actionProperty.action() != kDecorationScale)
        return;
    // Both onShow and onDone raise mChain, so a different number means the result belongs to a
    // showing that is over, and its image is dropped.
    if (actionProperty.value(kDecorationChain).toInt() != mChain || isClosing()) {
        hideWaiting();
        return;
    }
    if (image.isNull() || filterResult != 0) {
        // Nothing to decorate: the host's item stays as it was.
        hideWaiting();
        CoToast::showMessage(CoToast::centerOfWidget(parentWidget() ? parentWidget() : this),
                             tr("editor/applyfailed"), true, 0);
        reject();
        return;
    }
    // The photo and the host's state go in before the fit, which measures the item's bounds, and
    // before the tabs read their values from the item.
    mItem->setImage(image);
    mItem->restoreState(mInitialState, false);
    fitScale(mView->size());
    hideWaiting();
    if (!mLoaded) {
        // Loading happens once, with the first usable photo; later showings only refresh the tabs
        // from the item.
        mLoaded = true;
        mTabs->load();
    }
    mTabs->updateFromItem();
    mTabs->clearClickStatus();
}

// Raising the number makes a scaling result still under way count as outdated. The null image lets
// go of the working photo.
void EditorDecorationPanel::onDone(bool)
{
    ++mChain;
    mItem->setImage(QImage());
    mItem->update();
}

// ---- preview and size ----

void EditorDecorationPanel::fitScale(const QSize &size)
{
    // An empty item or view is left alone, which also avoids dividing by zero below.
    const QRectF rect = mItem->boundingRect();
    if (rect.isEmpty() || size.isEmpty())
        return;
    mView->setSceneRectWithMargin(rect);
    // Leaves a five percent rim and never enlarges: a 2000 x 1000 item in a 1000 x 800 view gets
    // 0.475, a 400 x 300 one stays at 1.
    const double zoom = qMin(1.0, 0.95 * qMin(size.width() / rect.width(), size.height() / rect.height()));
    // Equal ends leave a single zoom level, so the range has to be set anew with each fit.
    mView->setZoomRange(zoom, zoom);
    mView->setZoom(zoom);
    mView->centerOn(rect.center());
}

// Equal sizes show once, as "800 x 600"; the arrow and the second size appear only when the
// decoration changes the outer size.
void EditorDecorationPanel::updateSizeLabel(const QSize &from, const QSize &to)
{
    QString text = QStringLiteral("%1 x %2").arg(from.width()).arg(from.height());
    if (to != from)
        text += QStringLiteral(" \u2794 %1 x %2").arg(to.width()).arg(to.height());
    mSizeLabel->setText(text);
}

void EditorDecorationPanel::onImageItemMarginsChanged()
{
    fitScale(mView->size());
    EditorImageItem *host = imageItem();
    if (!host)
        return;
    // Measured on the host's photo, not on the shrunken copy, so the label tells the real sizes;
    // the copy only contributes its current decoration.
    const QRectF photo = host->imageRect();
    updateSizeLabel(photo.size().toSize(), mItem->boundingRectFor(photo).size().toSize());
}

void EditorDecorationPanel::onContentResize(const QSize &size)
{
    const int labelWidth = qMax(kDecorationMinimumRoom, mReservedLabelSize.width());
    // With a label of 300, tabs of 400 and content of 1200 x 800 the room is 800 x 800. A 1000 x
    // 4000 photo then fits as 200 x 800, and the view is widened to the label's 300.
    const QSize room(qMax(labelWidth, size.width() - mTabs->sizeHint().width()), size.height());
    const QSize fitted = image().size().scaled(room, Qt::KeepAspectRatio);
    mView->setFixedSize(qMax(labelWidth, fitted.width()), qMax(0, size.height() - mReservedLabelSize.height()));
}

bool EditorDecorationPanel::eventFilter(QObject *object, QEvent *event)
{
    // Only watches: the event still goes to the base class afterwards.
    if (object == mView && event->type() == QEvent::Resize)
        fitScale(static_cast<QResizeEvent *>(event)->size());
    return EditorPanel::eventFilter(object, event);
}

// ---- finishing ----

void EditorDecorationPanel::_apply()
{
    // Applying without a change ends as a cancel, so mResult stays empty.
    if (mItem->state(true) == mInitialState) {
        reject();
        return;
    }
    mResult = QStringLiteral("change");
    accept();
}

void EditorDecorationPanel::onPropWidgetAccepted()
{
    _apply();
}

// Serves all four buttons and tells them apart by sender(), so it works only when called through a
// signal.
void EditorDecorationPanel::onButtonClicked()
{
    QObject *button = sender();
    if (button == mRemoveButton) {
        mItem->setDecorationMode(0);
        // The host had no decoration to begin with, so removing leaves nothing to hand back.
        if (mInitialMode == 0) {
            reject();
            return;
        }
        mResult = QStringLiteral("change");
        accept();
    } else if (button == mMergeButton) {
        // Unlike applying, merging is accepted even when the state is unchanged.
        mResult = QStringLiteral("merge");
        accept();
    } else if (button == cancelButton()) {
        reject();
    } else if (button == applyButton()) {
        _apply();
    }
}
