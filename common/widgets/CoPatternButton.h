/*
 * Ties a button, its popup and a catalogue reader together. The button holds the chosen values and
 * the tile for its face; a click hands a copy of the values to a Popup, whose patternChanged
 * brings changes back to onPatternChanged(). PatternIni answers lookups from one shared catalogue,
 * so the buttons agree on groups and scales. PatternItemDelegate paints the popup's list entries
 * with a loader of its own.
 */
#pragma once

#include "CoImageListWidget.h"
#include "CoPopup.h"
#include "CoSwatchButton.h"

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QStringList>

class CoIconButton;
class CoImageLoader;
class CoSliderBox;
class QButtonGroup;
class QGridLayout;

// The swatch button that picks a tiling SVG pattern with its scale, offset and
// rotation from the pattern library; the face shows the pattern tiled.
class CoPatternButton : public CoSwatchButton
{
    Q_OBJECT

public:
    explicit CoPatternButton(QWidget *parent = nullptr);

    QString pattern() const;
    void setPattern(const QString &pattern);
    double patternScale() const { return mScale; }
    // Like the setters for offset and angle, this only stores the value: it neither emits nor
    // repaints, and the next popup starts from it.
    void setPatternScale(double scale) { mScale = scale; }
    QPoint patternOffset() const { return mOffset; }
    void setPatternOffset(const QPoint &offset) { mOffset = offset; }
    int patternAngle() const { return mAngle; }
    void setPatternAngle(int angle) { mAngle = angle; }
    QImage tile() const { return mTile; }

Q_SIGNALS:
    void patternChanged(QString pattern);

public Q_SLOTS:
    void onButtonClicked();
    void onPatternChanged(QString pattern, double scale, QPoint offset, int angle);

protected:
    QBrush faceBrush() const override { return tileBrush(mTile); }
    // The tile depends on the widget's size and scale factor, so it is rendered anew here.
    void updateFace() override { updatePatternImage(); }

private:
    void updatePatternImage();

    QString mPattern;
    QImage mTile;
    double mScale = 1.0;
    QPoint mOffset;
    int mAngle = 0;
};

namespace CoPatternButtonPrivate {

struct Group {
    // The section name in the catalogue; a group needs one to be kept.
    QString name;
    // Heading and tool tip, and also the key that links a category button to its list section.
    QString title;
    QString icon;
    // Lower case; compared with the start of an entry's key.
    QStringList prefixes;
};

// The catalogue "info.ini" of the pattern library, read once per process.
class PatternIni
{
public:
    static void addPath(const QString &root);
    static double thumbnailScale(const QString &path);
    // The group of an entry key, or -1; longest prefix first.
    static int groupOf(const QString &key);
    static const QList<Group> &groups();
    static const QStringList &prefixes();
    static void reset(); // for tests: forget the catalogue
    // A catalogue of exactly this size is still read; a larger one is ignored.
    static constexpr qint64 kMaxCatalogueBytes = 1024 * 1024;
};

class PatternItemDelegate : public CoImageListItemDelegate
{
    Q_OBJECT
public:
    PatternItemDelegate();
    CoImageLoader *loader() const { return mLoader; }
    void drawImage(QPainter *painter, const QString &path, const QVariant &userData, const QSize &size,
                   const QRect &rect, bool selected) override;
private Q_SLOTS:
    void onImageLoaded(QString filePath) { Q_EMIT imageLoaded(filePath); }
private:
    CoImageLoader *mLoader;
};

class Popup : public CoPopup
{
    Q_OBJECT
public:
    explicit Popup(QWidget *parent = nullptr);
    ~Popup() override;

    void load(const QString &root);
    void setPattern(const QString &pattern, double scale, const QPoint &offset, int angle);
    void setTracking(bool tracking);
    void updateUI();

    // Fixed height of the list for an available screen height; never below one row.
    static int listHeight(int availableHeight);

    CoImageListWidget *list() const { return mList; }
    // Keep this order: the value lists passed to CoSwatchPopup::setValues() follow it.
    QList<CoSliderBox *> boxes() const { return {mScaleBox, mXBox, mYBox, mAngleBox}; }
    CoIconButton *restoreButton() const { return mRestore; }
    QButtonGroup *categoryGroup() const { return mCategoryGroup; }
    QString currentPattern() const { return mPattern; }

Q_SIGNALS:
    // Scale is a factor with 1.0 as neutral, offset is in percent and angle in degrees.
    void patternChanged(QString pattern, double scale, QPoint offset, int angle);

public Q_SLOTS:
    void onClosed();
    void onFileSelected(QString filePath, bool doubleClick);
    void onScrollChanged(int value);
    void onSliderChanged(double value);
    void onRestoreButtonClicked();
    void onCategoryButtonClicked(QAbstractButton *button);

private:
    void _emitCurrent();
    QButtonGroup *mCategoryGroup;
    QGridLayout *mCategoryGrid;
    CoImageListWidget *mList;
    CoSliderBox *mScaleBox;
    CoSliderBox *mXBox;
    CoSliderBox *mYBox;
    CoSliderBox *mAngleBox;
    CoIconButton *mRestore;
    // When true, changes are emitted as they are made; otherwise they wait for onClosed().
    bool mTracking = false;
    QString mPattern;
    double mScale = 1.0;
    QPoint mOffset;
    int mAngle = 0;
    // The state given to setPattern(), untouched by later choices so that onClosed() can report it
    // again.
    QString mOpenPattern;
    double mOpenScale = 1.0;
    QPoint mOpenOffset;
    int mOpenAngle = 0;
};

} // namespace CoPatternButtonPrivate
