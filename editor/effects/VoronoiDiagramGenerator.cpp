/*
 * Turns a point set into clipped Voronoi edges by sweeping a horizontal line towards larger y.
 * generateVoronoi copies and sorts the sites, then voronoi handles whichever comes first, the next
 * site or the next queued vertex. The sweep front is a linked list of half-edges with a hash over
 * x for lookup; the queue is a hash over y holding the same half-edges by the height of their
 * event. An edge is clipped and stored once both ends are known, or after the last event if it
 * stays open. The ClippedEdge records hold copied coordinates, so they outlast the working memory.
 */
#include "VoronoiDiagramGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

constexpr int kLe = 0;
constexpr int kRe = 1;

// A hash bucket of value v in [lo, lo + range) out of size buckets, clamped to the
// table; computed in double so that far-off or degenerate values cannot overflow
// the int.
int voronoiBucket(float v, float lo, float range, int size)
{
    // With lo 5, range 10 and 8 buckets, v = 7.5 gives 2.5 / 10 * 8 = 2, while v = 15 gives 8 and
    // is clamped to 7. A range of 0, as when the sites share one coordinate, puts everything in
    // bucket 0.
    double b = range > 0 ? (double(v) - double(lo)) / double(range) * size : 0.0;
    // Written as a negated test so that NaN, which fails every comparison, also ends in bucket 0
    // rather than in the int conversion.
    if (!(b >= 0))
        return 0;
    if (b >= size)
        return size - 1;
    return int(b);
}

} // namespace

VoronoiDiagramGenerator::VoronoiDiagramGenerator() = default;

VoronoiDiagramGenerator::~VoronoiDiagramGenerator()
{
    cleanup();
    cleanupEdges();
}

// Only the address of the mark matters: ELdelete stores it and ELgethash compares against it.
VoronoiDiagramGenerator::Edge *VoronoiDiagramGenerator::deleted()
{
    static Edge mark;
    return &mark;
}

// Orders by y, then x, which is the order in which the sweep meets the sites. It also brings equal
// points next to each other, as nextone compares a site only with the last one it handed out.
bool VoronoiDiagramGenerator::scomp(const Site &s1, const Site &s2)
{
    if (s1.coord.y != s2.coord.y)
        return s1.coord.y < s2.coord.y;
    return s1.coord.x < s2.coord.x;
}

bool VoronoiDiagramGenerator::generateVoronoi(const float *xs, const float *ys, int n, float minX, float maxX,
                                              float minY, float maxY, float minDistance)
{
    cleanup();
    cleanupEdges();

    mNvertices = 0;
    mNedges = 0;
    mNsites = std::max(0, n);
    // This is the number of nodes per free list block and the base of both hash sizes: 100 sites
    // give int(sqrt(104)) = 10. The added 4 keeps it at 2 or more even without sites, so that no
    // block or table is empty.
    mSqrtNsites = int(std::sqrt(float(mNsites + 4)));
    mMinDistanceBetweenSites = minDistance;

    // The sites are the one allocation whose failure is reported by false. When a later block
    // fails, myalloc throws std::bad_alloc out of this method, and the memory already registered
    // stays with the object until the next cleanup.
    mSites = static_cast<Site *>(std::malloc(sizeof(Site) * std::size_t(std::max(1, mNsites))));
    if (!mSites)
        return false;

    for (int i = 0; i < mNsites; ++i) {
        mSites[i].coord.x = xs[i];
        mSites[i].coord.y = ys[i];
        mSites[i].sitenbr = i;
        mSites[i].refcnt = 0;
        if (i == 0) {
            mXmin = mXmax = xs[i];
            mYmin = mYmax = ys[i];
        } else {
            mXmin = std::min(mXmin, xs[i]);
            mXmax = std::max(mXmax, xs[i]);
            mYmin = std::min(mYmin, ys[i]);
            mYmax = std::max(mYmax, ys[i]);
        }
    }
    std::sort(mSites, mSites + mNsites, scomp);

    mClipMinX = std::min(minX, maxX);
    mClipMaxX = std::max(minX, maxX);
    mClipMinY = std::min(minY, maxY);
    mClipMaxY = std::max(minY, maxY);

    // Needs the extents gathered above, since the hash tables of the sweep scale by their
    // differences.
    geominit();
    voronoi();
    return true;
}

