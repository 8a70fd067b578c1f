#pragma once

#include "ActionProperty.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QVariantMap>

class CollageTemplate;
class FilterProcessor;
class FilterWorker;
class QAction;

// Computes the shown photo of a collage region from the photo as loaded: the
// region holder's parameters ("Color", "Deepen", "Brighten", "Darken",
// "Temperature", "Film") become a chain of at most three steps (colour preset,
// one combined colour adjustment, film) that run one after the other through one
// FilterProcessor; the last result and the parameters go back into the holder.
// With prepareFilm the film step is left out and the result is handed out for the
// film panel instead of being stored.
//
// One chain is followed at a time: a new apply cancels the running step and ends
// that chain (filterFinished), and results of an earlier chain are recognised by
// their chain number and dropped.
// A result is stored only into the region whose photo as loaded is still the one
// the chain started from. GUI thread only; the steps run on the filter controller.
class CollageTemplateImageFilter : public QObject
{
    Q_OBJECT

public:
    explicit CollageTemplateImageFilter(QObject *parent = nullptr);
    ~CollageTemplateImageFilter() override;

    // Grey, sepia, bandicoot, black and white, negative; each carries its step as
    // an ActionProperty in its data.
    QList<QAction *> colorActionList() const { return mColorActions; }
    CollageTemplate *collageTemplate() const { return mTemplate; }
    void setTemplate(CollageTemplate *collageTemplate) { mTemplate = collageTemplate; }
    // Whether a film step can run (a film worker is registered).
    bool hasFilmWorker() const { return mFilmWorker != nullptr; }

    void apply(int regionIndex, bool prepareFilm);
    void process(int regionIndex, const QImage &image, const QVariantMap &parameters, bool prepareFilm);

    // A region's filter parameters in the form a project keeps: the colour preset
    // by its mode, the amounts as numbers, a film as a map of its "action",
    // "actionName" and "parameters". Empty for a region without filters.
    QVariantMap savedParameters(const QVariantMap &parameters) const;
    // The parameters back from that form; a preset this filter does not offer and
    // a film that is not such a map read as none, amounts are kept in their ranges.
    QVariantMap restoredParameters(const QVariantMap &saved) const;

    // The kelvin of a "Temperature" value (-100 ... 100, 0 neutral).
    static int temperatureKelvin(int temperature);

Q_SIGNALS:
    void filterStarted(int regionIndex);
    void filterProgressChanged(int progress);
    void filterFinished(int regionIndex);
    void filmImagePrepared(QImage image);

private Q_SLOTS:
    void onProgressChanged(int progress);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    QAction *_colorAction(const QString &key, const QString &mode, int contrast = -1);

    CollageTemplate *mTemplate = nullptr;
    FilterProcessor *mProcessor;
    FilterWorker *mColorWorker;
    FilterWorker *mFilmWorker;
    QList<QAction *> mColorActions;
    QAction *mAdjustStep;
    QAction *mFilmStep;
    int mStepCounter = 0;
    QList<QAction *> mSteps;
    // The running chain: its number, the key of the photo it started from and the
    // input of the running step (kept for a step that fails).
    int mChain = 0;
    qint64 mImageKey = 0;
    bool mRunning = false;
    int mRunningRegion = -1;
    QImage mStepInput;
};
