#include "LinkRelaxation.h"

#include "Particle.h"
#include "VectorLanes.h"

namespace relaxation {
namespace {

using vectorlanes::load;
using vectorlanes::Pair;
using vectorlanes::Quad;
using vectorlanes::shuffle;
using vectorlanes::store;

// One link's corrections, added to the accumulators of its ends: the plain
// scalar code. A link whose ends coincide has no direction to push along and
// changes nothing.
inline void relaxLink(const Work& w, std::size_t k)
{
    const double* pa = w.positions + w.endA[k];
    const double* pb = w.positions + w.endB[k];
    const Vector3 d(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]);
    const double L = d.length();
    if (L == 0.0) {
        return;
    }
    const double q = (L - w.restLength[k]) / (L * w.inverseMassSum[k]);
    const Vector3 ca = d * (q / w.massA[k]);
    const Vector3 cb = w.equalMasses[k] ? ca : d * (q / w.massB[k]);
    double* fa = w.corrections + w.endA[k];
    double* fb = w.corrections + w.endB[k];
    fa[0] -= ca.x;
    fa[1] -= ca.y;
    fa[2] -= ca.z;
    fb[0] += cb.x;
    fb[1] += cb.y;
    fb[2] += cb.z;
}

// Adds the corrections of links k .. k+3 (ca: a's x, y, z, cb: b's, one
// link per lane) in list order. With same, b's are a's: one transposition.
template <bool same>
LANES_INLINE void addCorrections(const Work& w, std::size_t k, const Quad (&ca)[3], const Quad (&cb)[3])
{
    Quad a[4], b[4];
    vectorlanes::untranspose(ca[0], ca[1], ca[2], a);
    if constexpr (same) {
        for (int l = 0; l < 4; ++l) {
            b[l] = a[l];
        }
    } else {
        vectorlanes::untranspose(cb[0], cb[1], cb[2], b);
    }
    for (int l = 0; l < 4; ++l) {
        double* fa = w.corrections + w.endA[k + l];
        double* fb = w.corrections + w.endB[k + l];
        Quad f;
        load(f, fa);
        store(fa, f - a[l]);
        load(f, fb);
        store(fb, f + b[l]);
    }
}

// Adds the corrections of link k + l (l 0 or 1) of a pair (one link per
// lane) to the accumulators of its ends.
template <int l, bool same>
LANES_INLINE void addPairCorrections(const Work& w, std::size_t k, const Pair (&ca)[3], const Pair (&cb)[3])
{
    double* fa = w.corrections + w.endA[k + l];
    double* fb = w.corrections + w.endB[k + l];
    // The link's x and y, and its z twice (the fourth slot is never read).
    Pair xyA, zzA, xyB, zzB;
    shuffle<l, l + 2>(xyA, ca[0], ca[1]);
    shuffle<l, l>(zzA, ca[2], ca[2]);
    if constexpr (same) {
        xyB = xyA;
        zzB = zzA;
    } else {
        shuffle<l, l + 2>(xyB, cb[0], cb[1]);
        shuffle<l, l>(zzB, cb[2], cb[2]);
    }
    Pair xy, zw;
    load(xy, fa);
    load(zw, fa + 2);
    store(fa, xy - xyA);
    store(fa + 2, zw - zzA);
    load(xy, fb);
    load(zw, fb + 2);
    store(fb, xy + xyB);
    store(fb + 2, zw + zzB);
}

template <int W, bool same, typename V>
LANES_INLINE void addGroupCorrections(const Work& w, std::size_t k, const V (&ca)[3], const V (&cb)[3])
{
    if constexpr (W == 2) {
        addPairCorrections<0, same>(w, k, ca, cb);
        addPairCorrections<1, same>(w, k, ca, cb);
    } else if constexpr (W == 4) {
        addCorrections<same>(w, k, ca, cb);
    } else {
        Quad low[2][3], high[2][3];
        for (int j = 0; j < 3; ++j) {
            vectorlanes::half<0>(low[0][j], ca[j]);
            vectorlanes::half<1>(high[0][j], ca[j]);
            if constexpr (!same) {
                vectorlanes::half<0>(low[1][j], cb[j]);
                vectorlanes::half<1>(high[1][j], cb[j]);
            }
        }
        if constexpr (same) {
            addCorrections<true>(w, k, low[0], low[0]);
            addCorrections<true>(w, k + 4, high[0], high[0]);
        } else {
            addCorrections<false>(w, k, low[0], low[1]);
            addCorrections<false>(w, k + 4, high[0], high[1]);
        }
    }
}

// Links [0, count - count % W) in groups of W (2, 4 or 8). All links of a
// pass read the positions of the pass start, so a group is computed at once,
// one link per lane, every lane doing exactly the scalar operations. The
// corrections are then added link by link in list order, as the rounding
// of each particle's sum depends on that order. Points are loaded and
// accumulated whole (x, y, z and the unused lane) and transposed to and
// from one-coordinate-per-register form.
template <int W>
LANES_INLINE std::size_t relaxLinkGroups(const Work& w)
{
    typedef typename vectorlanes::Vec<W>::type V;
    std::size_t k = 0;
    for (; k + W <= w.linkCount; k += W) {
        V dx, dy, dz;
        vectorlanes::gatherDifferences<W>(w.positions, w.endA, w.endB, k, dx, dy, dz);
        V restLength, inverseMassSum, massA;
        load(restLength, w.restLength + k);
        load(inverseMassSum, w.inverseMassSum + k);
        load(massA, w.massA + k);

        V L = dx * dx + dy * dy + dz * dz;
        for (int l = 0; l < W; ++l) {
            L[l] = __builtin_sqrt(L[l]);
        }
        const V q = (L - restLength) / (L * inverseMassSum);
        const V sa = q / massA;
        // A link whose ends coincide has no direction to push along and must
        // change nothing: its corrections become +0 for a (subtracted) and -0
        // for b (added). x - (+0) and x + (-0) give back x for every x,
        // signed zeros included, exactly as if the link were skipped.
        const auto degenerate = L == 0.0;
        const V ca[3] = {degenerate ? 0.0 : dx * sa, degenerate ? 0.0 : dy * sa, degenerate ? 0.0 : dz * sa};
        if (vectorlanes::allSet<W>(w.equalMasses + k)) {
            // Ends of equal masses: q / massB would be sa again, bit for
            // bit, and b's corrections a's. This saves a division and a
            // transposition per group; the flag's links all take this path.
            // b may receive +0 instead of -0 from coincident ends: a pass's
            // sums start at +0, and in rounding to nearest a sum or
            // difference is -0 only when its first term is, so no sum is
            // ever -0, and adding +0 to it changes nothing either.
            addGroupCorrections<W, true>(w, k, ca, ca);
        } else {
            V massB;
            load(massB, w.massB + k);
            const V sb = q / massB;
            const V cb[3] = {degenerate ? -0.0 : dx * sb, degenerate ? -0.0 : dy * sb, degenerate ? -0.0 : dz * sb};
            addGroupCorrections<W, false>(w, k, ca, cb);
        }
    }
    return k;
}

// Moves every linked particle by the mean of its corrections and clears
// them for the next pass.
LANES_INLINE void applyCorrections(const Work& w)
{
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < w.particleCount; ++i) {
        double* c = w.corrections + 4 * i;
        if (w.scale[i] != 0.0) {
            double* q = w.positions + 4 * i;
            Quad position, correction;
            load(position, q);
            load(correction, c);
            store(q, position + correction * w.scale[i]);
        }
        store(c, zero);
    }
}

template <int W>
LANES_INLINE void relaxAll(const Work& work)
{
    // A local copy: the stores go through memcpy, which the compiler must
    // assume may overwrite the struct, and reload every pointer.
    const Work w = work;
    for (int pass = 0; pass < w.passes; ++pass) {
        std::size_t k = 0;
        if constexpr (W > 1) {
            k = relaxLinkGroups<W>(w);
        }
        for (; k < w.linkCount; ++k) {
            relaxLink(w, k);
        }
        applyCorrections(w);
        for (std::size_t a = 0; a < w.anchorCount; ++a) {
            const Anchor& anchor = w.anchors[a];
            double* q = w.positions + 4 * anchor.particle->index;
            q[0] = anchor.target.x;
            q[1] = anchor.target.y;
            q[2] = anchor.target.z;
        }
    }
}

// The passes at one width, for vectorlanes::runAtWidth.
struct Passes {
    template <int W>
    static LANES_INLINE void run(const Work& w)
    {
        relaxAll<W>(w);
    }
};

}  // namespace

void run(int width, const Work& work)
{
    vectorlanes::runAtWidth<Passes>(width, work);
}

}  // namespace relaxation
