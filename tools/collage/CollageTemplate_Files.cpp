// Template files (".cgt"), the bundle's template list and the template state kept
// in collage projects. Both come from outside: counts and coordinates are bounded,
// and a node, line or region that cannot be read refuses the whole template, since
// the entries after it would name other nodes than they meant.
#include "CollageTemplate.h"

#include "CollageTemplateImageFilter.h"
#include "CollageTemplateLine.h"
#include "CollageTemplateNode.h"
#include "CollageTemplateRegion.h"
#include "CoResource.h"
#include "MathUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Far above any real template; a larger file is not read at all.
constexpr qint64 kMaxTemplateFileBytes = 8 * 1024 * 1024;

// Builds a template from text entries, and turns it back into such entries for a project. Template
// files and saved states share one entry syntax and the same helpers, so nodes are read first,
// then lines and regions that refer to them by position in the node list. A file has its nodes
// corrected by _checkNodes and its regions reduced to real corners, while a saved state is taken
// over as written. Both routes end in _finishLoad. On failure the entries read so far remain in
// the object, so a false result means the template is not to be used.
struct CollageFileEntry
{
    QStringList items; // the numbers or coordinates, empty ones dropped
    bool move = false;
    bool hasOptions = false;
};

// "items:options": items split at "," without the empty ones; the option "move"
// is true unless absent, empty, "0" or "false".
CollageFileEntry collageParseEntry(const QString &value, bool needsOptions)
{
    // "10, ,20:move=1" gives the items 10 and 20 with move true. Text after a second colon is
    // ignored. If options are needed but there is no colon, the items stay empty and the caller
    // recognises the case by hasOptions.
    CollageFileEntry entry;
    const QStringList parts = value.split(QLatin1Char(':'));
    entry.hasOptions = parts.size() >= 2;
    if (needsOptions && !entry.hasOptions)
        return entry;
    for (const QString &item : parts.at(0).split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            entry.items.append(trimmed);
    }
    if (entry.hasOptions) {
        QString move;
        bool present = false;
        for (const QString &option : parts.at(1).split(QLatin1Char(','))) {
            // An option without "=" is skipped, so a bare "move" does not set the flag. If the
            // option is repeated, the last one counts, even when its value is empty.
            if (!option.contains(QLatin1Char('=')))
                continue;
            const QStringList pair = option.split(QLatin1Char('='));
            const QString name = pair.at(0).trimmed();
            if (name.isEmpty())
                continue;
            if (name == QLatin1String("move")) {
                move = pair.value(1).trimmed();
                present = true;
            }
        }
        entry.move = present && !move.isEmpty() && move != QLatin1String("0")
                     && move.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    return entry;
}

// Reads "x,y:options"; further items are ignored. The point and flag are written only after every
// check has passed.
bool collageParseNode(const QString &value, QPointF &point, bool &move)
{
    const CollageFileEntry entry = collageParseEntry(value, true);
    if (!entry.hasOptions || entry.items.size() < 2)
        return false;
    bool okX = false;
    bool okY = false;
    const double x = entry.items.at(0).toDouble(&okX);
    const double y = entry.items.at(1).toDouble(&okY);
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
        return false;
    if (std::abs(x) > CollageTemplate::kMaxCoordinate || std::abs(y) > CollageTemplate::kMaxCoordinate)
        return false;
    point = QPointF(x, y);
    move = entry.move;
    return true;
}

// The node numbers of a list, in order; false for an entry above the bound or an
// item that names no node of the list.
bool collageNodeNumbers(const QStringList &items, int nodeCount, QList<int> &numbers)
{
    if (items.size() > CollageTemplate::kMaxEntryNumbers)
        return false;
    for (const QString &item : items) {
        bool ok = false;
        const int number = item.toInt(&ok, 10);
        // The number is used directly as an index into mNodes, so both ends of the range are
        // checked here. On failure the output list may already hold the earlier numbers, and
        // callers drop it.
        if (!ok || number < 0 || number >= nodeCount)
            return false;
        numbers.append(number);
    }
    return true;
}

bool collageFiniteRect(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The bound comes before the rounding because a double can exceed the range of int, while 1e9
// fits.
int collageRoundedSide(double v)
{
    return MathUtil::neari(qBound(-1e9, v, 1e9));
}

} // namespace

// Appends in the order of the texts, since that position is the number by which lines and regions
// name a node. The offset moves coordinates counted from the design's corner into base
// coordinates.
bool CollageTemplate::_readNodes(const QStringList &texts, const QPointF &offset)
{
    for (const QString &text : texts) {
        QPointF p;
        bool move = false;
        if (!collageParseNode(text, p, move))
            return false;
        mNodes.append(new CollageTemplateNode(p.x() + offset.x(), p.y() + offset.y(), move));
    }
    return true;
}

// Needs the complete node list, because a line may name any node in it. The line object is created
// only after its entry has been accepted, so a refused entry leaves nothing to delete.
bool CollageTemplate::_readLines(const QStringList &texts)
{
    for (const QString &text : texts) {
        const CollageFileEntry entry = collageParseEntry(text, true);
        QList<int> numbers;
        if (!entry.hasOptions || !collageNodeNumbers(entry.items, mNodes.size(), numbers) || numbers.size() < 2)
            return false;
        auto *line = new CollageTemplateLine;
        line->setMovable(entry.move);
        for (int number : qAsConst(numbers))
            line->addNode(mNodes.at(number));
        // Sorting waits until all nodes are added. Neighbour searches and end tests elsewhere take
        // a node's index as its place along the line.
        line->sortNodes();
        mLines.append(line);
    }
    return true;
}

// Last step of both ways in. A template without regions is refused. The scaled rectangle starts
// equal to the base rectangle, and the outlines are built once the rectangles are set.
bool CollageTemplate::_finishLoad()
{
    if (mRegions.isEmpty())
        return false;
    mSize = QSize(collageRoundedSide(mBaseRect.width()), collageRoundedSide(mBaseRect.height()));
    mScaledRect = mBaseRect;
    updatePath();
    return true;
}

// Brings file coordinates into agreement with the lines, so that dragging can rely on inner nodes
// standing on them. A node inside one line is projected on it, and a node inside two goes to their
// crossing. It has to run after the lines are read.
bool CollageTemplate::_checkNodes()
{
    for (CollageTemplateNode *node : qAsConst(mNodes)) {
        const QList<CollageTemplateLine *> middle = lineListOfNode(node, MiddleLine);
        if (middle.size() == 1) {
            CollageTemplateLine *l1 = middle.first();
            if (l1->distance(node->point()) != 0)
                node->setPoint(l1->project(node->point()));
            const QList<CollageTemplateLine *> ending = lineListOfNode(node, EndLine);
            if (ending.size() == 1) {
                const CollageTemplateLine *l2 = ending.first();
                const CollageTemplateNode *o = l2->firstNode() == node ? l2->lastNode() : l2->firstNode();
                const CollageTemplateNode *f = l1->firstNode();
                const CollageTemplateNode *e = l1->lastNode();
                // The sign tells on which side the crossing line leaves, which _neighbours
                // compares. For a line from f = (-100,0) to e = (100,0) and the node at (0,0), a
                // far end o at (0,50) gives 10000 and one at (0,-50) gives -10000. Without exactly
                // one ending line, no direction is set here.
                const double d = (node->y() - o->y()) * (f->x() - e->x()) - (node->x() - o->x()) * (f->y() - e->y());
                // Converting a double outside the range of int is undefined, so the value is
                // bounded first; the sign survives this.
                node->setCrossDirection(static_cast<int>(qBound(-2e9, d, 2e9)));
            }
        } else if (middle.size() == 2) {
            // A node held by two lines cannot be dragged by itself, and
            // fixNodeOfMultipleMiddleLines refuses a movable one, so the contradiction is turned
            // away at load.
            if (node->movable())
                return false;
            QPointF q;
            if (middle.at(0)->intersected(middle.at(1), q))
                node->setPoint(q);
        } else if (middle.size() >= 3) {
            return false;
        }
    }
    return true;
}

bool CollageTemplate::load(const QString &path)
{
    reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaxTemplateFileBytes)
        return false;
    mName = QFileInfo(path).completeBaseName();
    QByteArray bytes = file.readAll();
    file.close();
    // The UTF-8 byte order mark is removed so that it cannot become part of the first key.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);

    // Entries are collected first and interpreted after the whole text has been seen. Nodes need
    // the final design size and lines need all nodes, so the three kinds may be mixed in any order
    // in the file; only the order within a kind matters.
    QStringList nodeValues;
    QStringList lineValues;
    QStringList regionValues;
    for (const QStringRef &raw : text.splitRef(QLatin1Char('\n'))) {
        const QString line = raw.trimmed().toString();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        // Splits at the first "=", because options contain more of them: "node=10,20:move=1" has
        // the key "node" and the value "10,20:move=1". Lines without "=" or without a key are
        // skipped, as are unknown keys further down.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.isEmpty() || value.isEmpty())
            continue;
        if (key == QLatin1String("size")) {
            const CollageFileEntry entry = collageParseEntry(value, false);
            if (entry.items.size() < 2)
                continue;
            bool okW = false;
            bool okH = false;
            const int w = entry.items.at(0).toInt(&okW, 10);
            const int h = entry.items.at(1).toInt(&okH, 10);
            // An unusable size is passed over instead of refusing the file, and the last usable
            // one counts. The design is centred on the origin: 400 by 300 becomes a rectangle from
            // (-200,-150) to (200,150).
            if (okW && okH && w > 0 && h > 0 && w <= kMaxDesignSide && h <= kMaxDesignSide)
                mBaseRect = QRectF(-w / 2.0, -h / 2.0, w, h);
        } else if (key == QLatin1String("node")) {
            // The bound is applied while collecting, so an overlong file is refused before any
            // node object is created.
            if (nodeValues.size() >= kMaxNodes)
                return false;
            nodeValues.append(value);
        } else if (key == QLatin1String("line")) {
            if (lineValues.size() >= kMaxLines)
                return false;
            lineValues.append(value);
        } else if (key == QLatin1String("region")) {
            if (regionValues.size() >= kMaxRegions)
                return false;
            regionValues.append(value);
        }
    }

    // File coordinates count from the top left corner of the design. For a design of 400 by 300,
    // the node "0,0" is placed at (-200,-150).
    if (!_readNodes(nodeValues, mBaseRect.topLeft()) || !_readLines(lineValues))
        return false;
    if (!_checkNodes())
        return false;

    for (const QString &value : qAsConst(regionValues)) {
        const CollageFileEntry entry = collageParseEntry(value, false);
        QList<int> numbers;
        if (!collageNodeNumbers(entry.items, mNodes.size(), numbers) || numbers.size() < 3)
            return false;
        const int n = numbers.size();
        QList<CollageTemplateNode *> corners;
        for (int i = 0; i < n; ++i) {
            CollageTemplateNode *c = mNodes.at(numbers.at(i));
            // The ring is closed, so the first node's predecessor is the last node and the last
            // node's successor is the first; adding n keeps the index from going negative.
            CollageTemplateNode *p = mNodes.at(numbers.at((i + n - 1) % n));
            CollageTemplateNode *q = mNodes.at(numbers.at((i + 1) % n));
            bool straight = false;
            for (CollageTemplateLine *line : lineListOfNode(c, MiddleLine)) {
                const int ic = line->indexOf(c);
                const int ip = line->indexOf(p);
                const int iq = line->indexOf(q);
                if (ip >= 0 && iq >= 0 && ic > std::min(ip, iq) && ic < std::max(ip, iq)) {
                    straight = true;
                    break;
                }
            }
            if (!straight)
                corners.append(c);
        }
        // Counted again after the reduction, because a ring with enough nodes can lie mostly on
        // one line and enclose no area.
        if (corners.size() < 3)
            return false;
        auto *region = new CollageTemplateRegion;
        for (CollageTemplateNode *c : qAsConst(corners))
            region->addNode(c);
        mRegions.append(region);
    }
    return _finishLoad();
}

