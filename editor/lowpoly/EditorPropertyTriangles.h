#pragma once

#include "EditorPropertyWidget.h"

#include <QImage>
#include <QVector>

#include <map>
#include <memory>

class FilterTrianglesWorker;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class WidgetStateHolder;

// The low-poly tool ("Triangles"): low, mid or high detail, white outlines and an
// even spread, previewed on the full-size photo after every change. Each run gets a
// triangle cache of its own, owned here until its result comes back: a copy of the
// last finished triangles when only the outlines changed (the worker repaints them),
// else empty (the worker fills it). A finished run's cache becomes the panel's; the
// GUI thread never touches a cache that a run holds. A cancelled preview puts the
// controls back to the last finished one, or closes the tool when none has finished;
// a failed one puts them back and keeps the preview.
class EditorPropertyTriangles : public EditorPropertyWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyTriangles(EditorArea *area);
    ~EditorPropertyTriangles() override;

    void enter() override;
    void leave() override;
    QImage currentImage() const override { return mResultImage; }

    QAbstractButton *detailButton(int detail) const;
    QCheckBox *bordersCheck() const { return mBordersCheck; }
    QCheckBox *uniformCheck() const { return mUniformCheck; }
    // The triangles of the last finished run (6 numbers each).
    const QVector<double> &trixels() const { return mTrixels; }
    // Runs sent whose results have not come back.
    int runsInFlight() const { return int(mRunCaches.size()); }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool interactive) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

private Q_SLOTS:
    void onValueChanged();
    void onButtonClicked();

private:
    WidgetStateHolder *mStateHolder;
    QButtonGroup *mDetailGroup;
    QCheckBox *mBordersCheck = nullptr;
    QCheckBox *mUniformCheck = nullptr;
    FilterTrianglesWorker *mWorker = nullptr;
    QImage mResultImage;
    QVector<double> mTrixels;
    // The caches of the runs under way, by the address the run was given.
    std::map<const void *, std::unique_ptr<QVector<double>>> mRunCaches;
};