// The free lists and both tables point into the blocks freed here, so they are reset along with
// them. Calling it again is harmless, as the pointers are null and the block list is empty by
// then.
void VoronoiDiagramGenerator::cleanup()
{
    std::free(mSites);
    mSites = nullptr;
    for (void *block : mBlocks)
        std::free(block);
    mBlocks.clear();
    mSfl = {nullptr, 0};
    mEfl = {nullptr, 0};
    mHfl = {nullptr, 0};
    mELhash = nullptr;
    mPQhash = nullptr;
    mELleftend = mELrightend = nullptr;
    mBottomsite = nullptr;
    mHasLastSite = false;
}

void VoronoiDiagramGenerator::cleanupEdges()
{
    while (mEdges) {
        ClippedEdge *next = mEdges->next;
        delete mEdges;
        mEdges = next;
    }
}

void VoronoiDiagramGenerator::geominit()
{
    freeinit(&mEfl, sizeof(Edge));
    freeinit(&mSfl, sizeof(Site));
    mDeltax = mXmax - mXmin;
    mDeltay = mYmax - mYmin;
    mSiteidx = 0;
    mHasLastSite = false;
}

VoronoiDiagramGenerator::Site *VoronoiDiagramGenerator::nextone()
{
    // A site equal to the previous one would make a bisector of zero length: it is
    // left out, so that it gets no cell.
    while (mSiteidx < mNsites) {
        Site *s = &mSites[mSiteidx++];
        if (mHasLastSite && std::fabs(s->coord.x - mLastSite.x) <= FLT_EPSILON
            && std::fabs(s->coord.y - mLastSite.y) <= FLT_EPSILON)
            continue;
        mLastSite = s->coord;
        mHasLastSite = true;
        return s;
    }
    return nullptr;
}

void VoronoiDiagramGenerator::freeinit(Freelist *fl, int size)
{
    fl->head = nullptr;
    fl->nodesize = size;
}

// Hands out a node with whatever bytes it last held, raw or recycled, so the callers HEcreate,
// bisect and intersect set every field themselves. An empty list is first refilled with a block
// cut into mSqrtNsites nodes.
void *VoronoiDiagramGenerator::getfree(Freelist *fl)
{
    if (!fl->head) {
        char *block = static_cast<char *>(myalloc(std::size_t(mSqrtNsites) * std::size_t(fl->nodesize)));
        for (int i = 0; i < mSqrtNsites; ++i)
            makefree(reinterpret_cast<Freenode *>(block + std::size_t(i) * std::size_t(fl->nodesize)), fl);
    }
    Freenode *t = fl->head;
    fl->head = t->nextfree;
    return t;
}

// The link is written over the first bytes of the node. For a Site these hold its coordinates, so
// nothing may read a site or vertex once it has been given back.
void VoronoiDiagramGenerator::makefree(Freenode *curr, Freelist *fl)
{
    curr->nextfree = fl->head;
    fl->head = curr;
}

void *VoronoiDiagramGenerator::myalloc(std::size_t n)
{
    void *t = std::malloc(std::max<std::size_t>(n, 1));
    if (!t)
        throw std::bad_alloc();
    mBlocks.push_back(t);
    return t;
}

