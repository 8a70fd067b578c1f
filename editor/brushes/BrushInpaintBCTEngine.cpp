/*
 * Works on a cut-out of the image around the hole, held in column-major arrays, and writes to dst
 * only once the whole fill has succeeded. march turns the hole flags into distances and a fill
 * order; run takes that order level by level, a level being pixels of one distance, and estimates
 * each pixel from those known at the start or filled in earlier levels. A finished level is added
 * to the smoothed sums first, then u is renewed from the sums, then J from u, and only then is the
 * next level's guidance computed. fillDistances runs the same march over a whole mask and returns
 * just the distances.
 */
#include "BrushInpaintBCTEngine.h"

#include "BrushInpaintHeap.h"
#include "ImageUtil.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

namespace {

// The same radius twice: kRadius bounds the window loops, kRadiusF is compared with real
// distances. The two must be changed together.
constexpr int kRadius = 5;
constexpr double kRadiusF = 5.0;
constexpr double kSharpness = 25.0;
// kH1 and kH2 are written out from kSigma and kRho, not computed: 2 x 1.414 = 2.83 rounds to 3,
// and 2 x 5 is 10. A new width needs a new half-window, and kMargin has to cover the sum of both.
constexpr double kSigma = 1.414213562373095;
constexpr double kRho = 5.0;
// 100 / 3, so summing over three channels gives a hundred times their average. Together with
// kCoherence it sets how strong a colour change must be before guidance favours a direction.
constexpr double kChannelWeight = 33.333333333333336;
constexpr double kCoherence = 1.0;
// The largest double below 2^64 (bit pattern 0x43EFFFFFFFFFFFFF).
constexpr double kWeightScale = 18446744073709549568.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kH1 = 3;  // max(1, round(2 sigma))
constexpr int kH2 = 10; // max(1, round(2 rho))
// The working area reaches this far beyond the hole: the average reads 5 pixels
// out, the tensor 10 and its differences 11, the smoothed values there sum 3
// further; everything the fill reads lies inside, and the area's edges are the
// image's wherever they come closer.
constexpr int kMargin = 16;

// march moves a hole pixel from Far through Considered to Accepted. run later turns Accepted into
// Known, level by level, and that is what lets a filled pixel serve as a source for others.
enum State { Far = 0, Known = 1, Considered = 2, Accepted = 3 };

// Plain data: the march sets every field of every node before reading it.
struct Node
{
    double T;
    int state;
    // Index in the heap, kept current by nodeMoved; -1 until the node is first pushed, which is
    // how march chooses between push and update.
    int heapPos;
    int row;
    int col;
};

// Puts the larger distance behind, since march relies on pop handing out the smallest T first.
bool nodeGreater(Node *const &a, Node *const &b)
{
    return a->T > b->T;
}

// Without this record march could not tell the heap which entry to reorder after changing a node's
// T.
void nodeMoved(Node *&node, int at)
{
    node->heapPos = at;
}

// The fast-marching order over a rows x cols area (column-major hole flags): the
// nodes get their states and distances, and order (3 doubles per hole pixel,
// starting as the row-major list with T = -1) is overwritten in fill order.
// False when no hole pixel touches a known one (nothing can be filled).
bool march(const uchar *hole, int rows, int cols, Node *nodes, double *order)
{
    auto at = [rows](int r, int c) { return r + rows * c; };
    bool started = false;
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            Node &n = nodes[at(r, c)];
            n.row = r;
            n.col = c;
            n.heapPos = -1;
            if (!hole[at(r, c)]) {
                n.state = Known;
                n.T = -1.0;
                continue;
            }
            // Only the four direct neighbours count, so a hole pixel touching a known one at a
            // corner alone is not rim. The border of the area does not count as known either.
            const bool rim = (r > 0 && !hole[at(r - 1, c)]) || (r + 1 < rows && !hole[at(r + 1, c)]) ||
                             (c > 0 && !hole[at(r, c - 1)]) || (c + 1 < cols && !hole[at(r, c + 1)]);
            n.state = rim ? Considered : Far;
            n.T = rim ? 0.0 : kInfinity;
            started = started || rim;
        }
    }
    // Every node already has its state and T here, while order is still untouched. fillDistances
    // depends on this, as it reads the nodes whatever march returns.
    if (!started)
        return false;
    Heap<Node *> heap(nodeGreater, nodeMoved);
    heap.reserve(rows * cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            Node &n = nodes[at(r, c)];
            if (n.state != Considered)
                continue;
            heap.push(&n);
            // Rim pixels are settled at once. If they stayed Considered, popping one would
            // recompute its rim neighbour's 0 as a positive distance.
            if (n.T == 0.0)
                n.state = Accepted;
        }
    }
    // Infinity takes a side out of the update. Tentative distances of Considered neighbours do
    // count, not just accepted ones.
    auto neighbourT = [&](int r, int c) {
        if (r < 0 || c < 0 || r >= rows || c >= cols || !hole[at(r, c)])
            return kInfinity;
        return nodes[at(r, c)].T;
    };
    static const int dr[4] = {-1, 1, 0, 0}, dc[4] = {0, 0, -1, 1};
    int written = 0;
    while (!heap.empty()) {
        Node *n = heap.pop();
        order[3 * written] = n->row;
        order[3 * written + 1] = n->col;
        order[3 * written + 2] = n->T;
        ++written;
        n->state = Accepted;
        for (int k = 0; k < 4; ++k) {
            const int r = n->row + dr[k], c = n->col + dc[k];
            if (r < 0 || c < 0 || r >= rows || c >= cols)
                continue;
            Node &m = nodes[at(r, c)];
            if (m.state == Far)
                m.state = Considered;
            if (m.state != Considered)
                continue;
            const double a = std::min(neighbourT(r - 1, c), neighbourT(r + 1, c));
            const double b = std::min(neighbourT(r, c - 1), neighbourT(r, c + 1));
            // Handled apart because infinity minus infinity is not a number and would spoil the
            // comparison below.
            if (a == kInfinity && b == kInfinity) {
                m.T = kInfinity;
            } else {
                // Solves for a distance that grows by one per pixel, from the nearer neighbour on
                // each axis. With a = b = 0 it is sqrt(2) / 2 = 0.707; with a = 0 and b infinite
                // only one axis helps and it is 0 + 1 = 1.
                const double low = std::min(a, b), k2 = std::fabs(a - b);
                m.T = k2 >= 1.0 ? low + 1.0 : (std::sqrt(2.0 - k2 * k2) + a + b) / 2.0;
            }
            if (m.heapPos < 0)
                heap.push(&m);
            else
                heap.update(m.heapPos);
        }
    }
    return true;
}

