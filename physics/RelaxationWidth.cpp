#include "RelaxationWidth.h"

#include <cstring>

#include "LinkRelaxation.h"
#include "Ticks.h"
#include "Processor.h"

namespace relaxationwidth {
namespace {

int forcedWidth = 0;

// The calibration cloth: the flag's grid and link order, all masses equal,
// every link stretched by a tenth and the sheet waved, so that every pass
// has corrections to compute. Static, so that calibrating allocates nothing.
constexpr int columns = 21;
constexpr int rows = 13;
constexpr int particleCount = columns * rows;
constexpr int linkCount = rows * (columns - 1) + (rows - 1) * columns + 2 * (rows - 1) * (columns - 1);
constexpr int slotSize = 4;

struct Cloth {
    int endA[linkCount];
    int endB[linkCount];
    double restLength[linkCount];
    double inverseMassSum[linkCount];
    double mass[linkCount];
    unsigned char equalMasses[linkCount];
    double scale[particleCount];
    relaxation::Slot start[particleCount];
    relaxation::Slot positions[particleCount];
    relaxation::Slot corrections[particleCount];
};

Cloth cloth;

void buildCloth()
{
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            double* p = cloth.start[i * columns + j].v;
            p[0] = 0.1 * j;
            p[1] = 0.01 * ((i + j) % 5);
            p[2] = -0.1 * i;
            p[3] = 0.0;
        }
    }
    int k = 0;
    auto link = [&k](int a, int b, double length) {
        cloth.endA[k] = slotSize * a;
        cloth.endB[k] = slotSize * b;
        cloth.restLength[k] = 0.9 * length;
        cloth.inverseMassSum[k] = 2.0;
        cloth.mass[k] = 1.0;
        cloth.equalMasses[k] = 1;
        ++k;
    };
    const double diagonal = 0.1 * 1.4142135623730951;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j + 1 < columns; ++j) {
            link(i * columns + j, i * columns + j + 1, 0.1);
        }
    }
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            link(i * columns + j, (i + 1) * columns + j, 0.1);
        }
    }
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = 0; j + 1 < columns; ++j) {
            link(i * columns + j, (i + 1) * columns + j + 1, diagonal);
            link(i * columns + j + 1, (i + 1) * columns + j, diagonal);
        }
    }
    int links[particleCount] = {};
    for (int l = 0; l < linkCount; ++l) {
        links[cloth.endA[l] / slotSize] += 1;
        links[cloth.endB[l] / slotSize] += 1;
    }
    for (int i = 0; i < particleCount; ++i) {
        cloth.scale[i] = 1.0 / links[i];
    }
}

constexpr int passesPerRun = 8;

// One run of passesPerRun passes from the starting positions, in
// nanoseconds.
double timeRun(int width)
{
    std::memcpy(cloth.positions, cloth.start, sizeof cloth.positions);
    const relaxation::Work work{linkCount,
                                cloth.endA,
                                cloth.endB,
                                cloth.restLength,
                                cloth.inverseMassSum,
                                cloth.mass,
                                cloth.mass,
                                cloth.equalMasses,
                                cloth.positions[0].v,
                                cloth.corrections[0].v,
                                particleCount,
                                cloth.scale,
                                nullptr,
                                0,
                                passesPerRun};
    const std::uint64_t begin = nanosecondCount();
    relaxation::run(width, work);
    return static_cast<double>(nanosecondCount() - begin);
}

Calibration measure()
{
    buildCloth();
    Calibration c{};
    for (int w = 1; w <= processor::widestVectorWidth() && c.count < 4; w *= 2) {
        c.widths[c.count++] = w;
    }
    // Rounds alternate the widths, so that a moment of load elsewhere on
    // the machine slows one round of all widths rather than one width; the
    // first round warms caches and is not counted. The fastest run of each
    // width is its figure: load only ever adds time.
    constexpr int rounds = 8;
    double best[4] = {0, 0, 0, 0};
    for (int round = 0; round <= rounds; ++round) {
        for (int i = 0; i < c.count; ++i) {
            const double t = timeRun(c.widths[i]);
            if (round == 1 || (round > 1 && t < best[i])) {
                best[i] = t;
            }
        }
    }
    int fastest = 0;
    for (int i = 0; i < c.count; ++i) {
        c.passMicroseconds[i] = best[i] / passesPerRun / 1000.0;
        if (best[i] < best[fastest]) {
            fastest = i;
        }
    }
    c.chosen = c.widths[fastest];
    return c;
}

}  // namespace

const Calibration& calibration()
{
    static const Calibration measured = measure();
    return measured;
}

int current()
{
    return forcedWidth != 0 ? forcedWidth : calibration().chosen;
}

int force(int width)
{
    if (width <= 0) {
        forcedWidth = 0;
        return 0;
    }
    int w = 1;
    while (w * 2 <= width && w * 2 <= processor::widestVectorWidth()) {
        w *= 2;
    }
    forcedWidth = w;
    return w;
}

}  // namespace relaxationwidth
