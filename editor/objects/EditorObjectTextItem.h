#pragma once

#include "CoBrush.h"
#include "EditorGradient.h"
#include "EditorObjectItem.h"

#include <QColor>
#include <QMap>
#include <QPainterPath>
#include <QStringList>
#include <QVector>

class QTimer;

// The text object: styled, possibly multi-line text over the photo. The text is laid
// out once per change of content or style, at a font pixel size of 100, into cached
// outline paths (the layout units); painting only scales those paths to the object's
// rectangle. One number sets the size on the image, the text height (the height of a
// line of the font in object units); the rectangle and the text height follow each
// other both ways. Metadata tags ("[NAME]") in the text are replaced by the texts of
// the tag map the layer hands in. Fill by a brush or a gradient, an outline, underline
// and strike-through bars, and the silhouette that the base's drop and outer shadows
// are made from. GUI thread only.
class EditorObjectTextItem : public EditorObjectItem
{
    Q_OBJECT

public:
    // The font pixel size of the layout; also the subdivision scale of the text warp.
    static constexpr int kLayoutPixelSize = 100;
    // A change of the fast-mode kind holds fast mode this long after the last one.
    static constexpr int kFastModeMs = 500;

    explicit EditorObjectTextItem(QGraphicsItem *parent = nullptr);
    ~EditorObjectTextItem() override;

    int type() const override { return TextItemType; }

    QString itemName() const override;
    QString titleText() const override { return mTitleText; }
    QImage titleImage(const QSize &size) const override;
    bool sizeGuideEnabled() const override;
    bool setReferenceSize(const QSizeF &size) override;
    // With the aspect ratio kept (and no distortion) the rectangle keeps the text's
    // natural proportions.
    void setRect(const QRectF &rect, Qt::Alignment align = Qt::Alignment()) override;
    QRectF sceneRectForGuide(const QRectF &rect) const override;

    // ---- settings ----
    QString text() const { return mText; }
    void setText(const QString &text);
    QMap<QString, QString> exifTagMap() const { return mExifTagMap; }
    void setExifTagMap(const QMap<QString, QString> &map);
    QString fontFamily() const { return mFontFamily; }
    void setFontFamily(const QString &family);
    bool bold() const { return mBold; }
    void setBold(bool bold);
    bool italic() const { return mItalic; }
    void setItalic(bool italic);
    bool underline() const { return mUnderline; }
    void setUnderline(bool underline);
    bool strikeThrough() const { return mStrikeThrough; }
    void setStrikeThrough(bool strikeThrough);
    // Percent added to the font's letter spacing, held to -50..50.
    int letterSpacing() const { return mLetterSpacing; }
    void setLetterSpacing(int spacing);
    // Percent of the font height added between baselines, held to -50..50.
    int lineSpacing() const { return mLineSpacing; }
    void setLineSpacing(int spacing);
    // Centre wins over right; anything else aligns left.
    Qt::Alignment alignment() const { return mAlignment; }
    void setAlignment(Qt::Alignment alignment);
    CoBrush textBrush() const { return mTextBrush; }
    void setTextBrush(const CoBrush &brush);
    EditorGradient textGradient() const { return mTextGradient; }
    void setTextGradient(const EditorGradient &gradient);
    bool outlineEnabled() const { return mOutlineEnabled; }
    void setOutlineEnabled(bool enabled);
    bool outlineOnly() const { return mOutlineOnly; }
    void setOutlineOnly(bool only);
    CoBrush outlineBrush() const { return mOutlineBrush; }
    void setOutlineBrush(const CoBrush &brush);
    // Percent of 0.3 times the text height; at least 1.
    int outlineWidth() const { return mOutlineWidth; }
    void setOutlineWidth(int width);
    int dropShadowAngle() const { return mDropShadowAngle; }
    void setDropShadowAngle(int degrees);
    int dropShadowLength() const { return mDropShadowLength; }
    void setDropShadowLength(int percent);
    int dropShadowRadius() const { return mDropShadowRadius; }
    void setDropShadowRadius(int percent);
    QColor dropShadowColor() const { return mDropShadowColor; }
    void setDropShadowColor(const QColor &color);
    int outerShadowLength() const { return mOuterShadowLength; }
    void setOuterShadowLength(int percent);
    int outerShadowRadius() const { return mOuterShadowRadius; }
    void setOuterShadowRadius(int percent);
    QColor outerShadowColor() const { return mOuterShadowColor; }
    void setOuterShadowColor(const QColor &color);
    // The height of one line of the font in object units; at least 1.
    double textHeight() const { return mTextHeight; }
    void setTextHeight(double height);
    bool keepAspectRatio() const { return mKeepAspectRatio; }
    void setKeepAspectRatio(bool keep);