// Zeroed array that reports failure through operator bool instead of throwing, so it must be
// tested before use. A count of 0 still asks for one element, so an empty buffer does not look
// like a failed one.
template <typename T>
struct Buffer
{
    std::unique_ptr<T[], ImageUtil::BufferFree> owned;
    T *data = nullptr;
    // count zeroed elements; null (false) when the memory cannot be had.
    explicit Buffer(size_t count)
        : owned(static_cast<T *>(ImageUtil::newZeroedBuffer(count ? count : 1, sizeof(T))))
        , data(owned.get())
    {
        static_assert(std::is_trivial<T>::value, "zeroed memory holds only plain data");
    }
    explicit operator bool() const { return data != nullptr; }
    T &operator[](size_t i) { return data[i]; }
};

} // namespace

BrushInpaintBCTEngine::BrushInpaintBCTEngine() = default;

BrushInpaintBCTEngine::~BrushInpaintBCTEngine() = default;

std::vector<double> BrushInpaintBCTEngine::fillDistances(const QImage &mask)
{
    const int rows = mask.height(), cols = mask.width();
    std::vector<double> result(size_t(rows) * size_t(cols), -1.0);
    if (mask.isNull() || mask.depth() != 8)
        return result;
    std::vector<uchar> hole(result.size());
    int holes = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            holes += (hole[size_t(r) + size_t(rows) * size_t(c)] = mask.constScanLine(r)[c] ? 1 : 0);
    std::vector<Node> nodes(result.size());
    std::vector<double> order(size_t(holes) * 3, -1.0);
    // The result is not needed: with no known pixel the hole keeps +infinity, with no hole
    // everything is -1, and both are proper answers.
    march(hole.data(), rows, cols, nodes.data(), order.data());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            result[size_t(r) * size_t(cols) + size_t(c)] = nodes[size_t(r) + size_t(rows) * size_t(c)].T;
    return result;
}

