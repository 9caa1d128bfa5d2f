#include "LinkSweep.h"

#include "Vector3.h"
#include "VectorLanes.h"

namespace linksweep {
namespace {

using vectorlanes::load;
using vectorlanes::Octet;
using vectorlanes::Pair;
using vectorlanes::Quad;
using vectorlanes::shuffle;
using vectorlanes::store;

// One link, the plain scalar code: the XPBD update exactly as written
// in the header, with Vector3's own arithmetic.
inline void sweepLink(const Work& w, std::size_t k)
{
    double* pa = w.positions + w.endA[k];
    double* pb = w.positions + w.endB[k];
    const double wSum = w.weightSum[k];
    const Vector3 d(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]);
    const double L = d.length();
    // Coincident ends give no direction; two anchored ends (or a rigid
    // link between them) nothing to move.
    if (L == 0.0 || wSum == 0.0) {
        return;
    }
    const double C = L - w.restLength[k];
    const double dLambda = (-C - w.alphaTilde[k] * w.lambda[k]) / wSum;
    const Vector3 n = d / L;
    const Vector3 ca = n * (w.inverseMassA[k] * dLambda);
    const Vector3 cb = n * (w.inverseMassB[k] * dLambda);
    pa[0] += ca.x;
    pa[1] += ca.y;
    pa[2] += ca.z;
    pb[0] -= cb.x;
    pb[1] -= cb.y;
    pb[2] -= cb.z;
    w.lambda[k] += dLambda;
}

// The corrections of links k .. k+W-1, one link per lane, from their ends'
// differences: each lane performs exactly sweepLink's operations. ca is
// added to a, cb subtracted from b. Returns true when cb is ca: no link of
// the group is skipped and the ends of each weigh the same and not 0 (wb
// dlambda is then wa dlambda, bit for bit); the flag's links nearly all
// take this path, which saves the masks, three multiplications and a
// transposition. Otherwise a link that sweepLink skips gets -0 for a and +0
// for b and its multiplier: x + (-0) and x - (+0) give back x for every x,
// signed zeros included.
template <int W, typename V>
LANES_INLINE bool corrections(const Work& w, std::size_t k, const V& dx, const V& dy, const V& dz, V (&ca)[3],
                              V (&cb)[3])
{
    V restLength, alphaTilde, weightSum, lambda, inverseMassA;
    load(restLength, w.restLength + k);
    load(alphaTilde, w.alphaTilde + k);
    load(weightSum, w.weightSum + k);
    load(lambda, w.lambda + k);
    load(inverseMassA, w.inverseMassA + k);
    V L = dx * dx + dy * dy + dz * dz;
    for (int l = 0; l < W; ++l) {
        L[l] = __builtin_sqrt(L[l]);
    }
    const V C = L - restLength;
    const V dLambda = (-C - alphaTilde * lambda) / weightSum;
    const V r = 1.0 / L;
    const V nx = dx * r;
    const V ny = dy * r;
    const V nz = dz * r;
    const V sa = inverseMassA * dLambda;
    if (vectorlanes::allSet<W>(w.equalWeights + k)) {
        // No weight sum is 0: whether any link's ends coincide, through a
        // select and a sum (at width 8 a mask reduced lane by lane would
        // cost a scalar comparison per lane).
        if (vectorlanes::sum<W>(L == 0.0 ? 1.0 : 0.0) == 0.0) {
            ca[0] = nx * sa;
            ca[1] = ny * sa;
            ca[2] = nz * sa;
            store(w.lambda + k, lambda + dLambda);
            return true;
        }
    }
    V inverseMassB;
    load(inverseMassB, w.inverseMassB + k);
    const V sb = inverseMassB * dLambda;
    // Two selects in turn rather than one on both comparisons: at width 8
    // a combined mask costs a scalar comparison per lane.
    const auto coincident = L == 0.0;
    const auto weightless = weightSum == 0.0;
    const V cx = weightless ? -0.0 : nx * sa;
    const V cy = weightless ? -0.0 : ny * sa;
    const V cz = weightless ? -0.0 : nz * sa;
    ca[0] = coincident ? -0.0 : cx;
    ca[1] = coincident ? -0.0 : cy;
    ca[2] = coincident ? -0.0 : cz;
    const V bx = weightless ? 0.0 : nx * sb;
    const V by = weightless ? 0.0 : ny * sb;
    const V bz = weightless ? 0.0 : nz * sb;
    cb[0] = coincident ? 0.0 : bx;
    cb[1] = coincident ? 0.0 : by;
    cb[2] = coincident ? 0.0 : bz;
    const V change = weightless ? -0.0 : dLambda;
    store(w.lambda + k, lambda + (coincident ? -0.0 : change));
    return false;
}

// Moves the ends of links k .. k+3 by their corrections (a point is read
// again: no link of the colour has moved it since). With same, cb is ca.
template <bool same>
LANES_INLINE void scatterQuad(const Work& w, std::size_t k, const Quad (&ca)[3], const Quad (&cb)[3])
{
    Quad ua[4], ub[4];
    vectorlanes::untranspose(ca[0], ca[1], ca[2], ua);
    if constexpr (!same) {
        vectorlanes::untranspose(cb[0], cb[1], cb[2], ub);
    }
    for (int l = 0; l < 4; ++l) {
        double* pa = w.positions + w.endA[k + l];
        double* pb = w.positions + w.endB[k + l];
        Quad p;
        load(p, pa);
        store(pa, p + ua[l]);
        load(p, pb);
        store(pb, p - (same ? ua[l] : ub[l]));
    }
}

// Link k + l of a pair: its ends moved by lane l of the corrections.
template <int l, bool same>
LANES_INLINE void scatterPairLink(const Work& w, std::size_t k, const Pair (&ca)[3], const Pair (&cb)[3])
{
    // The link's x and y, and its z twice (the fourth slot is never read).
    const Pair(&b)[3] = same ? ca : cb;
    Pair xyA, zzA, xyB, zzB;
    shuffle<l, l + 2>(xyA, ca[0], ca[1]);
    shuffle<l, l>(zzA, ca[2], ca[2]);
    shuffle<l, l + 2>(xyB, b[0], b[1]);
    shuffle<l, l>(zzB, b[2], b[2]);
    double* pa = w.positions + w.endA[k + l];
    double* pb = w.positions + w.endB[k + l];
    Pair xy, zw;
    load(xy, pa);
    load(zw, pa + 2);
    store(pa, xy + xyA);
    store(pa + 2, zw + zzA);
    load(xy, pb);
    load(zw, pb + 2);
    store(pb, xy - xyB);
    store(pb + 2, zw - zzB);
}

template <bool same>
LANES_INLINE void scatterPair(const Work& w, std::size_t k, const Pair (&ca)[3], const Pair (&cb)[3])
{
    scatterPairLink<0, same>(w, k, ca, cb);
    scatterPairLink<1, same>(w, k, ca, cb);
}

template <bool same>
LANES_INLINE void scatterOctet(const Work& w, std::size_t k, const Octet (&ca)[3], const Octet (&cb)[3])
{
    Quad low[2][3], high[2][3];
    for (int j = 0; j < 3; ++j) {
        vectorlanes::half<0>(low[0][j], ca[j]);
        vectorlanes::half<1>(high[0][j], ca[j]);
        if constexpr (!same) {
            vectorlanes::half<0>(low[1][j], cb[j]);
            vectorlanes::half<1>(high[1][j], cb[j]);
        }
    }
    scatterQuad<same>(w, k, low[0], same ? low[0] : low[1]);
    scatterQuad<same>(w, k + 4, high[0], same ? high[0] : high[1]);
}

// Links k .. k+W-1 of one colour, at once: they share no particle, so
// every load may come before every store.
template <int W>
LANES_INLINE void sweepGroup(const Work& w, std::size_t k)
{
    typedef typename vectorlanes::Vec<W>::type V;
    V dx, dy, dz;
    vectorlanes::gatherDifferences<W>(w.positions, w.endA, w.endB, k, dx, dy, dz);
    V ca[3], cb[3];
    const bool same = corrections<W>(w, k, dx, dy, dz, ca, cb);
    if constexpr (W == 2) {
        same ? scatterPair<true>(w, k, ca, cb) : scatterPair<false>(w, k, ca, cb);
    } else if constexpr (W == 4) {
        same ? scatterQuad<true>(w, k, ca, cb) : scatterQuad<false>(w, k, ca, cb);
    } else {
        same ? scatterOctet<true>(w, k, ca, cb) : scatterOctet<false>(w, k, ca, cb);
    }
}

template <int W>
LANES_INLINE void sweepAll(const Work& work)
{
    // A local copy: the stores go through memcpy, which the compiler must
    // assume may overwrite the struct, and reload every pointer.
    const Work w = work;
    for (int pass = 0; pass < w.passes; ++pass) {
        for (std::size_t c = 0; c < w.colourCount; ++c) {
            std::size_t k = w.colourStart[c];
            const std::size_t end = w.colourStart[c + 1];
            if constexpr (W > 1) {
                for (; k + W <= end; k += W) {
                    sweepGroup<W>(w, k);
                }
            }
            for (; k < end; ++k) {
                sweepLink(w, k);
            }
        }
    }
}

// The passes at one width, for vectorlanes::runAtWidth.
struct Passes {
    template <int W>
    static LANES_INLINE void run(const Work& w)
    {
        sweepAll<W>(w);
    }
};

}  // namespace

void run(int width, const Work& work)
{
    vectorlanes::runAtWidth<Passes>(width, work);
}

}  // namespace linksweep