// Adds the templates of a folder to the list, ordered by file name without regard to case. A file
// that fails to load is deleted and skipped, so one bad file does not stop the others. The caller
// takes over the objects in the list.
void CollageTemplate::loadPath(const QString &folder, QList<CollageTemplate *> &list)
{
    QFileInfoList entries = CoResource::filesBelow(folder);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.fileName().toLower() < b.fileName().toLower();
    });
    for (const QFileInfo &info : qAsConst(entries)) {
        if (!info.fileName().endsWith(QLatin1String(".cgt")))
            continue;
        auto *t = new CollageTemplate;
        if (t->load(info.absoluteFilePath()))
            list.append(t);
        else
            delete t;
    }
}

// Each folder is sorted by itself, so the templates from "free" come before those from "pro"
// whatever their names.
QList<CollageTemplate *> CollageTemplate::load()
{
    const QString root = CoResource::path(QStringLiteral(":/res/collage"));
    QList<CollageTemplate *> list;
    loadPath(root + QStringLiteral("/free"), list);
    loadPath(root + QStringLiteral("/pro"), list);
    return list;
}

// Writes the state that restoreTemplate reads. Nodes are named by their position in mNodes, so all
// of them are written in that order, and lines and regions become lists such as "0,1,2".
// Coordinates are base coordinates, not offsets from the design's corner as in a file.
QVariant CollageTemplate::saveTemplate() const
{
    QHash<const CollageTemplateNode *, int> numbers;
    for (int i = 0; i < mNodes.size(); ++i)
        numbers.insert(mNodes.at(i), i);
    auto joined = [&](const QList<CollageTemplateNode *> &nodes) {
        QStringList parts;
        for (const CollageTemplateNode *node : nodes) {
            const int number = numbers.value(node, -1);
            // A node that is not in the template's list has no number and is left out of the text.
            if (number >= 0)
                parts.append(QString::number(number));
        }
        return parts.join(QLatin1Char(','));
    };
    QStringList nodeTexts;
    for (const CollageTemplateNode *node : mNodes)
        nodeTexts.append(QStringLiteral("%1,%2:move=%3")
                             .arg(QString::number(node->x(), 'g', 6), QString::number(node->y(), 'g', 6))
                             .arg(node->movable() ? 1 : 0));
    QStringList lineTexts;
    for (const CollageTemplateLine *line : mLines)
        lineTexts.append(QStringLiteral("%1:move=%2").arg(joined(line->nodes())).arg(line->movable() ? 1 : 0));
    QStringList regionTexts;
    QVariantList regionData;
    for (const CollageTemplateRegion *region : mRegions) {
        regionTexts.append(joined(region->nodes()));
        QVariantMap data = region->imageHolder()->saveState().toMap();
        if (mImageFilter) {
            // Filter values are stored in the region's own map beside the photo state, and only
            // when a filter object is set and returns some. restoreTemplate treats a missing entry
            // as nothing to set.
            const QVariantMap filters = mImageFilter->savedParameters(region->imageHolder()->parameters());
            if (!filters.isEmpty())
                data.insert(QStringLiteral("filters"), filters);
        }
        regionData.append(data);
    }
    QVariantMap map;
    map.insert(QStringLiteral("name"), mName);
    map.insert(QStringLiteral("rect"), mBaseRect);
    map.insert(QStringLiteral("node"), nodeTexts);
    map.insert(QStringLiteral("line"), lineTexts);
    map.insert(QStringLiteral("region"), regionTexts);
    map.insert(QStringLiteral("regionData"), regionData);
    return map;
}

