#pragma once

#include <QFrame>
#include <QString>

#include <functional>

#include <QVariantMap>

class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectParamFrame;

// One page of the object dialog: the settings of one object kind. The dialog makes
// a page through the registry below the first time an object of its kind is shown
// or created, keeps it, and hands it the single selected object of that kind. A
// page applies its controls to the object itself and asks the dialog, through the
// four request signals, for fast rendering, an undo step or a turn of the selection.
class EditorObjectPropFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    // The object the controls show and edit; null binds none.
    virtual void setItem(EditorObjectItem *item) = 0;
    // Writes the remembered style of the kind into the settings.
    virtual void saveLastState() = 0;
    // Pages whose objects come from a picker popup create one there, placed at the
    // anchor widget with the two alignments, and add it to the layer; null when the
    // user cancelled. Pages without a picker make nothing.
    virtual EditorObjectItem *createNewItem(EditorObjectControlItem *layer, QWidget *anchor,
        Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment);

public Q_SLOTS:
    // Takes the current object's style as the remembered one.
    virtual void updateState() = 0;
    // Shows a new angle of the selection without turning it again.
    virtual void onAngleChanged(double angle) = 0;

Q_SIGNALS:
    void requestEnterFastMode();
    void requestLeaveFastMode();
    void requestCommitStateChange();
    void requestChangeAngle(double angle);

protected:
    // The shared rows' requests for fast rendering, an undo step and a turn, passed
    // on as this page's own.
    void forwardRequests(EditorObjectParamFrame *frame);
    // The remembered style stored under the settings key; empty when there is none.
    static QVariantMap storedState(const QString &key);
    static void storeState(const QString &key, const QVariantMap &state);
};

// The pages by object kind (the graphics item type of EditorObjectItem). Each page
// enters its factory from its own source file; a kind without one has no page, and
// the dialog hides itself for its objects. GUI thread only.
class EditorObjectPropFrameRegistry
{
public:
    // name is the dialog's settings category ("Editor", "Batch", "Collage").
    using Factory = std::function<EditorObjectPropFrame *(const QString &name, QWidget *parent)>;

    // Returns the factory it replaces; a null factory removes the kind's page.
    static Factory setFactory(int itemType, Factory factory);
    static bool hasFactory(int itemType);
    // Null for a kind without a page.
    static EditorObjectPropFrame *create(int itemType, const QString &name, QWidget *parent);
};
