/*
 * Fills a combo box with font families sorted by display name and paints each row from an outline
 * held by CoFontPathCache. The model keeps the family under UserRole and the display name under
 * DisplayRole; lookups, outlines and fontChanged go by the family. Painting a row asks the cache
 * for its outline, which queues the real one if it is missing; when the worker has it, the model
 * turns the family into a row and the list repaints that row.
 */
#include "CoFontComboBox.h"

#include "CoFontNameCache.h"
#include "CoFontPathCache.h"

#include <QApplication>
#include <QFontDatabase>
#include <QListView>
#include <QPainter>

CoFontComboBox::CoFontComboBox(QWidget *parent)
    : CoTrackingComboBox(parent)
{
    setItemDelegate(new _FontComboBoxDelegate(this));
    auto *fontModel = new _FontModel(this);
    CoFontNameCache *names = CoFontNameCache::instance();
    CoFontPathCache *paths = CoFontPathCache::instance();

    QList<QPair<QString, QString>> families;
    const QFontDatabase database;
    for (const QString &family : database.families()) {
        if (database.isPrivateFamily(family) || family.startsWith(QLatin1Char('=')))
            continue;
        const QString display = names->displayName(family);
        families.append({family, display});
        // The cache skips a family that already has an outline, so a second box does not render
        // the placeholders again.
        paths->createDefaultPath(family, display);
    }
    // Plain string order, which is case-sensitive: capitals come before small letters. Equal names
    // keep the database's order.
    std::stable_sort(families.begin(), families.end(),
                     [](const QPair<QString, QString> &a, const QPair<QString, QString> &b) {
                         return a.second < b.second;
                     });
    fontModel->setFamilies(families);

    // The worker thread emits cached, so the path crosses to the GUI thread in a queued call,
    // which needs a registered type.
    qRegisterMetaType<QPainterPath>("QPainterPath");
    connect(paths, &CoFontPathCache::cached, fontModel, &_FontModel::onFontPathCached);

    // The same as the minimum-contents-length policy for a box without icons.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *list = qobject_cast<QListView *>(view())) {
        // Holds because the delegate's sizeHint is the same for each row; a hint that varied would
        // break the layout.
        list->setUniformItemSizes(true);
        list->setLayoutMode(QListView::Batched);
        connect(fontModel, &_FontModel::rowUpdated, list,
                static_cast<void (QAbstractItemView::*)(const QModelIndex &)>(&QAbstractItemView::update));
    }
    setModel(fontModel);
    // Connected after setModel, which selects a first row itself; that selection would otherwise
    // run the slot during construction.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CoFontComboBox::onCurrentIndexChanged);
}

void CoFontComboBox::setCurrentFontIndex(const QFont &font)
{
    QString family = font.family();
    // Families with a leading dot are private on macOS, and the constructor leaves private
    // families out, so the public name is looked up instead.
    if (family == QLatin1String(".Lucida Grande UI"))
        family = QStringLiteral("Lucida Grande");
    else if (family == QLatin1String(".Helvetica Neue DeskInterface"))
        family = QStringLiteral("Helvetica Neue");
    // A family that is not in the list leaves the current entry alone.
    const int row = findData(family, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0)
        setCurrentIndex(row);
}

void CoFontComboBox::onCurrentIndexChanged(int index)
{
    emit fontChanged(QFont(itemData(index, Qt::UserRole).toString()));
}

void CoFontComboBox::hidePopup()
{
    CoTrackingComboBox::hidePopup();
    // Previews still waiting for rows no longer on view are dropped; placeholders stay queued.
    CoFontPathCache::instance()->cancelAllRequest();
}

void CoFontComboBox::mousePressEvent(QMouseEvent *event)
{
    // A slow list must not turn the press that opens it into a double click.
    const int interval = QApplication::doubleClickInterval();
    // The interval belongs to the whole application, so it is put back as soon as the press has
    // been handled.
    QApplication::setDoubleClickInterval(2000);
    CoTrackingComboBox::mousePressEvent(event);
    QApplication::setDoubleClickInterval(interval);
}

_FontModel::_FontModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void _FontModel::setFamilies(QList<QPair<QString, QString>> families)
{
    beginResetModel();
    mFamilies = std::move(families);
    endResetModel();
}

int _FontModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mFamilies.size();
}

QVariant _FontModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mFamilies.size())
        return QVariant();
    if (role == Qt::UserRole)
        return mFamilies.at(index.row()).first;
    if (role == Qt::DisplayRole)
        return mFamilies.at(index.row()).second;
    return QVariant();
}

void _FontModel::onFontPathCached(QString name, QPainterPath)
{
    // The cache stores the outline before it emits, so the repaint finds it there and the path
    // argument is not needed.
    for (int row = 0; row < mFamilies.size(); ++row) {
        if (mFamilies.at(row).first == name) {
            emit rowUpdated(index(row));
            return;
        }
    }
    emit rowUpdated(QModelIndex());
}

void _FontComboBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    }
    const QRect clip = option.rect.adjusted(4, 0, -4, 0);
    painter->setClipRect(clip, Qt::ReplaceClip);
    const QPainterPath path = CoFontPathCache::instance()->path(index.data(Qt::UserRole).toString(),
                                                                index.data(Qt::DisplayRole).toString());
    const qreal height = path.boundingRect().height();
    // A name without visible glyphs has an outline of height 0, which would divide by zero below.
    if (clip.height() > 0 && height > 0) {
        painter->setBrush(option.palette.brush(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setPen(Qt::NoPen);
        // Outlines are shrunk to fit but never enlarged, then centred: in a row 24 high, one of
        // height 32 gets s = 0.75 and no offset, one of height 12 keeps s = 1 and starts 6 down.
        const float s = qMin(1.0f, float(clip.height() / height));
        painter->translate(clip.left(), clip.top() + (clip.height() - height * s) / 2);
        painter->scale(s, s);
        painter->drawPath(path);
    }
    painter->restore();
}

QSize _FontComboBoxDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(160, 24);
}
