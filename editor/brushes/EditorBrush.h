#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QVariantMap>

class CoIconButton;
class FilterWorkerController;
class QVBoxLayout;
class QWidget;

// One brush tool of the editor. A filter brush (no CommandBrush flag) turns a
// rectangle of the source into filtered pixels that the brush engine blends through
// the stroke mask; a command brush drives an engine of its own through numbered
// commands. Brushes are made once by EditorBrushFactory and live with the engine.
//
// processImage and the commands UndoCommand to WorkerProcessCommand run on the
// filter controller thread; everything else on the GUI thread.
class EditorBrush : public QObject
{
    Q_OBJECT

public:
    enum Flag {
        UsesHardness = 0x01,
        HasPlusMinus = 0x02,
        HasPick = 0x04,
        HasUndo = 0x08,
        ApplyEachStroke = 0x10,
        CancelableFilter = 0x40,
        CommandBrush = 0x80,
    };

    enum Mode { PlusMode = 0, MinusMode = 1, PickMode = 2 };

    enum Command {
        PressCommand = 1,
        MoveCommand = 2,
        ReleaseCommand = 3,
        ModifiedQuery = 4,
        UndoCountQuery = 5,
        RedoCountQuery = 6,
        DiscardCommand = 7,
        UndoCommand = 8,
        RedoCommand = 9,
        RestoreCommand = 10,
        WorkerProcessCommand = 11,
        ModeCommand = 12,
        RadiusCommand = 13,
    };

    explicit EditorBrush(QObject *parent = nullptr);
    ~EditorBrush() override;

    int type() const { return mType; }
    void setType(int type) { mType = type; }
    int flags() const { return mFlags; }
    void setFlags(int bits, bool on);
    bool hasFlag(Flag flag) const { return mFlags & flag; }

    // The engine's stroke mask (Alpha8, image size), lent for one filter job.
    QImage *maskImage() const { return mMaskImage; }
    void setMaskImage(QImage *mask) { mMaskImage = mask; }
    FilterWorkerController *workerController() const { return mWorkerController; }
    void setWorkerController(FilterWorkerController *controller) { mWorkerController = controller; }

    // The settings key of the brush's map: "Editor/Brush." + configName().
    QString configKey() const;
    void saveConfig() const;
    void restoreConfig();

    // One row that folds extra controls in and out; returns its index.
    int addMoreButton(QVBoxLayout *layout);

    virtual QString name() const = 0;
    virtual QString iconName() const = 0;
    virtual QString configName() const = 0;
    virtual QString helpId() const { return QString(); }
    virtual void onSaveConfig(QVariantMap &map) const { Q_UNUSED(map) }
    virtual void onRestoreConfig(const QVariantMap &map) { Q_UNUSED(map) }
    virtual int defaultBrushMode() const { return PlusMode; }
    virtual QString pickBrushIconName() const { return QStringLiteral("editor_brush_bucket"); }
    // Percent of cover where the mask is full.
    virtual int opacity() const { return 100; }
    // Whether the alpha of the brush result scales the cover too.
    virtual bool opacityAdaptive() const { return false; }
    // A positive size makes the engine filter in blocks of it, each once.
    virtual QSize blockSize(const QSize &imageSize) const;
    virtual QWidget *createControlWidget(QWidget *parent);
    virtual void enter() {}
    virtual void prepare(const QImage *source, QImage *result);
    // Gives back what the brush keeps for the picture it was prepared on (an
    // engine's field, a cache of the photo's cells) once the engine's own pictures
    // go; the next prepare() binds it again.
    virtual void release() {}
    // Whether work of the brush's own still runs on another thread and writes into
    // the result it was prepared with (a drawing thread's dabs); the engine keeps
    // its pictures as they are until workFinished().
    virtual bool isBusy() const { return false; }
    // Waits until that work has ended, taking no input of the user meanwhile.
    virtual void finishWork() {}
    virtual void setRadius(int radius) { Q_UNUSED(radius) }
    virtual void setHardness(int hardness) { Q_UNUSED(hardness) }
    virtual QVariantMap parameters() const;
    // The filtered pixels of rect (premultiplied ARGB, rect's size); job thread.
    virtual QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                int progressStart, int progressEnd);
    virtual QVariant processCommand(int id, const QVariant &value);
    virtual void onMoreButtonToggled(int index, bool checked);

    QList<CoIconButton *> moreToggleButtons() const { return mMoreToggleButtons; }
    QList<CoIconButton *> moreTextButtons() const { return mMoreTextButtons; }

public Q_SLOTS:
    // Forwards a brush engine's own progress to the running job; any thread.
    void emitProgressChanged(int progress);

Q_SIGNALS:
    void parameterChanged();
    void rectUpdated(QRectF rect);
    void brushSizeChanged(int value);
    void workerProcessRequested(QVariantMap parameters);
    // The work that made isBusy() true has ended.
    void workFinished();

private Q_SLOTS:
    void _onMoreButtonToggled(bool checked);

private:
    int mType = 0;
    int mFlags = UsesHardness | HasPlusMinus | HasUndo;
    QImage *mMaskImage = nullptr;
    FilterWorkerController *mWorkerController = nullptr;
    QList<CoIconButton *> mMoreToggleButtons;
    QList<CoIconButton *> mMoreTextButtons;
};
