#pragma once

#include "EditorPanel.h"

#include <QFrame>
#include <QImage>
#include <QPointer>

#include <memory>

class CoIconButton;
class CoPopup;
class CoSlider;
class CollageGraphicsItem;
class CollageTemplateImageFilter;
class CollageTemplateImageHolder;
class CollageTemplateRegion;
class CollageWidget;
class EditorImageItem;
class GraphicsView;
class QComboBox;
class QSlider;

// The floating panel under one region of the collage: zoom and angle of its photo
// (live, in fast mode), mirrors, a colour preset, deepen, brighten, darken and
// temperature on a pop-up slider, a film effect chosen in the editor's film panel,
// a reset of all filters and removal of the photo (also by Delete, Backspace and
// Ctrl+Backspace while it is shown). Filters are written into the region's holder
// and recomputed by the image filter from the photo as loaded, only when a value
// is committed. A child of the collage view. GUI thread only.
class CollageRegionControlFrame : public QFrame
{
    Q_OBJECT

public:
    CollageRegionControlFrame(CollageWidget *tab, QWidget *parent);
    ~CollageRegionControlFrame() override;

    void setImageFilter(CollageTemplateImageFilter *filter);
    int regionIndex() const { return mRegionIndex; }
    void updateResetButton(CollageTemplateImageHolder *holder);
    void runFilter();

    CoSlider *zoomSlider() const { return mZoomSlider; }
    CoSlider *angleSlider() const { return mAngleSlider; }
    QComboBox *colorBox() const { return mColorBox; }
    // Null while no film worker or film panel is registered.
    CoIconButton *filmButton() const { return mFilmButton; }
    CoIconButton *resetButton() const { return mResetButton; }
    CoIconButton *removeButton() const { return mRemoveButton; }
    CoPopup *popup() const { return mPopup; }
    QSlider *popupSlider() const { return mPopupSlider; }
    CoIconButton *popupResetButton() const { return mPopupResetButton; }
    EditorPanel *filmPanel() const { return mFilmPanel.data(); }

public Q_SLOTS:
    void showControl(int index);
    void hideControl();

private Q_SLOTS:
    void onSliderChanged(int value);
    void onSliderReleased();
    void onSliderResetButtonClicked();
    void onButtonClicked();
    void onFilterButtonClicked();
    void onComboBoxChanged(int index);
    void onFilmButtonClicked();
    void onFilmImagePrepared(QImage image);
    void onPanelFinished(bool accepted);

private:
    // The shown region when it has a photo, else null.
    CollageTemplateRegion *_region() const;
    CoIconButton *_rowButton(const QString &icon, const QString &tip, const char *name);

    CollageWidget *mTab;
    GraphicsView *mView;
    CollageGraphicsItem *mItem;
    CollageTemplateImageFilter *mImageFilter = nullptr;
    int mRegionIndex = -1;
    CoSlider *mZoomSlider;
    CoIconButton *mRemoveButton;
    CoIconButton *mFlipHButton;
    CoIconButton *mFlipVButton;
    CoSlider *mAngleSlider;
    QComboBox *mColorBox;
    CoIconButton *mFilmButton = nullptr;
    CoIconButton *mDeepenButton;
    CoIconButton *mBrightenButton;
    CoIconButton *mDarkenButton;
    CoIconButton *mTemperatureButton;
    CoIconButton *mResetButton;
    CoPopup *mPopup;
    QSlider *mPopupSlider;
    CoIconButton *mPopupResetButton;
    QPointer<EditorPanel> mFilmPanel;
    std::unique_ptr<EditorImageItem> mFilmImageItem;
    bool mUpdating = false;
};