// Rebuilds a template from saveTemplate's map. The map is checked like a file, since it may hold
// anything. The filter object may be null; the photos are then restored without their filter
// values.
bool CollageTemplate::restoreTemplate(const QVariant &state, const CollageTemplateImageFilter *filters)
{
    reset();
    const QVariantMap map = state.toMap();
    mName = map.value(QStringLiteral("name")).toString();
    const QRectF rect = map.value(QStringLiteral("rect")).toRectF();
    // The sides may be twice the coordinate limit because a rectangle can reach from the negative
    // limit to the positive one. Values that are out of bounds or not finite leave an empty
    // rectangle, and reading goes on.
    const bool rectInBounds = collageFiniteRect(rect) && std::abs(rect.x()) <= kMaxCoordinate
                              && std::abs(rect.y()) <= kMaxCoordinate && std::abs(rect.width()) <= 2 * kMaxCoordinate
                              && std::abs(rect.height()) <= 2 * kMaxCoordinate;
    mBaseRect = rectInBounds ? rect : QRectF();

    const QStringList nodeTexts = map.value(QStringLiteral("node")).toStringList();
    const QStringList lineTexts = map.value(QStringLiteral("line")).toStringList();
    const QStringList regionTexts = map.value(QStringLiteral("region")).toStringList();
    const QVariantList regionData = map.value(QStringLiteral("regionData")).toList();
    // Checked before any entry is parsed, so excessive lists cost no objects.
    if (nodeTexts.size() > kMaxNodes || lineTexts.size() > kMaxLines || regionTexts.size() > kMaxRegions)
        return false;

    // Saved nodes are already in base coordinates; adding the corner again, as load does, would
    // shift the whole template.
    if (!_readNodes(nodeTexts, QPointF(0, 0)) || !_readLines(lineTexts))
        return false;
    for (int k = 0; k < regionTexts.size(); ++k) {
        const CollageFileEntry entry = collageParseEntry(regionTexts.at(k), false);
        QList<int> numbers;
        if (!collageNodeNumbers(entry.items, mNodes.size(), numbers) || numbers.size() < 3)
            return false;
        auto *region = new CollageTemplateRegion;
        for (int number : qAsConst(numbers))
            region->addNode(mNodes.at(number));
        // Region k belongs to data entry k. If the data list is shorter, the remaining regions
        // keep the image holder they were created with.
        if (k < regionData.size()) {
            CollageTemplateImageHolder *holder = region->imageHolder();
            // The photo state comes first, because the test below asks the holder whether it has
            // an image. Filter values are set only for a region that has one.
            holder->restoreState(regionData.at(k));
            const QVariantMap kept = regionData.at(k).toMap().value(QStringLiteral("filters")).toMap();
            if (filters && holder->hasImage() && !kept.isEmpty())
                holder->setParameters(filters->restoredParameters(kept));
        }
        mRegions.append(region);
    }
    return _finishLoad();
}