// The two end markers have no edge and stay in the list for the whole sweep, so a real half-edge
// has a neighbour on both sides. They sit in the first and last bucket, which ensures that a
// search through the table finds something.
void VoronoiDiagramGenerator::ELinitialize()
{
    freeinit(&mHfl, sizeof(Halfedge));
    mELhashsize = 2 * mSqrtNsites;
    mELhash = static_cast<Halfedge **>(myalloc(sizeof(Halfedge *) * std::size_t(mELhashsize)));
    std::fill(mELhash, mELhash + mELhashsize, nullptr);
    mELleftend = HEcreate(nullptr, 0);
    mELrightend = HEcreate(nullptr, 0);
    mELleftend->ELleft = nullptr;
    mELleftend->ELright = mELrightend;
    mELrightend->ELleft = mELleftend;
    mELrightend->ELright = nullptr;
    mELhash[0] = mELleftend;
    mELhash[mELhashsize - 1] = mELrightend;
}

VoronoiDiagramGenerator::Halfedge *VoronoiDiagramGenerator::HEcreate(Edge *e, int pm)
{
    Halfedge *answer = static_cast<Halfedge *>(getfree(&mHfl));
    answer->ELleft = answer->ELright = nullptr;
    answer->ELedge = e;
    answer->ELpm = char(pm);
    answer->PQnext = nullptr;
    answer->vertex = nullptr;
    answer->ystar = 0;
    answer->ELrefcnt = 0;
    return answer;
}

// Links newHe directly to the right of lb. lb must not be the right end marker, whose ELright is
// null.
void VoronoiDiagramGenerator::ELinsert(Halfedge *lb, Halfedge *newHe)
{
    newHe->ELleft = lb;
    newHe->ELright = lb->ELright;
    lb->ELright->ELleft = newHe;
    lb->ELright = newHe;
}

// An index outside the table gives null, which lets ELleftbnd probe on both sides without checking
// bounds.
VoronoiDiagramGenerator::Halfedge *VoronoiDiagramGenerator::ELgethash(int b)
{
    if (b < 0 || b >= mELhashsize)
        return nullptr;
    Halfedge *he = mELhash[b];
    if (!he || he->ELedge != deleted())
        return he;
    // The bucket held a half-edge since taken off the list: drop it.
    mELhash[b] = nullptr;
    // The node is recycled only when the last bucket lets go of it, since several buckets may hold
    // the same half-edge.
    if (--he->ELrefcnt == 0)
        makefree(reinterpret_cast<Freenode *>(he), &mHfl);
    return nullptr;
}

// Finds the half-edge directly to the left of p on the sweep front. The hash only supplies a
// starting point near p, and the walk along the list then finds the exact place.
VoronoiDiagramGenerator::Halfedge *VoronoiDiagramGenerator::ELleftbnd(const Point *p)
{
    const int bucket = voronoiBucket(p->x, mXmin, mDeltax, mELhashsize);
    Halfedge *he = ELgethash(bucket);
    if (!he) {
        // Probes outwards from the bucket, nearest first. It ends with a half-edge at the latest
        // when it reaches an end bucket, as those keep their markers.
        for (int i = 1; i < mELhashsize; ++i) {
            if ((he = ELgethash(bucket - i)) != nullptr)
                break;
            if ((he = ELgethash(bucket + i)) != nullptr)
                break;
        }
    }
    // The end markers are tested before right_of, which reads the edge that they lack. Walking
    // right overshoots by one, hence the step back after the loop; walking left stops on the
    // wanted half-edge itself.
    if (he == mELleftend || (he != mELrightend && right_of(he, p))) {
        do {
            he = he->ELright;
        } while (he != mELrightend && right_of(he, p));
        he = he->ELleft;
    } else {
        do {
            he = he->ELleft;
        } while (he != mELleftend && !right_of(he, p));
    }
    // Remembers the result for later lookups nearby, moving the reference count from the old entry
    // to the new one. The first and last bucket are left alone so that they keep the end markers.
    if (bucket > 0 && bucket < mELhashsize - 1) {
        if (mELhash[bucket])
            mELhash[bucket]->ELrefcnt--;
        mELhash[bucket] = he;
        he->ELrefcnt++;
    }
    return he;
}

// The node itself is not recycled here, because a hash bucket may still point to it. The mark
// tells ELgethash to drop it when it comes across it.
void VoronoiDiagramGenerator::ELdelete(Halfedge *he)
{
    he->ELleft->ELright = he->ELright;
    he->ELright->ELleft = he->ELleft;
    he->ELedge = deleted();
}

