#pragma once

#include "EditorFilmListWidget.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

class CoSliderBox;
class CompositionModeComboBox;
class FilterFilmWorker;

// One entry of the light-leak list.
struct EditorFilmLightLeakInfo
{
    // Empty for every leak: all leaks share one title colour.
    QString group;
    // The file's base name without the part from its last "-"; empty for "none".
    QString name;
    QString title;
    // The PNG file; empty for "none".
    QString path;
    // "fill": the leak covers the photo keeping its shape; "stretch": it is stretched.
    QString type;
    // The leak picture, read on first use and kept for the tab's life.
    QImage image;
    // Also set after a failed read, so that a bad file is tried once.
    bool imageLoaded = false;
    QColor color;
    // The last thumbnail rendered with this leak; null until then.
    QImage thumbnail;
};

// The light-leak tab of the light panel: "none" and the leak pictures of the
// content folders, each with a thumbnail of the photo under it; buttons that flip
// and turn the chosen leak, its amount and scale, and in developer testing mode
// its blend mode. Its action is the film worker's "LightLeak" mode.
//
// Every entering, slider or blend-mode change and reset renders all thumbnails one
// after the other on the thumbnail image, each as its own job, then the preview of
// the chosen leak; a click or a turn renders the preview only. Requests made while
// a pass runs are served once it has finished.
class EditorFilmLightLeakWidget : public EditorFilmListWidget
{
    Q_OBJECT

public:
    explicit EditorFilmLightLeakWidget(EditorFilmPanel *panel, QWidget *parent = nullptr);
    ~EditorFilmLightLeakWidget() override;

    QString name() const override;
    ActionProperty actionProperty() override;
    bool canHandle(const ActionProperty &actionProperty) const override;
    bool isResetEnabled() const override;
    // Amount, scale and turns back to their defaults; the leak and blend mode stay.
    void reset() override;

    // A copy of the entries, in display order.
    QList<EditorFilmLightLeakInfo> lightLeaks() const;
    CoSliderBox *opacitySlider() const { return mOpacitySlider; }
    CoSliderBox *scaleSlider() const { return mScaleSlider; }
    CompositionModeComboBox *compositionModeBox() const { return mCompositionModeBox; }
    int selectedIndex() const { return previewIndex(); }

    // The folder's leak pictures ("*.png", not recursive), in listing order.
    static void loadLightLeaks(QList<EditorFilmLightLeakInfo> &lightLeaks, const QString &folder);

public Q_SLOTS:
    void loadData() override;

protected:
    ActionProperty _makeProperty(const QString &action, int index, bool withTransform, bool withImage);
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
    void onCompositionModeChanged(int index);

private:
    void _request(int flags);
    void _finishRun();
    void _runThumbnail(int index);
    void _runPreview();

    CoSliderBox *mOpacitySlider;
    CoSliderBox *mScaleSlider;
    CompositionModeComboBox *mCompositionModeBox;
    // Never copied, so that the pointers the list's items hold stay valid.
    QList<EditorFilmLightLeakInfo> mLightLeaks;
    // Bit 1: the selection or the turns changed; bit 2: the thumbnails are to be rendered again.
    int mRequestFlags = 0;
    int mPendingFlags = 0;
    int mThumbnailIndex = -1;
    FilterFilmWorker *mFilmWorker;
};
