#include "EditorPropertyWhiteBalance.h"

#include "AdjustPanel.h"
#include "CoColorPicker.h"
#include "FilterProcessor.h"
#include "FilterWhiteBalanceWorker.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QVBoxLayout>

EditorPropertyWhiteBalance::EditorPropertyWhiteBalance(EditorArea *area)
    : EditorPropertyWidget(area)
{
    // A press on the canvas picks; it does not show the unfiltered photo.
    setFlags(ViewCompareFlag, false);
    auto *comment = new QLabel(QObject::tr("filter/whitebalancecomment"));
    comment->setWordWrap(true);
    contentLayout()->addWidget(comment);
    mPreserve = new QCheckBox(QObject::tr("filteroption/preserveluminosity"));
    connect(mPreserve, &QCheckBox::stateChanged, this, &EditorPropertyWhiteBalance::onValueChanged);
    contentLayout()->addWidget(mPreserve);
    addCompareButton(CompareNormal);
    addResetButton();
    addCancelButton();
    addApplyButton();
    for (QAbstractButton *b : {resetButton(), cancelButton(), applyButton()})
        connect(b, &QAbstractButton::clicked, this, &EditorPropertyWhiteBalance::onButtonClicked);
    mWorker = new FilterWhiteBalanceWorker;
    adoptWorker(mWorker);
}

EditorPropertyWhiteBalance::~EditorPropertyWhiteBalance() = default;

void EditorPropertyWhiteBalance::enter()
{
    EditorPropertyWidget::enter();
    prepareSourceImage(false, QSize(-1, -1));
}

void EditorPropertyWhiteBalance::leave()
{
    mResultImage = QImage();
    EditorPropertyWidget::leave();
}

void EditorPropertyWhiteBalance::onSourceImagePrepared()
{
    setDragScrollingEnabled(false);
    setGraphicsViewCursor(colorMagnifierCursor());
    setObjectEnabled(false);
    mPickedColor = 0;
    {
        const QSignalBlocker blocker(mPreserve);
        mPreserve->setChecked(true);
    }
    AdjustPanel::enableActionButtons(this, false);
    mResultImage = sourceImage();
    setPreviewImage(mResultImage);
}

void EditorPropertyWhiteBalance::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    EditorPropertyWidget::sceneMouseEvent(event);
    if (event->isAccepted() || !isActive())
        return;
    const QImage source = sourceImage();
    const QPoint p = mapSceneToImage(event->scenePos());
    if (event->type() == QEvent::GraphicsSceneMouseMove) {
        GraphicsView *view = graphicsView();
        CoColorMagnifier *magnifier = colorMagnifier();
        if (!view || !magnifier)
            return;
        const QPoint global = view->viewport()->mapToGlobal(view->mapFromScene(event->scenePos()));
        QWidget *parent = magnifier->parentWidget();
        magnifier->updateFromImage(source, QPointF(p), view->zoom(), parent ? parent->mapFromGlobal(global) : global);
    } else if (event->type() == QEvent::GraphicsSceneMousePress) {
        if (p.x() < 0 || p.y() < 0 || p.x() >= source.width() || p.y() >= source.height())
            return;
        event->accept();
        mPickedColor = source.pixel(p);
        runFilter(source, makeProperty(false));
    }
}

void EditorPropertyWhiteBalance::viewLeaveEvent(QEvent *)
{
    if (CoColorMagnifier *magnifier = colorMagnifier())
        magnifier->hide();
}

void EditorPropertyWhiteBalance::onValueChanged()
{
    if (mPickedColor != 0)
        runFilter(sourceImage(), makeProperty(false));
}

ActionProperty EditorPropertyWhiteBalance::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(QObject::tr("filter/whitebalance"));
    property.set(QStringLiteral("color"), mPickedColor);
    property.set(QStringLiteral("preserve_luminosity"), mPreserve->isChecked());
    return property;
}

void EditorPropertyWhiteBalance::onFilterStarted(const QImage &image, ActionProperty property, bool)
{
    filterProcessor()->processImage(mWorker, image, property, 0, 0, 100);
}

void EditorPropertyWhiteBalance::onFilterFinished(const QImage &image, ActionProperty &property, int)
{
    if (!image.isNull())
        AdjustPanel::enableActionButtons(this, true);
    AdjustPanel::showResult(this, mResultImage, image, property);
}

void EditorPropertyWhiteBalance::onButtonClicked()
{
    QObject *button = sender();
    if (button == resetButton()) {
        mPickedColor = 0;
        mResultImage = sourceImage();
        setPreviewImage(mResultImage);
        AdjustPanel::enableActionButtons(this, false);
    } else if (button == cancelButton()) {
        hidePropertyWidget();
    } else if (button == applyButton()) {
        finishPropertyWidget(mResultImage);
    }
}
