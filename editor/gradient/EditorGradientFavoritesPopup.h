#pragma once

#include "CoPopup.h"

#include <QColor>
#include <QGradient>
#include <QList>
#include <QWidget>

class CoIconButton;
class CoScrollArea;
class QLabel;

namespace EditorGradientFavoritesPopupPrivate {

class ListControlWidget;

// One favourite: a pair of colours (duo) or a colour and an opacity gradient (poly)
// with the two joined for painting. Copies carry only the members of their kind.
class ListItem
{
public:
    enum Kind { None = 0, Duo = 1, Poly = 2 };

    ListItem() = default;
    ListItem(const QColor &first, const QColor &second);
    ListItem(const QGradient &color, const QGradient &opacity);
    ListItem(const ListItem &other);
    ListItem &operator=(const ListItem &other);
    virtual ~ListItem() = default;

    bool operator==(const ListItem &other) const;
    bool operator!=(const ListItem &other) const { return !(*this == other); }

    int kind = None;
    QColor firstColor;
    QColor secondColor;
    QGradient colorGradient;
    QGradient opacityGradient;
    QGradient combinedGradient;
};

// The rows of favourites, 28 pixels each inside an 8-pixel margin, painted only
// where exposed; a press selects and applies a row, the control buttons move,
// delete and add entries and store the list at once.
class ListWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 28;
    static constexpr int kMargin = 8;
    static constexpr int kMaxEntries = 10;

    // kind: ListItem::Duo, ListItem::Poly or ListItem::None (loads and stores nothing).
    ListWidget(int kind, ListControlWidget *control, QWidget *parent = nullptr);
    ~ListWidget() override;

    // The entries of a stored text, at most ten; malformed parts are skipped, and so
    // is a poly part with more than 256 stops in either list.
    static QList<ListItem> parse(int kind, const QString &text);
    // The stored text of entries ("|" for none).
    static QString format(int kind, const QList<ListItem> &entries);
    // The settings key of a kind, empty for kind None.
    static QString settingsKey(int kind);

    int kind() const { return mKind; }
    int count() const { return mEntries.size(); }
    const ListItem &entry(int index) const { return *mEntries.at(index); }
    int currentIndex() const { return mCurrentIndex; }
    const ListItem &openingValue() const { return mOpening; }
    QLabel *emptyLabel() const { return mEmptyLabel; }
    // The row's rectangle in widget coordinates.
    QRect rowRect(int index) const;

    void setCurrentIndex(int index, bool doubleClick);
    // Keeps the value the popup opened with and selects the equal favourite, if any.
    void setOpeningValue(const ListItem &value);

    QSize sizeHint() const override;

Q_SIGNALS:
    void selectionChanged(void *v, bool doubleClick);
    void scrollRequested(int x, int y, int xmargin, int ymargin);

public Q_SLOTS:
    void onControlButtonClicked(int type);
    void onScrollRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _load();
    void _save() const;
    void _fixHeight();
    void _updateEmptyLabel();
    bool _hasOpeningValue() const;
    bool _pressRow(QMouseEvent *event, bool doubleClick);

    int mKind;
    ListControlWidget *mControl;
    QList<ListItem *> mEntries;
    int mCurrentIndex = -1;
    ListItem mOpening;
    QLabel *mEmptyLabel;
};

// Up, down, delete and add under the list.
class ListControlWidget : public QWidget
{
    Q_OBJECT

public:
    enum Button { Up = 1, Down = 2, Delete = 3, Add = 4 };

    explicit ListControlWidget(QWidget *parent = nullptr);
    CoIconButton *button(int type) const;

Q_SIGNALS:
    void buttonClicked(int type);

private Q_SLOTS:
    void onButtonClicked();

private:
    QList<CoIconButton *> mButtons;
};

} // namespace EditorGradientFavoritesPopupPrivate

// The user's favourite duo colour pairs (type 0) or poly gradients (type 2), ten at
// most, kept in the settings: a chosen entry applies at once through the change
// signal, Cancel brings back the value the popup opened with. Any other type shows
// an empty list and never touches the settings. Callers show it, then give the
// current value, then connect the change signal.
class EditorGradientFavoritesPopup : public CoPopup
{
    Q_OBJECT

public:
    EditorGradientFavoritesPopup(int type, QWidget *parent);

    void setDuoColor(const QColor &color0, const QColor &color1);
    void setPolyGradients(const QGradient &colorGradient, const QGradient &opacityGradient);

    EditorGradientFavoritesPopupPrivate::ListWidget *listWidget() const { return mList; }
    EditorGradientFavoritesPopupPrivate::ListControlWidget *controlWidget() const { return mControl; }
    CoScrollArea *scrollArea() const { return mScrollArea; }

Q_SIGNALS:
    void duoColorChanged(QColor color0, QColor color1);
    void polyGradientsChanged(QGradient colorGradient, QGradient opacityGradient);

private Q_SLOTS:
    void onAccepted();
    void onRejected();
    void onSelectionChanged(void *v, bool doubleClick);
    void onScrollRequested(int x, int y, int xmargin, int ymargin);

private:
    CoScrollArea *mScrollArea;
    EditorGradientFavoritesPopupPrivate::ListControlWidget *mControl;
    EditorGradientFavoritesPopupPrivate::ListWidget *mList;
};
