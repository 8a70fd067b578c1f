#pragma once

#include <QFrame>
#include <QImage>
#include <QKeySequence>
#include <QVariantMap>

#include <functional>

class EditorArea;

// The adjustment-mask controls that a property widget shows under its own controls,
// over the editing context's mask item, and the door to that item: whether a mask
// is shown on the canvas, what it is, and the list of recent masks. The mask area
// registers the maker; until it does, property widgets offer no mask and apply to
// the whole picture.
class EditorMaskControl : public QFrame
{
    Q_OBJECT

public:
    using Maker = std::function<EditorMaskControl *(EditorArea *area, QWidget *parent)>;
    // A null maker removes it. Takes effect for widgets that enable their mask afterwards.
    // Returns the maker it replaces.
    static Maker setMaker(Maker maker);
    static bool hasMaker();
    // Null without a maker.
    static EditorMaskControl *create(EditorArea *area, QWidget *parent);

    explicit EditorMaskControl(QWidget *parent = nullptr)
        : QFrame(parent)
    {
    }

    // New masks start in brush mode (the colour-selection tools) instead of as a shape.
    virtual void setDefaultModeToBrush(bool brush) = 0;
    // The widget's source is ready at imageSize: the mask item follows it.
    virtual void enter(const QSize &imageSize) = 0;
    virtual void leave() = 0;
    // Press (on) and release of a compare: the mask overlay steps aside.
    virtual void compareImage(bool on) = 0;
    // Whether the key was used.
    virtual bool processShortcut(const QKeySequence &sequence) = 0;
    // Images that a colour-selection worker left for the mask.
    virtual void setSourceImage(const QImage &image) = 0;
    virtual void setBitmapImage(const QImage &image) = 0;

    // The mask item: shown on the canvas, modified, its parameter map.
    virtual bool isMaskActivated() const = 0;
    virtual bool isMaskModified() const = 0;
    virtual QVariantMap maskParameters() const = 0;
    // Keeps the shown mask among the recent masks.
    virtual void addMaskToHistory() = 0;

Q_SIGNALS:
    // The mask was shown (true) or hidden on the canvas.
    void stateChanged(bool activated);
};