void BrushInpaintBCTEngine::run(const QImage &src, QImage &dst, const QImage *mask, const QRect &, int)
{
    if (src.isNull() || src.depth() != 32 || dst.size() != src.size() || dst.depth() != 32 || !mask ||
        mask->size() != src.size() || mask->depth() != 8)
        return;

    // The hole's bounding box, and the working area around it.
    const int width = src.width(), height = src.height();
    int top = height, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const uchar *m = mask->constScanLine(y);
        // Most rows hold no hole: test them eight bytes at a time.
        int x = 0;
        // For a width of 20 this tests bytes 0 to 7 and 8 to 15, leaving 16 to 19 to the loop
        // below. A break leaves x + 8 <= width, which is how the next test tells a hit from a
        // row's end.
        for (; x + 8 <= width; x += 8) {
            quint64 word;
            std::memcpy(&word, m + x, 8);
            if (word)
                break;
        }
        if (x + 8 > width) {
            while (x < width && !m[x])
                ++x;
            if (x == width)
                continue;
        }
        // From here on the row is known to hold a hole pixel, so neither scan needs a bound.
        int last = width - 1;
        while (!m[last])
            --last;
        while (!m[x])
            ++x;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, last);
    }
    if (bottom < 0)
        return;
    // A hole in rows 10 to 20 of a 30-row image gives -6 and 36, cut to 0 and 29.
    const int y0 = std::max(0, top - kMargin), y1 = std::min(height - 1, bottom + kMargin);
    const int x0 = std::max(0, left - kMargin), x1 = std::min(width - 1, right + kMargin);
    const int rows = y1 - y0 + 1, cols = x1 - x0 + 1;
    const size_t n = size_t(rows) * size_t(cols);
    auto at = [rows](int r, int c) { return size_t(r) + size_t(rows) * size_t(c); };

    Buffer<double> image(3 * n), smoothed(3 * n), u(3 * n), J(9 * n), distanceT(n), domain(n), smoothedDomain(n);
    Buffer<uchar> hole(n);
    Buffer<Node> nodes(n);
    Buffer<int> renewedU(n), renewedJ(n); // the last level that renewed each pixel
    if (!image || !smoothed || !u || !J || !distanceT || !domain || !smoothedDomain || !hole || !nodes || !renewedU ||
        !renewedJ)
        return;

    // Loading: hole pixels hold 0 everywhere, in the row-major order list.
    size_t holes = 0;
    for (int r = 0; r < rows; ++r) {
        const uchar *m = mask->constScanLine(y0 + r) + x0;
        const uchar *p = src.constScanLine(y0 + r) + size_t(x0) * 4;
        for (int c = 0; c < cols; ++c) {
            const size_t i = at(r, c);
            hole[i] = m[c] ? 1 : 0;
            holes += hole[i];
            // The domain is 1 where a colour is known, so smoothing it yields the total weight of
            // the known pixels behind each smoothed colour.
            domain[i] = smoothedDomain[i] = hole[i] ? 0.0 : 1.0;
            for (int ch = 0; ch < 3; ++ch)
                image[ch * n + i] = smoothed[ch * n + i] = hole[i] ? 0.0 : double(p[4 * c + ch]);
        }
    }
    Buffer<double> order(3 * holes);
    if (!order)
        return;
    {
        size_t k = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (hole[at(r, c)]) {
                    order[3 * k] = r;
                    order[3 * k + 1] = c;
                    order[3 * k + 2] = -1.0;
                    ++k;
                }
    }

    // Neither kernel is normalised, as their users divide by the weights they summed. The centre
    // weighs 1; a step away in k1 weighs exp(-1/4) = 0.779, and the end of k2 exp(-100/50) =
    // 0.135.
    double k1[2 * kH1 + 1], k2[2 * kH2 + 1];
    for (int k = 0; k <= 2 * kH1; ++k)
        k1[k] = std::exp(-double((k - kH1) * (k - kH1)) / (2.0 * kSigma * kSigma));
    for (int k = 0; k <= 2 * kH2; ++k)
        k2[k] = std::exp(-double((k - kH2) * (k - kH2)) / (2.0 * kRho * kRho));

    // Pre-smoothing with zero padding: separable, first along the columns' axis.
    {
        Buffer<double> pass(n);
        if (!pass)
            return;
        // Two one-dimensional passes equal one pass with the product weights k1[a] * k1[b]. The
        // release of a level adds exactly those products, so both must keep the same kernel and
        // the same cut at the edges.
        auto smooth = [&](double *in, double *out) {
            for (int c = 0; c < cols; ++c)
                for (int r = 0; r < rows; ++r) {
                    double s = 0.0;
                    for (int b = 0; b <= 2 * kH1; ++b) {
                        const int cc = c - kH1 + b;
                        if (cc >= 0 && cc < cols)
                            s += k1[b] * in[at(r, cc)];
                    }
                    pass[at(r, c)] = s;
                }
            for (int c = 0; c < cols; ++c)
                for (int r = 0; r < rows; ++r) {
                    double s = 0.0;
                    for (int a = 0; a <= 2 * kH1; ++a) {
                        const int rr = r - kH1 + a;
                        if (rr >= 0 && rr < rows)
                            s += k1[a] * pass[at(rr, c)];
                    }
                    out[at(r, c)] = s;
                }
        };
        for (int ch = 0; ch < 3; ++ch)
            smooth(image.data + ch * n, smoothed.data + ch * n);
        smooth(domain.data, smoothedDomain.data);
    }
    // u, the normalised smoothing over known pixels, and the products of its row
    // and column differences jr, jc (jr², jc², jr·jc per channel, a pixel's nine
    // side by side), kept beside the sums and renewed where a released level
    // changes them.
    auto renewU = [&](int r, int c) {
        const size_t i = at(r, c);
        // Dividing by the known weight keeps the zeros of the hole from darkening the average:
        // beside a hole in a flat area of 100, u is still 100. Where nothing is known near, u is a
        // mere 0, which renewJ recognises by the zero domain.
        for (int ch = 0; ch < 3; ++ch)
            u[ch * n + i] = smoothedDomain[i] != 0.0 ? smoothed[ch * n + i] / smoothedDomain[i] : 0.0;
    };
    // Here up means row r + 1 and down row r - 1. With 100 here, 110 in the next row and no usable
    // previous row, jr = (110 - 100) * 0.5 = 5.
    auto renewJ = [&](int r, int c) {
        const size_t i = at(r, c);
        // A neighbour outside the image or with nothing known near it stands in
        // for itself, so a one-sided difference is still halved.
        const bool up = r + 1 < rows && smoothedDomain[at(r + 1, c)] != 0.0;
        const bool down = r > 0 && smoothedDomain[at(r - 1, c)] != 0.0;
        const bool right = c + 1 < cols && smoothedDomain[at(r, c + 1)] != 0.0;
        const bool left = c > 0 && smoothedDomain[at(r, c - 1)] != 0.0;
        for (int ch = 0; ch < 3; ++ch) {
            const double *uc = u.data + ch * n;
            const double here = uc[i];
            const double a = up ? uc[at(r + 1, c)] : here, b = down ? uc[at(r - 1, c)] : here;
            const double cr = right ? uc[at(r, c + 1)] : here, cl = left ? uc[at(r, c - 1)] : here;
            const double jr = (a - b) * 0.5, jc = (cr - cl) * 0.5;
            J[9 * i + 3 * size_t(ch)] = jr * jr;
            J[9 * i + 3 * size_t(ch) + 1] = jc * jc;
            J[9 * i + 3 * size_t(ch) + 2] = jr * jc;
        }
    };
    // All of u has to be ready before the first renewJ, which reads the neighbours' u.
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            renewU(r, c);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            renewJ(r, c);

    // The buffers report lack of memory by being null, but the heap inside march may throw. Either
    // way run leaves before dst is touched.
    try {
        if (!march(hole.data, rows, cols, nodes.data, order.data))
            return; // the hole covers the whole image: nothing to fill from
    } catch (const std::bad_alloc &) {
        return;
    }
    for (size_t i = 0; i < n; ++i)
        distanceT[i] = nodes[i].T;

    // The structure tensor's guidance at a point.
    auto guidance = [&](int row, int col, double T, double g[3]) {
        double srr[3] = {0.0, 0.0, 0.0}, scc[3] = {0.0, 0.0, 0.0}, src_[3] = {0.0, 0.0, 0.0}, sw = 0.0;
        const int rTop = std::min(rows - 1, row + kH2), rBottom = std::max(0, row - kH2);
        for (int c = std::min(cols - 1, col + kH2); c >= std::max(0, col - kH2); --c) {
            const double kc = k2[c - col + kH2];
            for (int r = rTop; r >= rBottom; --r) {
                const size_t y = at(r, c);
                // Known pixels pass with their -1, as do earlier levels; pixels of the same level
                // do not, so the order within a level has no influence on the guidance.
                if (!(distanceT[y] < T))
                    continue;
                const double w = k2[r - row + kH2] * kc;
                sw += w;
                const double *p = J.data + 9 * y;
                for (int ch = 0; ch < 3; ++ch) {
                    srr[ch] += w * p[3 * ch];
                    scc[ch] += w * p[3 * ch + 1];
                    src_[ch] += w * p[3 * ch + 2];
                }
            }
        }
        double jrr = 0.0, jcc = 0.0, jrc = 0.0;
        if (sw > 0.0) {
            for (int ch = 0; ch < 3; ++ch) {
                jrr += kChannelWeight * (srr[ch] / sw);
                jcc += kChannelWeight * (scc[ch] / sw);
                jrc += kChannelWeight * (src_[ch] / sw);
            }
        }
        // e is the difference of the tensor's two eigenvalues and d its square. g becomes the
        // projection onto the direction of strongest change, scaled by exp(-kCoherence / d). For
        // jrr = 4 and the rest 0: d = 16, e = 4, f = 0.939 / 4, so g = (0.939, 0, 0).
        const double delta = jrr - jcc;
        const double d = 4.0 * jrc * jrc + delta * delta;
        const double e = std::sqrt(d);
        // Without a preferred direction d is 0; f = 0 then avoids the division and leaves g at
        // zero, so the average depends on distance alone.
        const double f = d != 0.0 ? std::exp(-kCoherence / d) / e : 0.0;
        g[0] = 0.5 * f * (delta + e);
        g[1] = f * jrc;
        g[2] = 0.5 * f * (e - delta);
    };

    const double sharp = -0.5 * (kSharpness / kRadiusF) * (kSharpness / kRadiusF);
    bool failed = false;
    // The zeroed renewal marks mean "never", so level is raised before its first use and starts at
    // 1.
    int level = 0;
    size_t levelStart = 0;
    double levelT = holes > 0 ? order[2] : 0.0;
    for (size_t k = 0; k < holes; ++k) {
        const int row = int(order[3 * k]), col = int(order[3 * k + 1]);
        const double T = order[3 * k + 2];
        // A larger distance closes the level. The last level is never released, since no later
        // pixel would read it.
        if (T > levelT) {
            // Release the finished level into the smoothed sums.
            for (size_t q = levelStart; q < k; ++q) {
                const int pr = int(order[3 * q]), pc = int(order[3 * q + 1]);
                const size_t pi = at(pr, pc);
                nodes[pi].state = Known;
                domain[pi] = 1.0;
                // The pixel counted as 0 in the sums so far, so adding its share gives what
                // smoothing afresh would give, at the cost of a 7 x 7 window.
                for (int c = std::max(0, pc - kH1); c <= std::min(cols - 1, pc + kH1); ++c)
                    for (int r = std::max(0, pr - kH1); r <= std::min(rows - 1, pr + kH1); ++r) {
                        const double w = k1[r - pr + kH1] * k1[c - pc + kH1];
                        const size_t y = at(r, c);
                        for (int ch = 0; ch < 3; ++ch)
                            smoothed[ch * n + y] += w * image[ch * n + pi];
                        smoothedDomain[y] += w;
                    }
            }
            // u and J where the level changed them, each pixel once.
            ++level;
            // Runs after the whole level is in the sums; windows overlap, and the mark saves
            // dividing again for the same pixel.
            for (size_t q = levelStart; q < k; ++q) {
                const int pr = int(order[3 * q]), pc = int(order[3 * q + 1]);
                for (int c = std::max(0, pc - kH1); c <= std::min(cols - 1, pc + kH1); ++c)
                    for (int r = std::max(0, pr - kH1); r <= std::min(rows - 1, pr + kH1); ++r)
                        if (renewedU[at(r, c)] != level) {
                            renewedU[at(r, c)] = level;
                            renewU(r, c);
                        }
            }
            // One pixel wider than the window for u, because a changed u also alters the
            // differences of its direct neighbours.
            for (size_t q = levelStart; q < k; ++q) {
                const int pr = int(order[3 * q]), pc = int(order[3 * q + 1]);
                for (int c = std::max(0, pc - kH1 - 1); c <= std::min(cols - 1, pc + kH1 + 1); ++c)
                    for (int r = std::max(0, pr - kH1 - 1); r <= std::min(rows - 1, pr + kH1 + 1); ++r)
                        if (renewedJ[at(r, c)] != level) {
                            renewedJ[at(r, c)] = level;
                            renewJ(r, c);
                        }
            }
            levelStart = k;
            levelT = T;
        }
        double g[3];
        guidance(row, col, T, g);
        double sum = 0.0, acc[3] = {0.0, 0.0, 0.0};
        for (int c = std::max(0, col - kRadius); c <= std::min(cols - 1, col + kRadius); ++c)
            for (int r = std::max(0, row - kRadius); r <= std::min(rows - 1, row + kRadius); ++r) {
                const size_t y = at(r, c);
                // The target itself is still Accepted and drops out here, so dist below is never
                // 0.
                if (nodes[y].state != Known || distanceT[y] == T)
                    continue;
                const double dr = r - row, dc = c - col;
                const double dist = std::sqrt(dr * dr + dc * dc);
                // Cuts the square window to a disc: an offset of (3, 4) is exactly 5 away and
                // stays, (4, 4) is 5.66 away and goes.
                if (dist > kRadiusF)
                    continue;
                // The squared offset across the local structure. With g = (0.939, 0, 0) a pixel
                // one column away has q = 0 and full weight, one a row away q = 0.939 and
                // exp(-12.5 * 0.939), about 0.000008 of it.
                const double q = g[0] * dr * dr + 2.0 * g[1] * dr * dc + g[2] * dc * dc;
                // The added 1 vanishes in rounding beside large weights, but keeps pixels far
                // across an edge from counting for nothing: every weight is at least 1, so sum is
                // 0 only if no pixel qualified.
                const double w = (std::exp(sharp * q) / dist) * kWeightScale + 1.0;
                sum += w;
                for (int ch = 0; ch < 3; ++ch)
                    acc[ch] += w * image[ch * n + y];
            }
        const size_t pi = at(row, col);
        if (sum == 0.0) {
            failed = true;
            continue;
        }
        for (int ch = 0; ch < 3; ++ch)
            image[ch * n + pi] = acc[ch] / sum;
    }
    if (failed)
        return;

    // Bytes 0 to 2 of every pixel: the source's where known, the fill's in the hole.
    const quint32 low = qFromLittleEndian<quint32>(0x00ffffffu), high = ~low;
    // Covers the whole image, including hole pixels, so it must run before the loop that writes
    // the fill. The masks select by position in memory on either byte order, and dst keeps its own
    // byte 3.
    for (int y = 0; y < height; ++y) {
        const quint32 *s = reinterpret_cast<const quint32 *>(src.constScanLine(y));
        quint32 *d = reinterpret_cast<quint32 *>(dst.scanLine(y));
        for (int x = 0; x < width; ++x)
            d[x] = (d[x] & high) | (s[x] & low);
    }
    for (int r = 0; r < rows; ++r) {
        uchar *d = dst.scanLine(y0 + r) + size_t(x0) * 4;
        for (int c = 0; c < cols; ++c) {
            const size_t i = at(r, c);
            if (!hole[i])
                continue;
            // The conversion to int drops the fraction, so 127.9 is stored as 127.
            for (int ch = 0; ch < 3; ++ch)
                d[4 * c + ch] = uchar(std::clamp(int(image[ch * n + i]), 0, 255));
        }
    }
}
