#pragma once

#include "EditorGradient.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QVector>

class QButtonGroup;

// The face of the duo gradient's tone curve: the current curve applied to a
// white-to-black ramp. A click opens a grid of every curve file of the content,
// previewed alike; choosing one reports its path. With tracking on, hovering a
// curve previews it, and leaving the grid or dismissing the popup reports the
// committed curve again.
class EditorGradientCurveButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit EditorGradientCurveButton(QWidget *parent = nullptr);

    // The index of the first curve with this path, 0 when there is none.
    int findIndex(const QString &path) const;
    // The path of the current curve, empty when there is none.
    QString curve() const;
    // Commits the curve of this path (the first one for an unknown path) silently.
    void setCurve(const QString &path);
    int count() const { return mCurves.size(); }

    bool hasTracking() const { return mTracking; }
    void setTracking(bool tracking) { mTracking = tracking; }

    void emitChanged();

    // A preview of a gradient drawn at size × scale device pixels.
    static QPixmap createPixmap(EditorGradient *gradient, const QSize &size, double scale);

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void changed(QString path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onCurveButtonClicked(QAbstractButton *button);
    void onRejected();

private:
    struct Curve {
        QString name;
        QString path;
        EditorGradient preview;
    };

    bool _valid(int index) const { return index >= 0 && index < mCurves.size(); }
    // Makes index current; when it is a curve, repaints the face and reports it.
    void _show(int index);

    bool mTracking = false;
    int mSavedIndex = 0;
    int mCurrentIndex = 0;
    QVector<Curve> mCurves;
    bool mPixmapDirty = true;
    QPixmap mPixmap;
};
