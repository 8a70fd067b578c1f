#pragma once

#include "EditorBrush.h"

// Takes the red out of pupils under the stroke. Method A treats pixels whose luma
// is at most a limit drawn from their redness; method B (developer testing mode)
// pulls red down towards green. Every stroke is applied at its release.
class EditorBrushRedEye : public EditorBrush
{
    Q_OBJECT

public:
    EditorBrushRedEye();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_redeye"); }
    QString configName() const override { return QStringLiteral("RedEye"); }
    QString helpId() const override { return QStringLiteral("editor_tools_redeye"); }
    // The A and B buttons, only in developer testing mode; null otherwise.
    QWidget *createControlWidget(QWidget *parent) override;
    QVariantMap parameters() const override;
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    int method() const { return mMethod; }

private Q_SLOTS:
    void onButtonClicked(int id);

private:
    int mMethod = 0;
};
