/*
 * Keeps a texture path with its thumbnail and five adjustments, and declares the popup that edits
 * them. The path has a setter of its own outside the class body, while the setters for the
 * adjustments only store their value: they send no signal and ask for no repaint. The popup's
 * textureChanged signal has the same six arguments as the button's onTextureChanged slot. The
 * button's own textureChanged carries just the path, so a listener reads the adjustments from the
 * getters.
 */
#pragma once

#include "CoImageListWidget.h"
#include "CoPopup.h"
#include "CoSwatchButton.h"

#include <QAbstractButton>
#include <QImage>
#include <QPoint>

class CoIconButton;
class CoSliderBox;

// The swatch button that picks a texture image with its scale, offset, rotation,
// hue shift and saturation change from the texture library.
class CoTextureButton : public CoSwatchButton
{
    Q_OBJECT

public:
    explicit CoTextureButton(QWidget *parent = nullptr);

    QString texture() const { return mTexture; }
    void setTexture(const QString &texture);
    double textureScale() const { return mScale; }
    void setTextureScale(double scale) { mScale = scale; }
    QPoint textureOffset() const { return mOffset; }
    void setTextureOffset(const QPoint &offset) { mOffset = offset; }
    int textureAngle() const { return mAngle; }
    void setTextureAngle(int angle) { mAngle = angle; }
    int textureHue() const { return mHue; }
    void setTextureHue(int hue) { mHue = hue; }
    int textureSaturation() const { return mSaturation; }
    void setTextureSaturation(int saturation) { mSaturation = saturation; }
    QImage thumbnail() const { return mThumbnail; }

    // The thumbnail file of a texture: its path with "-t.png" in place of the
    // extension; empty when the path has no extension.
    static QString thumbnailPath(const QString &texture);

Q_SIGNALS:
    void textureChanged(QString texture);

public Q_SLOTS:
    void onButtonClicked();
    void onTextureChanged(QString texture, double scale, QPoint offset, int angle, int hue, int saturation);

protected:
    // The face is built from mThumbnail alone, so an adjustment shows on the button only as far as
    // it has been worked into that image.
    QBrush faceBrush() const override { return tileBrush(mThumbnail); }
    void updateFace() override { updateTextureImage(); }

private:
    void updateTextureImage();

    QString mTexture;
    QImage mThumbnail;
    double mScale = 1.0;
    QPoint mOffset;
    int mAngle = 0;
    int mHue = 0;
    int mSaturation = 0;
};

namespace CoTextureButtonPrivate {

// Holds its own copy of the path and adjustments, separate from the button's, so setTexture has to
// be given all six values and textureChanged hands all six back.
class Popup : public CoPopup
{
    Q_OBJECT
public:
    explicit Popup(QWidget *parent = nullptr);
    ~Popup() override;

    void load(const QString &root);
    void setTexture(const QString &texture, double scale, const QPoint &offset, int angle, int hue, int saturation);
    void setTracking(bool tracking);
    void updateUI();
    static int listHeight(int availableHeight);

    CoImageListWidget *list() const { return mList; }
    QList<CoSliderBox *> boxes() const { return mBoxes; }
    CoIconButton *restoreButton() const { return mRestore; }
    QString currentTexture() const { return mTexture; }

Q_SIGNALS:
    void textureChanged(QString texture, double scale, QPoint offset, int angle, int hue, int saturation);

public Q_SLOTS:
    void onClosed();
    void onFileSelected(QString filePath, bool doubleClick);
    void onSliderChanged(double value);
    void onRestoreButtonClicked();

private:
    void _emitCurrent();
    CoImageListWidget *mList;
    // The offset takes two boxes, so the six boxes stand for five fields: index 0 is mScale, 1 and
    // 2 are the x and y of mOffset, 3 to 5 are mAngle, mHue and mSaturation.
    QList<CoSliderBox *> mBoxes; // scale, X, Y, angle, hue, saturation
    CoIconButton *mRestore;
    bool mTracking = false;
    QString mTexture;
    double mScale = 1.0;
    QPoint mOffset;
    int mAngle = 0, mHue = 0, mSaturation = 0;
    // A second set of the same six values with the same defaults, kept apart from the current ones
    // above. A new adjustment needs a field in both groups.
    QString mOpenTexture;
    double mOpenScale = 1.0;
    QPoint mOpenOffset;
    int mOpenAngle = 0, mOpenHue = 0, mOpenSaturation = 0;
};

} // namespace CoTextureButtonPrivate
