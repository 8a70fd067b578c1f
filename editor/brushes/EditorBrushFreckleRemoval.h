#pragma once

#include "EditorWorkerBrush.h"

#include <QPointer>

class QCheckBox;

// Removes small dark spots such as freckles inside the stroke through the freckle
// worker, which detects them with a threshold of the chosen detail, may grow them,
// and fills those under the stroke (or shows them in red). Each stroke is applied
// when it ends. Made only in developer testing mode while the worker is entered;
// nothing is kept.
class EditorBrushFreckleRemoval : public EditorWorkerBrush
{
    Q_OBJECT

public:
    EditorBrushFreckleRemoval();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_fremoval"); }
    QString configName() const override { return QStringLiteral("FreckleRemoval"); }
    QString helpId() const override { return QStringLiteral("editor_tools_freckleremoval"); }
    void setRadius(int radius) override { mRadius = radius; }
    QWidget *createControlWidget(QWidget *parent) override;
    QVariantMap parameters() const override;
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

private Q_SLOTS:
    void onButtonClicked(int id);

private:
    int mDetail = 1;
    int mRadius = 0;
    QPointer<QCheckBox> mThresholdBox;
    QPointer<QCheckBox> mErodeBox;
};
