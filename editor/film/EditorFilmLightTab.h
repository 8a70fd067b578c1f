#pragma once

#include "EditorFilmWidget.h"
#include "EditorPointSelectItem.h"
#include "GraphicsEvent.h"

#include <QPointer>
#include <QVariantMap>

class CoColorButton;
class CoImageListGroup;
class CoImageListWidget;
class CoSliderBox;
class FilterFilmWorker;
class QCheckBox;
class QGridLayout;

// The base of the light tabs that render light-effect descriptions: a thumbnail
// list of the descriptions of one folder ("none" first), a centre and a direction
// handle on the panel's canvas, brightness, scale (in some tabs angle and aspect
// ratio too) and an optional tint, and the tab's own "controlparameters". Hovering
// an entry while nothing is clicked previews it, a double click applies. The tab
// is the canvas view's listener while entered. The action is the film worker's
// "Film" with the tab's id as its "mode"; the worker hands it to its light-effect
// renderer.
//
// A tab may remember brightness and scale (and the handles) per list position for
// its life, so that returning to a description brings them back; the options say
// when it stores them and how it treats the handles.
class EditorFilmLightTab : public EditorFilmWidget, public GraphicsEvent
{
    Q_OBJECT

public:
    enum Option {
        // The handles' change notifications are off while entering and restoring.
        BlockPointSignals = 0x1,
        // Leaving puts the handles back to their defaults.
        ResetPointOnLeave = 0x2,
        // Remembered values are stored at entry, on selection, before each run of a
        // value change, on a colour click that turned the tint on, and on reset.
        RememberEagerly = 0x4,
        // Remembered values are stored after each value change's run request and on
        // every colour click; they hold the handles, and a description without them
        // starts at its "anchor-pos".
        RememberWithPoints = 0x8,
        // No remembered values: entering without a stored action and choosing an
        // entry leave the controls as they are.
        KeepsNoValues = 0x10,
        // Entering with a stored action marks the list clicked.
        ClickStoredEntry = 0x20,
    };

    // Where the controls go in the grid under the list.
    enum Grid {
        // Brightness, scale, then tint and colour; column 1 stretches.
        LightGrid,
        // Brightness, scale, angle, aspect ratio (column 1 stretches); tint and
        // colour are the tab's to place.
        AngleGrid,
        // Brightness, scale, angle, aspect ratio with their boxes over three
        // columns, then tint and colour; rows below are the tab's.
        WideAngleGrid,
    };

    struct Setup
    {
        QString id;     // the "mode" parameter
        QString folder; // the descriptions' ":/res" folder
        int scaleMinimum = 10;
        int options = 0;
        Grid grid = LightGrid;
        // The point item's default direction handle: up-left of the centre by a
        // quarter of the rectangle (true) or on the diagonal (false).
        bool pointQuarter = false;
    };

    EditorFilmLightTab(EditorFilmPanel *panel, QWidget *parent, const Setup &setup);
    ~EditorFilmLightTab() override;

    ActionProperty actionProperty() override;
    bool canHandle(const ActionProperty &actionProperty) const override;
    bool isClicked() const override;
    void setClicked(bool clicked) override;
    bool isResetEnabled() const override { return true; }
    // Brightness and scale to their defaults, the handles to their defaults (or the
    // description's anchor); tint and colour stay.
    void reset() override;

    // The action of the tab's state: the selected entry (true) or the current one
    // (the hovered entry while nothing is clicked).
    ActionProperty makeProperty(bool selected);
    void processImage();
    void saveControlParameters();
    void restoreControlParameters();
    // Puts the handles at the "anchor-pos" of the description of a thumbnail path.
    void setAnchor(const QString &path);

    QString actionId() const { return mSetup.id; }
    CoImageListWidget *list() const { return mList; }
    CoSliderBox *brightnessBox() const { return mBrightness; }
    CoSliderBox *scaleBox() const { return mScale; }
    // Null in a tab of the LightGrid.
    CoSliderBox *angleBox() const { return mAngle; }
    CoSliderBox *aspectBox() const { return mAspect; }
    CoColorButton *colorButton() const { return mColorButton; }
    QCheckBox *tintCheck() const { return mTint; }
    EditorPointSelectItem *pointItem() const { return mPointItem; }
    int seed() const { return mSeed; }
    QVariantMap rememberedValues() const { return mRemembered; }

    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

public Q_SLOTS:
    void enter(const ActionProperty &actionProperty, bool resetSelection) override;
    void leave() override;
    void loadData() override;

protected:
    void runTask() override;
    bool hasOption(Option option) const { return (mSetup.options & option) != 0; }
    QGridLayout *controlGrid() const { return mGrid; }
    FilterFilmWorker *filmWorker() const { return mFilmWorker; }

    // The list's groups before colouring and the "none" entry: the folder's
    // "/free" and "/pro" descriptions.
    virtual QList<CoImageListGroup> listGroups() const;
    // The action's "controlparameters"; left out of it when empty.
    virtual QVariantMap controlParameters() const { return QVariantMap(); }
    // Entering with a stored action, once the handles took its points and before
    // tint and colour take its values.
    virtual void enterStored(const QVariantMap &parameters) { Q_UNUSED(parameters) }
    // Another entry may have become current, before the shared steps of a choice.
    virtual void selectionChanging() {}
    // The last step of reset while the controls' signals are blocked.
    virtual void resetControls() {}

protected Q_SLOTS:
    void onDataLoaded() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onValueChanged();
    void onColorChanged();
    void onFileSelected(QString filePath, bool doubleClick);

private:
    void _blockSignals(bool block);
    void _setPointRect();

    Setup mSetup;
    GraphicsEvent *mSavedListener = nullptr;
    CoImageListWidget *mList;
    CoSliderBox *mBrightness;
    CoSliderBox *mScale;
    CoSliderBox *mAngle = nullptr;
    CoSliderBox *mAspect = nullptr;
    CoColorButton *mColorButton;
    QCheckBox *mTint;
    QGridLayout *mGrid;
    QPointer<EditorPointSelectItem> mPointItem;
    int mSeed = 0;
    QString mLastPath;
    FilterFilmWorker *mFilmWorker;
    // List position ("%d") to the values last used with that description.
    QVariantMap mRemembered;
};
