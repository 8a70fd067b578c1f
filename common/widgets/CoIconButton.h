#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "CoLanguage.h"

class QStyleOptionButton;

// Eight icon colours, one per button state, in state order (normal, hover,
// pressed, disabled, then the four selected states).
class _COLORSET_WRAPER
{
public:
    void load(const QString &name, const CoLanguage::LangMap &map);
    QRgb color(int index) const { return mColors[index]; }

private:
    QRgb mColors[8] = {};
};

// The colour sets of the current theme definition, parsed once per theme load and
// shared by every button. GUI thread only.
class _COLORSETS
{
public:
    static _COLORSETS &instance();
    ~_COLORSETS();
    void init(const QString &path);
    const _COLORSET_WRAPER *colorset(const QString &name);
    void clear();

private:
    CoLanguage::LangMap mMap;
    QHash<QString, _COLORSET_WRAPER *> mSets;
};

// The themed button of every screen: an icon (eight state images, or one glyph
// tinted per state with a colour set of the theme), a caption, or both, laid out
// in one of four positions with seven ways of sharing spare room.
class CoIconButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QString iconName READ iconName WRITE setIconName)
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing)
    Q_PROPERTY(StretchMode stretch READ stretch WRITE setStretch)
    Q_PROPERTY(IconPosition iconPosition READ iconPosition WRITE setIconPosition)
    Q_PROPERTY(int textMaxLines READ textMaxLines WRITE setTextMaxLines)
    Q_PROPERTY(Qt::TextElideMode textElideMode READ textElideMode WRITE setTextElideMode)
    Q_PROPERTY(QString iconColorSet READ iconColorSet WRITE setIconColorSet)
    Q_PROPERTY(QColor iconColorNor READ iconColorNor WRITE setIconColorNor)
    Q_PROPERTY(QColor iconColorHov READ iconColorHov WRITE setIconColorHov)
    Q_PROPERTY(QColor iconColorPre READ iconColorPre WRITE setIconColorPre)
    Q_PROPERTY(QColor iconColorDis READ iconColorDis WRITE setIconColorDis)

public:
    enum IconPosition { iconTop = 0, iconBottom = 1, iconLeft = 2, iconRight = 3 };
    Q_ENUM(IconPosition)
    enum StretchMode {
        stretchAuto = 0,
        stretchIcon = 1,
        stretchText = 2,
        stretchBoth = 3,
        stretchIn = 4,
        stretchOut = 5,
        stretchNone = 6
    };
    Q_ENUM(StretchMode)
    enum IconModeExtra { extraSelectedUsesNormalColor = 0, extraNormalUsesSelectedColor = 1, extraNoHoverPressed = 2 };

    explicit CoIconButton(QWidget *parent = nullptr);
    explicit CoIconButton(const QString &iconName, QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return mIconName; }
    void setIconPath(const QString &folder);
    QString iconPath() const { return mIconPath; }
    void setIconPixmap(const QPixmap &normal, const QPixmap &disabled, const QSize &size);
    QSize iconSize() const { return mIconSize; }
    bool isGlyphMode() const { return mGlyphMode; }

    void setIconModeBox();
    void setIconModeTab();
    void setIconModeApply();
    void setIconColorSet(const QString &name);
    QString iconColorSet() const { return mColorSet; }
    void setIconModeExtra(IconModeExtra extra);

    void setIconColorNor(const QColor &color);
    void setIconColorHov(const QColor &color);
    void setIconColorPre(const QColor &color);
    void setIconColorDis(const QColor &color);
    QColor iconColorNor() const { return mCustomColors[0]; }
    QColor iconColorHov() const { return mCustomColors[1]; }
    QColor iconColorPre() const { return mCustomColors[2]; }
    QColor iconColorDis() const { return mCustomColors[3]; }

    void setText(const QString &text);
    void setToolTip(const QString &tip);
    void setSpacing(int spacing);
    int spacing() const { return mSpacing; }
    void setTextMaxLines(int lines);
    int textMaxLines() const { return mTextMaxLines; }
    void setStretch(StretchMode stretch);
    StretchMode stretch() const { return mStretch; }
    void setIconPosition(IconPosition position);
    IconPosition iconPosition() const { return mIconPosition; }
    void setTextElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode textElideMode() const { return mElideMode; }
    bool isTextElided() const { return mTextElided; }
    void updateSize();

    static void setThemeDefPath(const QString &file);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The image of a state, made on first use; and the state painted for the
    // button's current look, falling back where a state has no image.
    QPixmap pixmapOfIndex(int index);
    int fixPixmapIndex(int index);
    QSize calculateBoxSize(QSize &textSize) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    virtual void paintText(QPainter *painter, const QStyleOptionButton *option);

private:
    void _init();
    void _relayout();
    void _resetImages();
    QString _folderFile(const QString &file) const;
    QStyleOptionButton _option() const;
    int _stateIndex(const QStyleOptionButton &option) const;

    QString mIconName;
    QString mIconPath;
    bool mGlyphMode = false;
    QSize mIconSize = QSize(0, 0);
    QImage mGlyph;
    QImage mSelectedGlyph;
    QString mPending[8];
    QPixmap mPixmaps[8];
    QString mColorSet;
    QColor mCustomColors[8];
    bool mCustomColorsUsed = false;
    bool mExtra[3] = {false, false, false};
    int mSpacing = -1;
    StretchMode mStretch = stretchAuto;
    IconPosition mIconPosition = iconLeft;
    int mTextMaxLines = 1;
    Qt::TextElideMode mElideMode = Qt::ElideRight;
    bool mTextElided = false;
    QString mThemeFolder;
};

// A label that reports a press of any mouse button.
class CoClickableLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CoClickableLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit CoClickableLabel(const QString &text, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
