#pragma once

#include "EditorFilmListWidget.h"
#include "Histogram.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

class CoSliderBox;
class FilterFilmWorker;
class HistogramFrame;

// One entry of the film curve list.
struct EditorFilmCurveInfo
{
    // Consecutive entries of one group share a title colour.
    QString group;
    // The file name of a built-in curve, the base name of a folder curve, empty for "none".
    QString name;
    QString title;
    // The action's "path": a curve file, "@Cinema", or empty for "none".
    QString path;
    QColor color;
    // The last thumbnail rendered with this curve; null until then.
    QImage thumbnail;
};

// The film curve tab: "none", the built-in looks and the curve files of the
// content folders, each with a thumbnail of the photo rendered with it at the
// current strength; choosing one renders the preview. The film variant produces
// "Film" actions, the duotone variant "Duotone" ones ("Film" for "none"). A
// histogram frame comparing before and after shows in developer testing mode.
//
// Every entering renders all thumbnails one after the other on the thumbnail image,
// each as its own job, then the preview of the selected entry on the working
// image; a strength change renders them all again, a click only the preview.
class EditorFilmCurveWidget : public EditorFilmListWidget
{
    Q_OBJECT

public:
    EditorFilmCurveWidget(EditorFilmPanel *panel, bool duotone, QWidget *parent = nullptr);
    ~EditorFilmCurveWidget() override;

    QString name() const override;
    ActionProperty actionProperty() override;
    bool canHandle(const ActionProperty &actionProperty) const override;

    bool isDuotone() const { return mDuotone; }
    // A copy of the entries, in display order.
    QList<EditorFilmCurveInfo> curves() const;
    CoSliderBox *strengthSlider() const { return mStrengthSlider; }
    HistogramFrame *histogramFrame() const { return mHistogramFrame; }
    int selectedIndex() const { return previewIndex(); }
    int thumbnailIndex() const { return mThumbnailIndex; }

    // The folder's curve files ("*.acv", not recursive), named "Group-Title.acv".
    static void loadCurves(QList<EditorFilmCurveInfo> &curves, const QString &folder, bool);

public Q_SLOTS:
    void loadData() override;
    void compareImage(bool on) override;

protected:
    void loadBasicCurves();
    ActionProperty _makeProperty(const QString &action, int index, bool withHistograms);
    // Asks for the thumbnails and the preview (true) or the preview only.
    void runFilter(bool thumbnails);
    void runTask() override;
    void restore(const ActionProperty &actionProperty) override;
    void renderEntered() override;
    void renderSelection() override;
    void renderTransform() override;

protected Q_SLOTS:
    void onDataLoaded() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;

private Q_SLOTS:
    void onSliderChanged();

private:
    void _request(int flags);
    void _finishRun();

    // Never copied, so that the pointers the list's items hold stay valid.
    QList<EditorFilmCurveInfo> mCurves;
    Histogram mOriginalHistogram;
    Histogram mResultHistogram;
    HistogramFrame *mHistogramFrame;
    CoSliderBox *mStrengthSlider;
    bool mOriginalHistogramShown = false;
    bool mDuotone;
    // Bit 1: the selection changed; bit 2: the thumbnails are to be rendered again.
    int mRequestFlags = 0;
    int mPendingFlags = 0;
    int mThumbnailIndex = -1;
    FilterFilmWorker *mFilmWorker;
};