// A half-edge marked kLe has reg[0] on its left and one marked kRe has reg[1] there; rightreg is
// the mirror image. The end markers border the region of the first site, so the first site event
// bisects that site and the second one.
VoronoiDiagramGenerator::Site *VoronoiDiagramGenerator::leftreg(Halfedge *he) const
{
    if (!he->ELedge)
        return mBottomsite;
    return he->ELpm == kLe ? he->ELedge->reg[kLe] : he->ELedge->reg[kRe];
}

VoronoiDiagramGenerator::Site *VoronoiDiagramGenerator::rightreg(Halfedge *he) const
{
    if (!he->ELedge)
        return mBottomsite;
    return he->ELpm == kLe ? he->ELedge->reg[kRe] : he->ELedge->reg[kLe];
}

// Tells whether p lies to the right of a half-edge on the sweep front. The two halves of an edge
// run to the left (kLe) and right (kRe) of its upper site reg[1], so a point on the far side of
// that site is decided by x alone. It relies on reg[1] being the site with the larger y.
bool VoronoiDiagramGenerator::right_of(Halfedge *el, const Point *p) const
{
    const Edge *e = el->ELedge;
    const Site *topsite = e->reg[1];
    const bool rightOfSite = p->x > topsite->coord.x;
    if (rightOfSite && el->ELpm == kLe)
        return true;
    if (!rightOfSite && el->ELpm == kRe)
        return false;

    bool above;
    // The comparison with 1 is exact because bisect assigns that constant to steep edges. A
    // diagonal whose quotient is 1 also lands here, which is fine since only a = 1 is needed.
    if (e->a == 1.0f) {
        const float dyp = p->y - topsite->coord.y;
        const float dxp = p->x - topsite->coord.x;
        // Set once a cheap test has settled the answer; the remaining cases go through the full
        // formula. Its division by dxs is sound, as an edge with a = 1 has sites that differ in x.
        bool fast = false;
        if ((!rightOfSite && e->b < 0.0f) || (rightOfSite && e->b >= 0.0f)) {
            above = dyp >= e->b * dxp;
            fast = above;
        } else {
            above = p->x + p->y * e->b > e->c;
            if (e->b < 0.0f)
                above = !above;
            if (!above)
                fast = true;
        }
        if (!fast) {
            const float dxs = topsite->coord.x - e->reg[0]->coord.x;
            above = e->b * (dxp * dxp - dyp * dyp) < dxs * dyp * (1.0f + 2.0f * dxp / dxs + e->b * e->b);
            if (e->b < 0.0f)
                above = !above;
        }
    } else {
        // Takes the point of the edge at p's x and compares p's height over it with that point's
        // distance to the upper site. For sites (0, 0) and (0, 4) the edge is y = 2; at x = 3 the
        // squared distance is 9 + 4 = 13, so p at y = 6 is above (16 > 13) and at y = 5 is not (9
        // < 13).
        const float yl = e->c - e->a * p->x;
        const float t1 = p->y - yl;
        const float t2 = p->x - topsite->coord.x;
        const float t3 = yl - topsite->coord.y;
        above = t1 * t1 > t2 * t2 + t3 * t3;
    }
    return el->ELpm == kLe ? above : !above;
}

