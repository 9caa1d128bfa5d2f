#pragma once

class Flag;
class ParticleSystem;

// What the flag page plots and `simbench metrics` prints of one flag, from
// the state between clock steps. The stretch of an edge is its length over
// its rest length, minus 1 (negative: compressed), over the flag's 992
// edges in the solver's structure order (structural and diagonal alike).
struct FlagMeasures {
    double stretchMax;   // the most stretched edge's stretch
    double stretchMean;  // signed, summed in list order
    double cornerZ;      // height of the free lower corner, m
    double kinetic;      // sum of m |v|^2 / 2, v from the solver, J
    double potential;    // sum of m g z, from z = 0, J
    double elastic;      // the cloth's elastic energy (springs: sum of k (L - L0)^2 / 2; XPBD: sum of
                         // C^2 / (2 alpha)), J; 0 for a cloth that holds none
};

// The flag's measures on its solver; elasticEnergy null for a cloth whose
// elements hold no energy (rigid links).
FlagMeasures measureFlag(const Flag& flag, const ParticleSystem& solver,
                         double (*elasticEnergy)(const ParticleSystem& solver));
