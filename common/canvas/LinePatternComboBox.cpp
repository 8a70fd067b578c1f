/*
 * Fills and paints four combo boxes whose entries have an id but no text. The dash and cap boxes
 * paint each entry in drawItem from its id and the palette's text colour, while the segment and
 * arrow boxes pass theme pixmaps to their base class through fillPictures. Painting without a
 * model index uses the current entry's id, so one drawItem serves both cases.
 */
#include "LinePatternComboBox.h"

#include "CoResource.h"

#include <QPainter>
#include <QPen>
#include <QStyleOption>

namespace {

QString idOf(const QComboBox *box, const QModelIndex *index)
{
    return (index ? index->data(Qt::UserRole) : box->currentData(Qt::UserRole)).toString();
}

// An empty id is a separator; every other id an item pictured by the theme image
// prefix + id + ".png" (none when the theme lacks it).
void fillPictures(CoPixmapComboBox *box, const char *prefix, const QStringList &ids)
{
    for (const QString &id : ids) {
        if (id.isEmpty()) {
            box->insertSeparator(box->count());
            continue;
        }
        box->addItem(QString(), id);
        const QPixmap picture(CoResource::themePath(QLatin1String(prefix) + id + QStringLiteral(".png")));
        // Without a picture the entry stays in the list and keeps its id; just the pixmap role is
        // left unset.
        if (!picture.isNull())
            box->setItemData(box->count() - 1, picture, CoPixmapComboBox::PixmapRole);
    }
    // Separators count as rows too: the arrow box gets 17, for 16 heads and one separator.
    box->setMaxVisibleItems(box->count());
}

} // namespace

LinePatternComboBox::LinePatternComboBox(QWidget *parent)
    : CoCustomDrawComboBox(parent)
{
    hideComboBoxArrow();
    for (const char *id : {"", "1:2", "2:2", "2:2:1:2", "4:2", "4:2:1:2", "4:2:1:2:1:2"})
        addItem(QString(), QString::fromLatin1(id));
    setMaxVisibleItems(count());
}

void LinePatternComboBox::setDashPattern(QPen &pen, const QString &pattern)
{
    // "4:2:1:2" becomes the dashes 4, 2, 1, 2, which Qt multiplies by the pen width: at width 2
    // that is 8 on, 4 off, 2 on, 4 off. Dashes and gaps alternate, so a pattern needs an even
    // number of parts.
    const QStringList parts = pattern.split(QLatin1Char(':'));
    QVector<qreal> dashes;
    for (const QString &part : parts)
        dashes << part.toInt();
    if (dashes.size() > 1)
        pen.setDashPattern(dashes);
    else
        pen.setStyle(Qt::SolidLine);
}

void LinePatternComboBox::drawItem(QPainter *painter, const QStyleOption &option, const QModelIndex *index,
                                   QRect rect) const
{
    // Round caps add half the pen width to both ends of a dash, so at width 2 the pattern "1:2"
    // shows dashes of 4 pixels with gaps of 2.
    QPen pen(option.palette.color(QPalette::Active, QPalette::Text), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    setDashPattern(pen, idOf(this, index));
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const int y = (rect.top() + rect.bottom()) / 2;
    painter->drawLine(QPoint(rect.left() + 4, y), QPoint(rect.right() - 4, y));
    painter->restore();
}

QSize LinePatternComboBox::itemSizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(64, 24);
}

LineCapComboBox::LineCapComboBox(QWidget *parent)
    : CoCustomDrawComboBox(parent)
{
    hideComboBoxArrow();
    addItem(QString(), QStringLiteral("round"));
    addItem(QString(), QStringLiteral("square"));
}

void LineCapComboBox::drawItem(QPainter *painter, const QStyleOption &option, const QModelIndex *index,
                               QRect rect) const
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(option.palette.color(QPalette::Active, QPalette::Text));
    painter->setRenderHint(QPainter::Antialiasing, true);
    const int cx = (rect.left() + rect.right()) / 2;
    const int cy = (rect.top() + rect.bottom()) / 2;
    // Eleven pixels wide to have a middle pixel: in a rect 32 wide starting at 0, cx is 15 and the
    // shape covers pixels 10 to 20.
    const QRectF square(cx - 5, cy - 5, 11, 11);
    // Every id other than "square" is drawn as a disc.
    if (idOf(this, index) == QLatin1String("square"))
        painter->drawRect(square);
    else
        painter->drawEllipse(square);
    painter->restore();
}

QSize LineCapComboBox::itemSizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(32, 24);
}

LineSegmentTypeComboBox::LineSegmentTypeComboBox(QWidget *parent)
    : CoPixmapComboBox(parent)
{
    hideComboBoxArrow();
    fillPictures(this, "line_", {"segment1", "segment2_curve", "segment3_curve", "segment2", "segment3"});
}

ArrowTypeComboBox::ArrowTypeComboBox(QWidget *parent)
    : CoPixmapComboBox(parent)
{
    hideComboBoxArrow();
    // The null string becomes the separator and takes row 7, which puts "square" at row 8; entries
    // are better looked up by id than by a counted position.
    fillPictures(this, "arrow_",
                 {"stealth", "stealth_big", "angle60", "angle60_big", "triangle60", "triangle60_big",
                  "triangle60_open_big", QString(), "square", "square_big", "square_open_big", "diamond",
                  "diamond_big", "diamond_open_big", "o", "o_big", "o_open_big"});
}
