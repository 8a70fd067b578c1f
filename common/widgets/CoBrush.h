#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

class QBrush;
class QSizeF;

// How an area is filled: a plain colour, a tiled SVG pattern or a tiled texture
// image, each with its own placement, plus an opacity that painting code applies
// through the painter. Settings and state maps keep it only as its text form.
class CoBrush
{
public:
    enum Type { Color = 0, Pattern = 1, Texture = 2 };

    CoBrush();
    CoBrush(const QColor &color, const QString &pattern, int opacity);
    virtual ~CoBrush();
    CoBrush(const CoBrush &) = default;
    CoBrush &operator=(const CoBrush &) = default;

    int type() const { return mType; }
    void setType(int type) { mType = type; }
    QColor color() const { return mColor; }
    void setColor(const QColor &color);
    QString pattern() const { return mPattern; }
    void setPattern(const QString &path) { mPattern = path; }
    double patternScale() const { return mPatternScale; }
    void setPatternScale(double scale) { mPatternScale = scale; }
    QPoint patternOffset() const { return mPatternOffset; }
    void setPatternOffset(const QPoint &offset) { mPatternOffset = offset; }
    int patternAngle() const { return mPatternAngle; }
    void setPatternAngle(int angle) { mPatternAngle = angle; }
    QString texture() const { return mTexture; }
    void setTexture(const QString &path) { mTexture = path; }
    double textureScale() const { return mTextureScale; }
    void setTextureScale(double scale) { mTextureScale = scale; }
    QPoint textureOffset() const { return mTextureOffset; }
    void setTextureOffset(const QPoint &offset) { mTextureOffset = offset; }
    int textureAngle() const { return mTextureAngle; }
    void setTextureAngle(int angle) { mTextureAngle = angle; }
    int textureHue() const { return mTextureHue; }
    void setTextureHue(int hue) { mTextureHue = hue; }
    int textureSaturation() const { return mTextureSaturation; }
    void setTextureSaturation(int saturation) { mTextureSaturation = saturation; }
    int opacity() const { return mOpacity; }
    void setOpacity(int opacity) { mOpacity = opacity; }

    bool operator==(const CoBrush &other) const;
    bool operator!=(const CoBrush &other) const { return !(*this == other); }

    QString save() const;
    void restore(const QString &text);

    // The Qt brush for an area of the given size (reference size (-1, -1) when the
    // caller has none); the opacity is not part of it. A whole-image texture drops
    // its scale and offset: on the GUI thread this fill is changed, on any other
    // thread only the brush follows, since such fills are often shared read-only.
    QBrush qBrush(const QSizeF &areaSize, const QSizeF &referenceSize);

    static QString defaultPatternPath();
    static void setDefaultPatternPath(const QString &path);
    static QString defaultPattern();
    static void setDefaultPattern(const QString &path);
    static QString defaultTexturePath();
    static void setDefaultTexture(const QString &path);
    static void setDefaultTexturePath(const QString &path);
    static QString defaultTexture();
    // The pattern and texture libraries of the resource bundle, with their
    // default entries.
    static void useShippedLibraries();

    // The path when it names an acceptable content file, else the fallback file.
    // Paths come from settings and project files, so only regular files below the
    // resource root or the two library folders, and below a size cap, are taken.
    static QString patternPath(const QString &path);
    static QString texturePath(const QString &path);
    static bool isContentFile(const QString &path, qint64 maxBytes);

    static constexpr qint64 kMaxPatternBytes = 4 * 1024 * 1024;
    static constexpr qint64 kMaxTextureBytes = 48 * 1024 * 1024;

private:
    int mType = Color;
    QColor mColor = QColor(255, 255, 255, 255);
    QString mPattern;
    double mPatternScale = 1.0;
    QPoint mPatternOffset;
    int mPatternAngle = 0;
    QString mTexture;
    double mTextureScale = 1.0;
    QPoint mTextureOffset;
    int mTextureAngle = 0;
    int mTextureHue = 0;
    int mTextureSaturation = 0;
    int mOpacity = 255;
};