// Builds the line a * x + b * y = c of points equally far from both sites. Callers pass the site
// with the larger y as s2, which becomes reg[1], the upper site for right_of and intersect.
VoronoiDiagramGenerator::Edge *VoronoiDiagramGenerator::bisect(Site *s1, Site *s2)
{
    Edge *newedge = static_cast<Edge *>(getfree(&mEfl));
    newedge->reg[0] = s1;
    newedge->reg[1] = s2;
    ref(s1);
    ref(s2);
    newedge->ep[0] = newedge->ep[1] = nullptr;

    const float dx = s2->coord.x - s1->coord.x;
    const float dy = s2->coord.y - s1->coord.y;
    const float adx = dx > 0 ? dx : -dx;
    const float ady = dy > 0 ? dy : -dy;
    newedge->c = s1->coord.x * dx + s1->coord.y * dy + (dx * dx + dy * dy) * 0.5f;
    // Dividing by the larger difference keeps the other coefficient within -1 .. 1. Sites (0, 0)
    // and (4, 2) give c = 20 * 0.5 = 10, then a = 1, b = 0.5 and c = 2.5; their midpoint (2, 1)
    // fulfils it.
    if (adx > ady) {
        newedge->a = 1.0f;
        newedge->b = dy / dx;
        newedge->c /= dx;
    } else {
        newedge->b = 1.0f;
        newedge->a = dx / dy;
        newedge->c /= dy;
    }
    newedge->edgenbr = mNedges++;
    return newedge;
}

// Gives the vertex where two neighbouring half-edges meet, or null when they do not. The vertex
// starts without references: PQinsert takes the first one.
VoronoiDiagramGenerator::Site *VoronoiDiagramGenerator::intersect(Halfedge *el1, Halfedge *el2)
{
    Edge *e1 = el1->ELedge;
    Edge *e2 = el2->ELedge;
    if (!e1 || !e2)
        return nullptr;
    if (e1->reg[1] == e2->reg[1])
        return nullptr;

    const float d = e1->a * e2->b - e1->b * e2->a;
    // Nearly parallel lines count as not meeting, which also avoids dividing by a d close to 0.
    if (-1.0e-10f < d && d < 1.0e-10f)
        return nullptr;
    const float xint = (e1->c * e2->b - e2->c * e1->b) / d;
    const float yint = (e2->c * e1->a - e1->c * e2->a) / d;

    Halfedge *el;
    Edge *e;
    // The half-edge whose upper site comes first in sweep order decides whether the crossing is
    // real. The lines are infinite but a half-edge covers one side of its upper site, so a
    // crossing on the other side is rejected.
    if (e1->reg[1]->coord.y < e2->reg[1]->coord.y
        || (e1->reg[1]->coord.y == e2->reg[1]->coord.y && e1->reg[1]->coord.x < e2->reg[1]->coord.x)) {
        el = el1;
        e = e1;
    } else {
        el = el2;
        e = e2;
    }
    const bool rightOfSite = xint >= e->reg[1]->coord.x;
    if ((rightOfSite && el->ELpm == kLe) || (!rightOfSite && el->ELpm == kRe))
        return nullptr;

    Site *v = static_cast<Site *>(getfree(&mSfl));
    v->refcnt = 0;
    v->sitenbr = 0;
    v->coord.x = xint;
    v->coord.y = yint;
    return v;
}

// Records one end of an edge. Once the other end is known too, the edge is output, its hold on
// both sites is dropped and its node is recycled, so the caller must not use e afterwards.
void VoronoiDiagramGenerator::endpoint(Edge *e, int lr, Site *s)
{
    e->ep[lr] = s;
    ref(s);
    if (!e->ep[kRe - lr])
        return;
    clip_line(e);
    deref(e->reg[kLe]);
    deref(e->reg[kRe]);
    makefree(reinterpret_cast<Freenode *>(e), &mEfl);
}

