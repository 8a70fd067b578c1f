/*
 * Builds the control widgets of all brushes up front, hidden, and tags each with its brush's type,
 * by which setBrushType() finds it again. Brushes without controls leave no widget, so choosing
 * one shows an empty page and returns false.
 */
#include "EditorBrushControlFrame.h"

#include "EditorBrush.h"

#include <QVBoxLayout>

EditorBrushControlFrame::EditorBrushControlFrame(const QList<EditorBrush *> &brushes, QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(0);
    for (EditorBrush *brush : brushes) {
        QWidget *controls = brush->createControlWidget(this);
        if (!controls)
            continue;
        controls->setProperty("_brushType", brush->type());
        layout->addWidget(controls);
        controls->hide();
    }
}

bool EditorBrushControlFrame::setBrushType(int type)
{
    QLayout *layout = this->layout();
    bool shown = false;
    // Everything is hidden before anything is shown, so the old and the new controls are never
    // laid out together, which could make the page grow for a moment.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *controls = layout->itemAt(i)->widget())
            controls->hide();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *controls = layout->itemAt(i)->widget();
        if (controls && controls->property("_brushType").toInt() == type) {
            controls->show();
            shown = true;
        }
    }
    return shown;
}
