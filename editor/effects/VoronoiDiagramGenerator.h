#pragma once

#include <vector>

// One segment of a Voronoi diagram clipped to a rectangle: the segment (x1, y1) -
// (x2, y2) and the two sites it separates. Records form a list, newest first.
struct ClippedEdge
{
    float x1, y1, x2, y2;
    float site0x, site0y;
    float site1x, site1y;
    ClippedEdge *next;
};

// The Voronoi diagram of a point set by Fortune's sweep line, its edges clipped to
// a rectangle. Nodes come from free lists refilled a block of sqrt(n + 4) nodes at
// a time and are all released together once the sweep ends, so a run allocates
// rarely. One generator serves one computation at a time on one thread; its output
// stays valid until the next generateVoronoi, cleanupEdges or the destructor.
class VoronoiDiagramGenerator
{
public:
    VoronoiDiagramGenerator();
    ~VoronoiDiagramGenerator();

    VoronoiDiagramGenerator(const VoronoiDiagramGenerator &) = delete;
    VoronoiDiagramGenerator &operator=(const VoronoiDiagramGenerator &) = delete;

    // Replaces the previous output by the diagram of the n points (xs[i], ys[i]),
    // clipped to [minX, maxX] x [minY, maxY] (either pair may come in reverse
    // order). Edges between sites closer than minDistance are dropped. A point equal
    // to one before it (within FLT_EPSILON) is skipped: it has no cell of its own.
    // False only when the sites cannot be allocated; there is then no output.
    bool generateVoronoi(const float *xs, const float *ys, int n, float minX, float maxX, float minY, float maxY,
                         float minDistance);

    // The head of the output list (newest edge first), null when there is none.
    const ClippedEdge *edges() const { return mEdges; }

    // Release the working memory and the output respectively.
    void cleanup();
    void cleanupEdges();

private:
    struct Freenode
    {
        Freenode *nextfree;
    };
    struct Freelist
    {
        Freenode *head;
        int nodesize;
    };
    struct Point
    {
        float x, y;
    };
    struct Site
    {
        Point coord;
        int sitenbr;
        int refcnt;
    };
    struct Edge
    {
        float a, b, c;
        Site *ep[2];
        Site *reg[2];
        int edgenbr;
    };
    struct Halfedge
    {
        Halfedge *ELleft, *ELright;
        Edge *ELedge;
        int ELrefcnt;
        char ELpm;
        Site *vertex;
        float ystar;
        Halfedge *PQnext;
    };

    static bool scomp(const Site &s1, const Site &s2);
    // The mark of a half-edge taken off the edge list while a hash bucket still holds it.
    static Edge *deleted();

    void voronoi();

    void ELinitialize();
    Halfedge *HEcreate(Edge *e, int pm);
    void ELinsert(Halfedge *lb, Halfedge *newHe);
    Halfedge *ELgethash(int b);
    Halfedge *ELleftbnd(const Point *p);
    void ELdelete(Halfedge *he);
    static Halfedge *ELright(Halfedge *he) { return he->ELright; }
    static Halfedge *ELleft(Halfedge *he) { return he->ELleft; }
    Site *leftreg(Halfedge *he) const;
    Site *rightreg(Halfedge *he) const;
    bool right_of(Halfedge *el, const Point *p) const;

    Edge *bisect(Site *s1, Site *s2);
    Site *intersect(Halfedge *el1, Halfedge *el2);
    void endpoint(Edge *e, int lr, Site *s);
    void clip_line(Edge *e);
    void pushGraphEdge(float x1, float y1, float x2, float y2, const Site *s0, const Site *s1);
    static float dist(const Site *s, const Site *t);
    void makevertex(Site *v);
    static void ref(Site *v);
    void deref(Site *v);

    void PQinitialize();
    void PQinsert(Halfedge *he, Site *v, float offset);
    void PQdelete(Halfedge *he);
    int PQbucket(Halfedge *he);
    bool PQempty() const;
    Point PQ_min();
    Halfedge *PQextractmin();

    void geominit();
    Site *nextone();

    void freeinit(Freelist *fl, int size);
    void *getfree(Freelist *fl);
    void makefree(Freenode *curr, Freelist *fl);
    void *myalloc(std::size_t n);

    Site *mSites = nullptr;
    int mNsites = 0;
    int mSiteidx = 0;
    // The coordinates of the last site handed out (sites may be recycled as vertices).
    Point mLastSite = {0, 0};
    bool mHasLastSite = false;
    int mSqrtNsites = 0;
    int mNvertices = 0;
    int mNedges = 0;
    float mXmin = 0, mXmax = 0, mYmin = 0, mYmax = 0, mDeltax = 0, mDeltay = 0;
    float mClipMinX = 0, mClipMaxX = 0, mClipMinY = 0, mClipMaxY = 0;
    float mMinDistanceBetweenSites = 0;

    Freelist mSfl = {nullptr, 0};
    Freelist mEfl = {nullptr, 0};
    Freelist mHfl = {nullptr, 0};

    int mELhashsize = 0;
    Halfedge **mELhash = nullptr;
    Halfedge *mELleftend = nullptr;
    Halfedge *mELrightend = nullptr;

    int mPQhashsize = 0;
    Halfedge *mPQhash = nullptr;
    int mPQcount = 0;
    int mPQmin = 0;

    Site *mBottomsite = nullptr;

    std::vector<void *> mBlocks;
    ClippedEdge *mEdges = nullptr;
};