void VoronoiDiagramGenerator::clip_line(Edge *e)
{
    const float sx0 = e->reg[0]->coord.x, sy0 = e->reg[0]->coord.y;
    const float sx1 = e->reg[1]->coord.x, sy1 = e->reg[1]->coord.y;
    const float sdx = sx1 - sx0, sdy = sy1 - sy0;
    if (std::sqrt(sdx * sdx + sdy * sdy) < mMinDistanceBetweenSites)
        return;

    const float pxmin = mClipMinX, pxmax = mClipMaxX, pymin = mClipMinY, pymax = mClipMaxY;
    Site *s1;
    Site *s2;
    // Orders the ends so that s1 has the smaller y on a steep edge and the smaller x on a flat
    // one. ep[0] is the left end; with a = 1 and b >= 0 the line falls to the right, so the right
    // end ep[1] is the lower one. A null end is open and runs to the border.
    if (e->a == 1.0f && e->b >= 0.0f) {
        s1 = e->ep[1];
        s2 = e->ep[0];
    } else {
        s1 = e->ep[0];
        s2 = e->ep[1];
    }

    float x1, y1, x2, y2;
    if (e->a == 1.0f) {
        // An edge wholly beyond a horizontal border would become a point on it.
        if ((s1 && s1->coord.y > pymax) || (s2 && s2->coord.y < pymin))
            return;
        y1 = pymin;
        if (s1 && s1->coord.y > pymin)
            y1 = s1->coord.y;
        if (y1 > pymax)
            y1 = pymax;
        // For x + 0.5 * y = 2.5 with both ends open in a 10 x 10 rectangle from the origin, y of 0
        // and 10 give x of 2.5 and -2.5. The second is then moved to x = 0, where y = 2.5 / 0.5 =
        // 5.
        x1 = e->c - e->b * y1;
        y2 = pymax;
        if (s2 && s2->coord.y < pymax)
            y2 = s2->coord.y;
        if (y2 < pymin)
            y2 = pymin;
        x2 = e->c - e->b * y2;
        if ((x1 > pxmax && x2 > pxmax) || (x1 < pxmin && x2 < pxmin))
            return;
        // The divisions by b are not reached with b = 0: x1 and x2 are then equal, so an edge
        // beyond a side has already returned. The same holds for a in the flat case below.
        if (x1 > pxmax) {
            x1 = pxmax;
            y1 = (e->c - x1) / e->b;
        }
        if (x1 < pxmin) {
            x1 = pxmin;
            y1 = (e->c - x1) / e->b;
        }
        if (x2 > pxmax) {
            x2 = pxmax;
            y2 = (e->c - x2) / e->b;
        }
        if (x2 < pxmin) {
            x2 = pxmin;
            y2 = (e->c - x2) / e->b;
        }
    } else {
        if ((s1 && s1->coord.x > pxmax) || (s2 && s2->coord.x < pxmin))
            return;
        x1 = pxmin;
        if (s1 && s1->coord.x > pxmin)
            x1 = s1->coord.x;
        if (x1 > pxmax)
            x1 = pxmax;
        y1 = e->c - e->a * x1;
        x2 = pxmax;
        if (s2 && s2->coord.x < pxmax)
            x2 = s2->coord.x;
        if (x2 < pxmin)
            x2 = pxmin;
        y2 = e->c - e->a * x2;
        if ((y1 > pymax && y2 > pymax) || (y1 < pymin && y2 < pymin))
            return;
        if (y1 > pymax) {
            y1 = pymax;
            x1 = (e->c - y1) / e->a;
        }
        if (y1 < pymin) {
            y1 = pymin;
            x1 = (e->c - y1) / e->a;
        }
        if (y2 > pymax) {
            y2 = pymax;
            x2 = (e->c - y2) / e->a;
        }
        if (y2 < pymin) {
            y2 = pymin;
            x2 = (e->c - y2) / e->a;
        }
    }
    pushGraphEdge(x1, y1, x2, y2, e->reg[0], e->reg[1]);
}

// Copies the site coordinates instead of keeping pointers, as the sites can be recycled during the
// sweep and are freed after it.
void VoronoiDiagramGenerator::pushGraphEdge(float x1, float y1, float x2, float y2, const Site *s0, const Site *s1)
{
    ClippedEdge *edge = new ClippedEdge;
    edge->x1 = x1;
    edge->y1 = y1;
    edge->x2 = x2;
    edge->y2 = y2;
    edge->site0x = s0->coord.x;
    edge->site0y = s0->coord.y;
    edge->site1x = s1->coord.x;
    edge->site1y = s1->coord.y;
    edge->next = mEdges;
    mEdges = edge;
}