    // ---- what the layout made ----
    // The text after tag expansion, one entry a line (at least one).
    QStringList lines() const { return mLines; }
    // The ink box of the laid-out text in layout units; (-1, -1) before the first layout.
    QSizeF layoutSize() const { return mLayoutSize; }
    double naturalWidth() const { return mNaturalWidth; }
    double naturalHeight() const { return mNaturalHeight; }
    QPainterPath textPath() const { return mTextPath; }
    QPainterPath decorationPath() const { return mDecorationPath; }
    // The outline pen width in object units.
    double outlinePenWidth() const;

    // Restarts the fast-mode timer, asks for fast mode and repaints.
    void parameterChanged();

    QStringList convertToLines(const QString &text) const;
    void updateTitleText();
    void updatePath();
    void updateSize(bool resize, bool checkAspect, double scale);
    void updateShadow();
    void updateTextHeightFromRect();
    bool checkKeepAspectRatio() const;

    EditorObjectItem *clone() const override;

Q_SIGNALS:
    void textHeightChanged(double textHeight);

protected:
    QRectF onBoundingRect(const QRectF &content) const override;
    void onRectChanged(const QRectF &rect) override;
    void onAngleChanged(int angle) override;
    void onDistortionChanged(bool enabledChanged) override;
    void onPaint(QPainter *painter, const QRectF &content, const QRectF &exposed) override;
    void onPaintShadow(QPainter *painter, const QRectF &rect) override;
    void onState(QVariantMap &map, StateType type) const override;
    void onRestoreState(const QVariantMap &map, StateType type) override;

private Q_SLOTS:
    void onTimeout();

private:
    // Lines per text height: k of the layout, from the line count and line spacing.
    double _lineFactor() const;
    bool _hasInk() const { return mLayoutSize.width() > 0 && mLayoutSize.height() > 0; }
    bool _barsOn() const { return mUnderline || mStrikeThrough; }
    void _enterFastMode();
    // The layout-to-object mapping for the normalised rectangle; uniform by the
    // height when the outline is painted at the kept aspect ratio.
    QTransform _layoutMapping(const QRectF &rect, bool uniform, double *sx, double *sy) const;
    // The text path in pieces of whole glyphs lying more than margin (layout units)
    // apart, cached for the last margin.
    const QVector<QPainterPath> &_pieces(double margin) const;
    // Paints the text path with the painter's pen and brush, piece by piece, each
    // mapped by mapping (layout to the painter's units); strokeWidth is the pen's
    // width in the painter's units (0 for a fill).
    void _drawText(QPainter *painter, const QTransform &mapping, double strokeWidth) const;
    // The margin of _pieces for painting through mapping with a pen of strokeWidth.
    double _pieceMargin(const QPainter *painter, const QTransform &mapping, double strokeWidth) const;
    // A fill's Qt brush with its opacity applied, placed by the correction transform.
    QBrush _fillBrush(CoBrush &brush, const QTransform &correction);

    QString mText;
    QMap<QString, QString> mExifTagMap;
    QString mFontFamily;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    bool mStrikeThrough = false;
    int mLetterSpacing = 0;
    int mLineSpacing = 0;
    Qt::Alignment mAlignment = Qt::AlignLeft;
    CoBrush mTextBrush;
    EditorGradient mTextGradient;
    bool mOutlineEnabled = false;
    bool mOutlineOnly = false;
    CoBrush mOutlineBrush;
    int mOutlineWidth = 25;
    int mDropShadowAngle = 45;
    int mDropShadowLength = 25;
    int mDropShadowRadius = 0;
    QColor mDropShadowColor;
    int mOuterShadowLength = 25;
    int mOuterShadowRadius = 25;
    QColor mOuterShadowColor;
    double mTextHeight = 30;
    bool mKeepAspectRatio = true;

    QStringList mLines;
    QString mTitleText;
    QSizeF mLayoutSize { -1, -1 };
    double mNominalHeight = 0;
    double mHeightRatio = 1;
    double mNaturalWidth = 0;
    double mNaturalHeight = 0;
    QPainterPath mTextPath;
    QPainterPath mDecorationPath;
    QRectF mDrawRect;
    mutable QVector<QPainterPath> mPieces;
    mutable double mPiecesMargin = -1;
    QTimer *mFastModeTimer = nullptr;
};
