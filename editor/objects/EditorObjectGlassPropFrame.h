#pragma once

#include "CoImageListWidget.h"
#include "EditorObjectPropFrame.h"

#include <QList>
#include <QVariantMap>

class CategoryInfo;
class CoColorButton;
class CoSlider;
class EditorObjectControlItem;
class EditorObjectGlassItem;
class QLabel;
class QSpinBox;

// The page of magnifiers: the grid of shapes from the bundle's magnifier library,
// then angle, scale, hardness and ring colour. Edits go to the bound magnifier;
// loading the controls never writes back. The page remembers the style of the last
// magnifier it showed or changed under "<category>/Object.LastState.Glass" and makes
// new magnifiers in it; with an empty category nothing is read or stored.
class EditorObjectGlassPropFrame : public EditorObjectPropFrame
{
    Q_OBJECT

public:
    // Cells of the shape list: they draw the thumbnail file an item carries as its
    // data rather than the shape file its path names.
    class ListItemDelegate : public CoImageListFileItemDelegate
    {
    public:
        ListItemDelegate();
        void drawImage(QPainter *painter, const QString &path, const QVariant &data, const QSize &size,
            const QRect &rect, bool selected) override;
    };

    EditorObjectGlassPropFrame(const QString &category, QWidget *parent = nullptr);
    ~EditorObjectGlassPropFrame() override;

    static QString settingsKey(const QString &category);
    // The shape list of a library folder (files in its "free" and "pro" folders)
    // in the order of its categories: each category's prefixes in turn, the items
    // of one prefix sorted by key. Prefixes no category names are left out.
    static QList<CoImageListItem> libraryItems(const QString &folder, const QList<CategoryInfo> &categories);

    // Fills the shape list from the bundle's library.
    void load();
    // A magnifier in the remembered style in the middle of the visible area, a
    // square of half its smaller side, added to the layer; null when the layer has
    // no picture to magnify.
    using EditorObjectPropFrame::createNewItem;
    EditorObjectGlassItem *createNewItem(EditorObjectControlItem *layer);
    // A non-magnifier binds none.
    void setItem(EditorObjectItem *item) override;
    void setItem(EditorObjectGlassItem *item);
    EditorObjectGlassItem *item() const { return mItem; }
    QVariantMap lastState() const { return mLastState; }
    // Hardness for the two built-in circles, the ring colour for the first only.
    void updateWidgetVisibility(const QString &shapeFile);
    void saveLastState() override;

    CoImageListWidget *shapeList() const { return mShapeList; }
    CoSlider *angleSlider() const { return mAngleSlider; }
    QSpinBox *angleSpinBox() const { return mAngleSpinBox; }
    CoSlider *scaleSlider() const { return mScaleSlider; }
    QSpinBox *scaleSpinBox() const { return mScaleSpinBox; }
    CoSlider *hardnessSlider() const { return mHardnessSlider; }
    QSpinBox *hardnessSpinBox() const { return mHardnessSpinBox; }
    CoColorButton *colorButton() const { return mColorButton; }

public Q_SLOTS:
    void updateState() override;
    void onAngleChanged(double angle) override;

private Q_SLOTS:
    void onItemDestroyed();
    void onFileSelected(QString filePath, bool doubleClick);
    void onSliderValueChanged(int value);
    void onColorChanged(QColor color);

private:
    QString mCategory;
    CoImageListWidget *mShapeList = nullptr;
    QLabel *mHardnessLabel = nullptr;
    QLabel *mColorLabel = nullptr;
    CoSlider *mAngleSlider = nullptr;
    QSpinBox *mAngleSpinBox = nullptr;
    CoSlider *mScaleSlider = nullptr;
    QSpinBox *mScaleSpinBox = nullptr;
    CoSlider *mHardnessSlider = nullptr;
    QSpinBox *mHardnessSpinBox = nullptr;
    CoColorButton *mColorButton = nullptr;
    // Not owned: the layer holds its objects; cleared when the one shown is destroyed.
    EditorObjectGlassItem *mItem = nullptr;
    bool mUpdating = false;
    QVariantMap mLastState;
};