float VoronoiDiagramGenerator::dist(const Site *s, const Site *t)
{
    const float dx = s->coord.x - t->coord.x;
    const float dy = s->coord.y - t->coord.y;
    return std::sqrt(dx * dx + dy * dy);
}

void VoronoiDiagramGenerator::makevertex(Site *v)
{
    v->sitenbr = mNvertices++;
}

void VoronoiDiagramGenerator::ref(Site *v)
{
    ++v->refcnt;
}

// Sites and vertices share one free list, so an input site whose edges are all finished may come
// back as a vertex.
void VoronoiDiagramGenerator::deref(Site *v)
{
    if (--v->refcnt == 0)
        makefree(reinterpret_cast<Freenode *>(v), &mSfl);
}

void VoronoiDiagramGenerator::PQinitialize()
{
    mPQcount = 0;
    mPQmin = 0;
    mPQhashsize = 4 * mSqrtNsites;
    mPQhash = static_cast<Halfedge *>(myalloc(sizeof(Halfedge) * std::size_t(mPQhashsize)));
    for (int i = 0; i < mPQhashsize; ++i)
        mPQhash[i].PQnext = nullptr;
}

// Also lowers mPQmin when needed, so that no queued half-edge lies in a bucket below it. PQ_min
// depends on this when it searches upwards only.
int VoronoiDiagramGenerator::PQbucket(Halfedge *he)
{
    const int bucket = voronoiBucket(he->ystar, mYmin, mDeltay, mPQhashsize);
    if (bucket < mPQmin)
        mPQmin = bucket;
    return bucket;
}

// Queues he at the vertex's y plus its distance to a site it is equally far from, the height where
// the sweep line has passed the whole circle around it. A vertex at y = 4 with distance 5 is due
// at 9. Buckets follow y and each chain is sorted by y, then x, so the first entry of the lowest
// filled bucket is the next event.
void VoronoiDiagramGenerator::PQinsert(Halfedge *he, Site *v, float offset)
{
    he->vertex = v;
    ref(v);
    he->ystar = v->coord.y + offset;
    Halfedge *last = &mPQhash[PQbucket(he)];
    Halfedge *next;
    while ((next = last->PQnext) != nullptr
           && (he->ystar > next->ystar || (he->ystar == next->ystar && v->coord.x > next->vertex->coord.x)))
        last = next;
    he->PQnext = last->PQnext;
    last->PQnext = he;
    ++mPQcount;
}

// Does nothing for a half-edge without a queued vertex, so callers need not check. Otherwise ystar
// must be unchanged since PQinsert, because it leads back to the same bucket.
void VoronoiDiagramGenerator::PQdelete(Halfedge *he)
{
    if (!he->vertex)
        return;
    Halfedge *last = &mPQhash[PQbucket(he)];
    while (last->PQnext != he)
        last = last->PQnext;
    last->PQnext = he->PQnext;
    --mPQcount;
    deref(he->vertex);
    he->vertex = nullptr;
}

bool VoronoiDiagramGenerator::PQempty() const
{
    return mPQcount == 0;
}

// Must not be called on an empty queue, as the search would run past the table. It leaves mPQmin
// on the first filled bucket.
VoronoiDiagramGenerator::Point VoronoiDiagramGenerator::PQ_min()
{
    while (!mPQhash[mPQmin].PQnext)
        ++mPQmin;
    Point answer;
    answer.x = mPQhash[mPQmin].PQnext->vertex->coord.x;
    answer.y = mPQhash[mPQmin].PQnext->ystar;
    return answer;
}

// Relies on mPQmin as PQ_min left it. The half-edge keeps its vertex and the queue's reference to
// it, both of which the vertex event uses, so PQdelete must not be called on it afterwards.
VoronoiDiagramGenerator::Halfedge *VoronoiDiagramGenerator::PQextractmin()
{
    Halfedge *curr = mPQhash[mPQmin].PQnext;
    mPQhash[mPQmin].PQnext = curr->PQnext;
    --mPQcount;
    return curr;
}

