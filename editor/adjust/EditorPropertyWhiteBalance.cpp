#include "EditorPropertyWhiteBalance.h"

#include "CoColorPicker.h"
#include "FilterWhiteBalanceWorker.h"
#include "GraphicsView.h"

#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QVBoxLayout>

EditorPropertyWhiteBalance::EditorPropertyWhiteBalance(EditorArea *area)
    : EditorAdjustWidget(area)
{
    // A press on the canvas picks; it does not show the unfiltered photo.
    setFlags(ViewCompareFlag, false);
    auto *comment = new QLabel(QObject::tr("filter/whitebalancecomment"));
    comment->setWordWrap(true);
    contentLayout()->addWidget(comment);
    mPreserve = new QCheckBox(QObject::tr("filteroption/preserveluminosity"));
    connect(mPreserve, &QCheckBox::stateChanged, this, &EditorPropertyWhiteBalance::onValueChanged);
    contentLayout()->addWidget(mPreserve);
    addStandardButtons(WithCompare | WithReset);
    setWorker(new FilterWhiteBalanceWorker);
}

EditorPropertyWhiteBalance::~EditorPropertyWhiteBalance() = default;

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
    showModified(false);
}

void EditorPropertyWhiteBalance::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    EditorAdjustWidget::sceneMouseEvent(event);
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
        runOnSource();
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
        runOnSource();
}

ActionProperty EditorPropertyWhiteBalance::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(QObject::tr("filter/whitebalance"));
    property.set(QStringLiteral("color"), mPickedColor);
    property.set(QStringLiteral("preserve_luminosity"), mPreserve->isChecked());
    return property;
}

void EditorPropertyWhiteBalance::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    if (!image.isNull())
        setActionButtonsEnabled(true);
    EditorAdjustWidget::onFilterFinished(image, property, filterResult);
}

void EditorPropertyWhiteBalance::onResetClicked()
{
    mPickedColor = 0;
    showModified(false);
}
