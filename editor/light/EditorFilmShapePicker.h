#pragma once

// The two shape pickers of the light screens: a small button showing the chosen
// shape image, and the list popup it opens below itself. The bokeh-shape picker
// lists ":/res/filter/bshape", the light-shape picker ":/res/filter/lightshape"
// and previews each shape while the pointer moves over it when its tracking is
// on. Both are one button class and one popup class set up by a kind.

#include "CoPopup.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class CoImageListGroup;
class CoImageListWidget;

// What one picker differs in.
struct EditorFilmShapeKind
{
    const char *folder;          // resource folder
    const char *initialFile;     // below the folder
    QColor color;                // the button's fill
    const char *listStyleSheet;
    const char *namePrefix;      // removed from display names
    bool sendsSelected;          // accept sends the selected path, else the current one
    bool previews;               // hovering sends shapes (with tracking) and closing restores
};

class EditorFilmShapeListPopup : public CoPopup
{
    Q_OBJECT

public:
    EditorFilmShapeListPopup(const EditorFilmShapeKind &kind, QWidget *parent);

    QString file() const;
    void setFile(const QString &file);
    bool hasTracking() const { return mTracking; }
    void setTracking(bool tracking) { mTracking = tracking; }
    CoImageListWidget *list() const { return mList; }
    void loadData();

    // The display name of a key: the kind's prefix removed, "-" as blanks.
    static QString displayName(const QString &key, const QString &prefix);
    // The groups of a shape folder (a path resolved through CoResource::path).
    static QList<CoImageListGroup> loadGroups(const QString &root, const QString &prefix);

public Q_SLOTS:
    void accept() override;

Q_SIGNALS:
    void fileSelected(QString file);

private Q_SLOTS:
    void onFileSelected(QString file, bool doubleClick);
    void onClosed();

private:
    const EditorFilmShapeKind &mKind;
    CoImageListWidget *mList = nullptr;
    bool mTracking = false;
};

class EditorFilmBokehShapeListPopup : public EditorFilmShapeListPopup
{
    Q_OBJECT
public:
    explicit EditorFilmBokehShapeListPopup(QWidget *parent = nullptr);
};

class EditorFilmLightShapeListPopup : public EditorFilmShapeListPopup
{
    Q_OBJECT
public:
    explicit EditorFilmLightShapeListPopup(QWidget *parent = nullptr);
};

class EditorFilmShapeButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    EditorFilmShapeButton(const EditorFilmShapeKind &kind, QWidget *parent);

    QSize sizeHint() const override;
    QColor borderColor() const { return mBorderColor; }
    void setBorderColor(const QColor &color);
    QColor color() const { return mColor; }
    void setColor(const QColor &color);
    QString filePath() const { return mFilePath; }
    void setFilePath(const QString &path);
    bool hasTracking() const { return mTracking; }
    void setTracking(bool tracking) { mTracking = tracking; }
    QImage thumbnail() const { return mThumb; }

    // The image of a file as premultiplied ARGB, at half size (rounded) when wider
    // than 48 pixels; null when unreadable.
    static QImage makeThumb(const QString &path);

Q_SIGNALS:
    void fileSelected(QString filePath);

protected:
    void paintEvent(QPaintEvent *event) override;
    virtual EditorFilmShapeListPopup *createPopup(QWidget *parent) const = 0;

private Q_SLOTS:
    void onButtonClicked();
    void onFileSelected(QString filePath);

private:
    const EditorFilmShapeKind &mKind;
    QColor mBorderColor;
    QColor mColor;
    bool mTracking = false;
    QString mFilePath;
    QImage mThumb;
};

class EditorFilmBokehShapeButton : public EditorFilmShapeButton
{
    Q_OBJECT
public:
    explicit EditorFilmBokehShapeButton(QWidget *parent = nullptr);
    // The shape and its three companions: "bshape_t" becomes "bshape" in the base
    // name, followed by "-001" to "-003" (not tested for existence).
    QStringList bokehFilePath() const;

protected:
    EditorFilmShapeListPopup *createPopup(QWidget *parent) const override;
};

class EditorFilmLightShapeButton : public EditorFilmShapeButton
{
    Q_OBJECT
public:
    explicit EditorFilmLightShapeButton(QWidget *parent = nullptr);

protected:
    EditorFilmShapeListPopup *createPopup(QWidget *parent) const override;
};
