// Small collage templates written as ".cgt" text into a temporary folder and read
// back, and helpers to compare points, shared by the collage template tests.
#pragma once

#include "CollageTemplate.h"
#include "CollageTemplateLine.h"
#include "CollageTemplateNode.h"
#include "CollageTemplateRegion.h"
#include "LvTest.h"

#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace CollageFixture {

// Reads the text as a template file named name + ".cgt"; ok receives the result.
inline std::unique_ptr<CollageTemplate> loadText(const QByteArray &text, bool *ok = nullptr,
                                                 const QString &name = QStringLiteral("fixture"))
{
    QTemporaryDir dir;
    const QString path = dir.path() + QLatin1Char('/') + name + QStringLiteral(".cgt");
    LvTest::writeFile(path, text);
    auto t = std::make_unique<CollageTemplate>();
    const bool loaded = t->load(path);
    if (ok)
        *ok = loaded;
    return t;
}

// Two columns split by a movable line from the top to the bottom edge.
inline QByteArray twoColumns()
{
    return "# two columns\nsize=800,600\nnode=0,0:\nnode=400,0:\nnode=800,0:\nnode=800,600:\nnode=400,600:\n"
           "node=0,600:\nline=1,4:move=1\nregion=0,1,4,5\nregion=1,2,3,4\n";
}

// The border as lines, a movable vertical divider (nodes 4-5) and, on its right, a
// movable horizontal line from a movable T junction (6) to the right border (7).
// Base coordinates: divider x = 0 from y = -200 to 200, junction at (0, 0).
inline QByteArray tJunction()
{
    return "size=600,400\n"
           "node=0,0:\nnode=600,0:\nnode=600,400:\nnode=0,400:\n"
           "node=300,0:\nnode=300,400:\nnode=300,200:move=1\nnode=600,200:\n"
           "line=0,1,4:\nline=1,2,7:\nline=3,2,5:\nline=0,3:\n"
           "line=4,5,6:move=1\nline=6,7:move=1\n"
           "region=0,4,5,3\nregion=4,1,7,6\nregion=6,7,2,5\n";
}

inline bool samePoint(const QPointF &a, const QPointF &b, double tolerance = 1e-6)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

inline bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

inline QList<QPointF> nodePositions(const CollageTemplate &t)
{
    QList<QPointF> points;
    for (int i = 0; i < t.nodeCount(); ++i)
        points.append(t.nodeAt(i)->point());
    return points;
}

} // namespace CollageFixture
