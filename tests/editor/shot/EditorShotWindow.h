#pragma once

// The editor tab filling a gallery-styled window on screen, with the stand-in
// landscape of the given size (or a photo of the program's own) loaded, as the
// editor's screenshot programs start.
#include "WidgetGallery.h"

#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorWidget.h"

#include <QVBoxLayout>

struct EditorShotWindow
{
    QWidget window;
    EditorWidget *tab = nullptr;
    EditorArea *area = nullptr;

    explicit EditorShotWindow(const QSize &photo) : EditorShotWindow(Gallery::landscape(photo)) {}

    explicit EditorShotWindow(const QImage &photo)
    {
        window.setObjectName(QStringLiteral("gallery"));
        window.setGeometry(20, 20, 1200, 760);
        Gallery::applyStyle(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        tab = new EditorWidget(&window);
        tab->setWaitingWidget(new CoWaitingWidget(&window));
        layout->addWidget(tab);
        window.show();
        Gallery::settle(400);
        area = tab->editorArea();
        area->loadImage(QStringLiteral("/photos"), QStringLiteral("landscape.jpg"),
                        IMG::Image(photo));
        Gallery::settle(400);
    }
};
