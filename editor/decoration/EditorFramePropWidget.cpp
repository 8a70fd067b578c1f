/*
 * Turns a click in the template list into a frame on the image item, in two steps. The chosen name
 * goes to the generator together with the item's image rectangle, and the result comes back
 * through the generated signal, where it is stored in the item. The background controls skip the
 * generator and write their mode and brush to the item directly. After a choice, a button click or
 * a reload, updateWidgets derives the visible stack page and the opacity slider's state again from
 * the list's current template and the item's background mode.
 */
#include "EditorFramePropWidget.h"

#include "CoBrushButton.h"
#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "DecorationContentList.h"
#include "EditorFrameEngine.h"
#include "EditorFrameGenerator.h"
#include "EditorImageItem.h"
#include "GraphicsView.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

EditorFramePropWidget::EditorFramePropWidget(EditorImageItem *item, GraphicsView *view, QWidget *parent)
    : QWidget(parent)
    , mView(view)
    , mItem(item)
    , mList(new CoImageListWidget(this))
    , mStack(new QStackedWidget(this))
    , mBrushButton(new CoBrushButton)
    , mTransparentButton(new CoIconButton(QStringLiteral("common_transparent")))
    , mGenerator(new EditorFrameGenerator(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const bool testing = CoSettings::isTesting();
    mList->setObjectName(QStringLiteral("frameList"));
    mList->setImageSize(QSize(71, 71));
    mList->setColumnCount(4);
    mList->setNameVisible(testing);
    mList->setGroupVisible(testing);
    mList->setItemDelegate(new CoImageListFileItemDelegate(QList<QString>{QStringLiteral("-t.png")}));
    layout->addWidget(mList, 1);

    mStack->setObjectName(QStringLiteral("frameStack"));
    auto *separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    auto *backgroundPage = new QWidget;
    backgroundPage->setObjectName(QStringLiteral("backgroundPage"));
    auto *grid = new QGridLayout(backgroundPage);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(tr("background"), backgroundPage);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, 0, 0);
    mBrushButton->setObjectName(QStringLiteral("brushButton"));
    mBrushButton->setOpacityEnabled(true);
    mBrushButton->setTracking(true);
    // The item is read during construction, so it must not be null; the view may be.
    mBrushButton->setBrush(mItem->frameBackgroundBrush());
    grid->addWidget(mBrushButton, 0, 1, 2, 1);
    mTransparentButton->setObjectName(QStringLiteral("transparentButton"));
    mTransparentButton->setCheckable(true);
    mTransparentButton->setProperty("_style", QStringLiteral("minIcon"));
    grid->addWidget(mTransparentButton, 0, 2, Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 75);
    grid->setColumnMinimumWidth(3, 55);
    // The order of the two addWidget calls fixes the stack indexes updateWidgets uses: 0 for the
    // background controls, 1 for the empty page.
    mStack->addWidget(backgroundPage);
    auto *emptyPage = new QWidget;
    emptyPage->setObjectName(QStringLiteral("emptyPage"));
    mStack->addWidget(emptyPage);
    layout->addWidget(mStack);

    connect(mList, &CoImageListWidget::fileSelected, this, &EditorFramePropWidget::onFrameFileSelected);
    // Both background buttons share one slot, which tells them apart by sender().
    connect(mBrushButton, &CoBrushButton::clicked, this, &EditorFramePropWidget::onButtonClicked);
    connect(mBrushButton, &CoBrushButton::brushChanged, this, &EditorFramePropWidget::onBrushChanged);
    connect(mTransparentButton, &QAbstractButton::clicked, this, &EditorFramePropWidget::onButtonClicked);
    connect(mGenerator, &EditorFrameGenerator::generated, this, &EditorFramePropWidget::onFrameGenerated);
    // Like every slider of the decoration pages, the opacity slider repaints the
    // canvas cheaply while held.
    if (mView) {
        connect(mBrushButton, &CoBrushButton::opacitySliderPressed, mView, &GraphicsView::enterFastMode);
        connect(mBrushButton, &CoBrushButton::opacitySliderReleased, mView, &GraphicsView::leaveFastMode);
    }
    updateWidgets();
}

QSize EditorFramePropWidget::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    // The list's own height is taken out of the hint, so the page asks only for the rest, with 128
    // as the floor. A layout hint of 400 with a list hint of 250 gives 150; 300 with 250 would
    // leave 50 and gives 128.
    return QSize(hint.width(), qMax(128, hint.height() - mList->sizeHint().height()));
}

void EditorFramePropWidget::load()
{
    mList->setData(DecorationContentList::load(CoResource::path(QStringLiteral(":/res/frames")),
                                               QStringLiteral("*.frt"), CoSettings::isTesting()));
    // New data can change the list's current template, and with it whether a background applies.
    updateWidgets();
}

QString EditorFramePropWidget::frameFile() const
{
    return mList->filePath();
}

void EditorFramePropWidget::setFrameFile(const QString &frameFile)
{
    mList->setFilePath(frameFile);
    // The request takes the name passed in, not the path the list ends up with. The item changes
    // only when onFrameGenerated runs.
    mGenerator->request(frameFile, mItem->imageRect());
    updateWidgets();
}

void EditorFramePropWidget::clearClickStatus()
{
    mList->setClicked(false);
}

void EditorFramePropWidget::updateFromItem()
{
    mBrushButton->setBrush(mItem->frameBackgroundBrush());
    mTransparentButton->setChecked(mItem->frameBackgroundMode() == 1);
    // The list must have its path before updateWidgets, which asks frameFile() for the template to
    // look up. No frame is requested here.
    mList->setFilePath(mItem->frameFile());
    updateWidgets();
}

void EditorFramePropWidget::updateWidgets()
{
    mStack->setCurrentIndex(EditorFrameEngine::instance()->isBackgroundEnabled(frameFile()) ? 0 : 1);
    // Background mode 1 is transparency, where there is no fill whose opacity could be set.
    mBrushButton->setOpacitySliderEnabled(mItem->frameBackgroundMode() != 1);
}

void EditorFramePropWidget::onFrameFileSelected(QString frameFile, bool doubleClick)
{
    // The image rectangle is taken at the moment of the choice, and the request goes out before
    // accepted() tells listeners about a double click.
    mGenerator->request(frameFile, mItem->imageRect());
    if (doubleClick)
        Q_EMIT accepted();
    updateWidgets();
}

void EditorFramePropWidget::onFrameGenerated(QString frameFile, QImage image, QVariantMap frameParameters)
{
    // Runs inside the generator's lock: it must not ask the generator again.
    mItem->setFrameSelectedFile(mList->selectedFilePath());
    // The name comes from the generator along with its image, so name, picture and parameters
    // belong together even if the list has moved on since the request.
    mItem->setFrameData(frameFile, image, frameParameters);
}

void EditorFramePropWidget::onButtonClicked()
{
    if (sender() == mBrushButton || sender() == mTransparentButton) {
        mItem->setFrameBackgroundMode(sender() == mBrushButton ? 0 : 1);
        // The transparent button is checkable and toggles itself on a click, so a second click
        // would leave it unchecked while the mode is still 1. Setting it from the item undoes
        // that, and setChecked emits no clicked signal that would lead back here.
        mTransparentButton->setChecked(mItem->frameBackgroundMode() == 1);
    }
    updateWidgets();
}

void EditorFramePropWidget::onBrushChanged(CoBrush brush)
{
    mItem->setFrameBackgroundBrush(brush);
}
