#pragma once

#include "CoBrush.h"

#include <QImage>
#include <QVariantMap>
#include <QWidget>

class CoBrushButton;
class CoIconButton;
class CoImageListWidget;
class EditorFrameGenerator;
class EditorImageItem;
class GraphicsView;
class QStackedWidget;

// The frames page of the decoration: the bundle's frame templates (":/res/frames")
// as swatches in the groups of its category.ini, and below them the background fill
// of the chosen template when it has one. A choice asks the page's frame generator
// for the frame that fits the item's photo; the frame reaches the item when it is
// made. Every change goes straight into the image item, the page's only store.
class EditorFramePropWidget : public QWidget
{
    Q_OBJECT

public:
    EditorFramePropWidget(EditorImageItem *item, GraphicsView *view, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Fills the template list (once the panel's item is ready).
    void load();
    // The list's current template.
    QString frameFile() const;
    // Selects a template and asks for its frame.
    void setFrameFile(const QString &frameFile);
    // Makes the list forget the user's click.
    void clearClickStatus();
    // Brings every control in line with the item without writing back.
    void updateFromItem();

    CoImageListWidget *frameList() const { return mList; }
    EditorFrameGenerator *generator() const { return mGenerator; }

Q_SIGNALS:
    // A template was double-clicked.
    void accepted();

private Q_SLOTS:
    void onButtonClicked();
    void onBrushChanged(CoBrush brush);
    void onFrameFileSelected(QString frameFile, bool doubleClick);
    void onFrameGenerated(QString frameFile, QImage image, QVariantMap frameParameters);

private:
    void updateWidgets();

    GraphicsView *mView;
    EditorImageItem *mItem;
    CoImageListWidget *mList;
    QStackedWidget *mStack;
    CoBrushButton *mBrushButton;
    CoIconButton *mTransparentButton;
    EditorFrameGenerator *mGenerator;
};
