#pragma once

#include <QFrame>

class QLabel;

namespace IMG {
class InfoHolder;
}

// Three centred lines of white, shadowed text at the bottom of a full-screen image:
// the file name, the pixel size with file size and modification time, and a camera
// summary. Mouse events pass through to the widget below.
class FullScreenInfoView : public QFrame
{
    Q_OBJECT

public:
    explicit FullScreenInfoView(QWidget *parent = nullptr);

    void setFile(const IMG::InfoHolder &info);
    void updateSize();
    // The height reserved under a smartly fitted image for the text.
    int smartFitAmount() const;

    QString nameText() const;
    QString sizeText() const;
    QString cameraText() const;

    // The camera line of the metadata: model, exposure, aperture, ISO, focal length,
    // exposure bias and capture time, each present piece framed by single blanks.
    static QString cameraLine(const IMG::InfoHolder &info);

Q_SIGNALS:
    void geometryChanged();

private:
    QLabel *mNameLabel;
    QLabel *mSizeLabel;
    QLabel *mCameraLabel;
};