// Runs the sweep to its end. With fewer than two distinct sites there is no event and no edge is
// output.
void VoronoiDiagramGenerator::voronoi()
{
    PQinitialize();
    mBottomsite = nextone();
    ELinitialize();
    Site *newsite = nextone();
    Point newintstar = {0, 0};

    for (;;) {
        if (!PQempty())
            newintstar = PQ_min();

        if (newsite
            && (PQempty() || newsite->coord.y < newintstar.y
                || (newsite->coord.y == newintstar.y && newsite->coord.x < newintstar.x))) {
            // Site event.
            Halfedge *lbnd = ELleftbnd(&newsite->coord);
            // The new site opens a gap in the front between lbnd and rbnd. Both halves of one
            // bisector go into it, kLe first, so the order becomes lbnd, left half, right half,
            // rbnd.
            Halfedge *rbnd = ELright(lbnd);
            Site *bot = rightreg(lbnd);
            Edge *e = bisect(bot, newsite);
            Halfedge *bisector = HEcreate(e, kLe);
            ELinsert(lbnd, bisector);
            if (Site *p = intersect(lbnd, bisector)) {
                // A half-edge can wait for one vertex at a time, so the old one is taken off the
                // queue before the nearer meeting is queued.
                PQdelete(lbnd);
                PQinsert(lbnd, p, dist(p, newsite));
            }
            lbnd = bisector;
            bisector = HEcreate(e, kRe);
            ELinsert(lbnd, bisector);
            if (Site *p = intersect(bisector, rbnd))
                PQinsert(bisector, p, dist(p, newsite));
            newsite = nextone();
        } else if (!PQempty()) {
            // Vertex event.
            Halfedge *lbnd = PQextractmin();
            // Neighbours, regions and vertex are read before anything is changed, since endpoint
            // may recycle the edges and ELdelete replaces ELedge.
            Halfedge *llbnd = ELleft(lbnd);
            Halfedge *rbnd = ELright(lbnd);
            Halfedge *rrbnd = ELright(rbnd);
            Site *bot = leftreg(lbnd);
            Site *top = rightreg(rbnd);
            Site *v = lbnd->vertex;
            makevertex(v);
            endpoint(lbnd->ELedge, lbnd->ELpm, v);
            endpoint(rbnd->ELedge, rbnd->ELpm, v);
            ELdelete(lbnd);
            PQdelete(rbnd);
            ELdelete(rbnd);
            int pm = kLe;
            // Keeps the site with the larger y as reg[1]. For bot at y = 7 and top at y = 3 the
            // two are swapped and the new bisector continues as the right half.
            if (bot->coord.y > top->coord.y) {
                std::swap(bot, top);
                pm = kRe;
            }
            Edge *e = bisect(bot, top);
            Halfedge *bisector = HEcreate(e, pm);
            ELinsert(llbnd, bisector);
            // The new edge starts at v, so the end opposite to its half-edge is already known; the
            // other end is set when that half-edge meets a neighbour, or stays open.
            endpoint(e, kRe - pm, v);
            // Drops the queue's reference only now, after the edges meeting at v have taken
            // theirs, so v is not recycled in between.
            deref(v);
            if (Site *p = intersect(llbnd, bisector)) {
                PQdelete(llbnd);
                PQinsert(llbnd, p, dist(p, bot));
            }
            if (Site *p = intersect(bisector, rrbnd))
                PQinsert(bisector, p, dist(p, bot));
        } else {
            break;
        }
    }

    // Both half-edges of an open edge may still be on the list: each edge is output
    // once, marked by its number.
    for (Halfedge *lbnd = ELright(mELleftend); lbnd != mELrightend; lbnd = ELright(lbnd)) {
        Edge *e = lbnd->ELedge;
        if (e->edgenbr < 0)
            continue;
        // An edge still on the list lacks at least one end, as endpoint has output those with
        // both; clip_line extends the open ends to the border.
        clip_line(e);
        e->edgenbr = -1;
    }

    cleanup();
}
