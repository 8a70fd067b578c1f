#pragma once

#include "EditorWorkerBrush.h"

#include <QPointer>

#include <atomic>

class QComboBox;

// The healing brush: every stroked pixel is replaced by content the inpainting
// worker synthesises from the rest of the photo; each stroke is healed when it
// ends, over its bounding rectangle, and the job can be cancelled. Offered only
// while an inpainting worker is entered. Outside developer testing mode it has no
// controls and always heals by fast patch match with 3 antialiased iterations; in
// testing mode a page chooses the engine, the iterations, antialiasing and the
// exemplar engine's working scale. Nothing is kept.
class EditorBrushInpaint : public EditorWorkerBrush
{
    Q_OBJECT

public:
    // The inpainting engines of the worker's "type".
    enum Type { Exemplar = 0, PatchMatch = 1, PatchMatchFast = 2, PatchMatchSingle = 3 };

    EditorBrushInpaint();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_inpaint"); }
    QString configName() const override { return QStringLiteral("Inpaint"); }
    QString helpId() const override { return QStringLiteral("editor_tools_spothealing"); }
    QWidget *createControlWidget(QWidget *parent) override;
    QVariantMap parameters() const override;
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    // The exemplar engine's working scale for a scale choice (0: the worker's own).
    static int scaleOfMethod(int method);
    QWidget *scaleRow() const { return mScaleRow; }

private Q_SLOTS:
    void onButtonClicked(int id);
    void onTypeChanged(int index);
    void onIterationChanged(int index);
    void onAntialias(bool checked);

private:
    QPointer<QWidget> mScaleRow;
    QPointer<QComboBox> mTypeBox;
    QPointer<QComboBox> mIterationBox;
    int mMethod = 0;
    // Set by the page; a stroke takes them through parameters() when it is made.
    std::atomic<int> mType{PatchMatchFast};
    std::atomic<int> mIteration{3};
    std::atomic<bool> mAntialias{true};
};
