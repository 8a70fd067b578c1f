#pragma once

#include "CoBrush.h"

#include <QWidget>

class CoBrushButton;
class CoIconButton;
class CoSlider;
class EditorImageItem;
class EditorShapeListWidget;
class GraphicsView;
class QButtonGroup;

// The shapes page of the decoration: an SVG shape that masks the whole photo, how it
// is fitted (no stretch, stretch, crop), its flips, its margin and what fills the
// area outside it (a fill or transparency). Every change goes straight into the
// image item, the page's only store; sliders switch the view to fast repainting
// while held.
class EditorShapePropWidget : public QWidget
{
    Q_OBJECT

public:
    EditorShapePropWidget(EditorImageItem *item, GraphicsView *view, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Fills the shape list (once the panel's item is ready).
    void load();
    // Makes the list forget the user's click.
    void clearClickStatus();
    // The list's current shape.
    QString shapeFile() const;
    // Selects path in the list and applies it as a single click would.
    void setShapeFile(const QString &path);
    // Brings every control in line with the item without writing back.
    void updateFromItem();
    // The opacity control follows the background mode.
    void updateWidgets();

    EditorShapeListWidget *shapeList() const { return mList; }

Q_SIGNALS:
    // A shape was double-clicked.
    void accepted();

private Q_SLOTS:
    void onButtonClicked();
    void onBrushChanged(CoBrush brush);
    void onMarginChaged(int value);
    void onStretchButtonClicked(int id);
    void onFlipButtonClicked();
    void onShapeFileSelected(QString shapeFile, bool doubleClick);

private:
    void _checkStretchButton();

    GraphicsView *mView;
    EditorImageItem *mItem;
    CoBrushButton *mBrushButton;
    CoIconButton *mTransparentButton;
    CoSlider *mMarginSlider;
    QButtonGroup *mStretchGroup;
    EditorShapeListWidget *mList;
};
