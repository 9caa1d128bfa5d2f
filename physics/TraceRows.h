#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class ParticleSystem;

// The text of a particle trace, shared by simbench and the web pages so that
// both print the same characters for the same bits.

// The CSV header line, newline included.
extern const char traceHeader[];

// One row per particle for the given step: each solver's particles in its
// own order, numbered on across the solvers, positions and velocities with
// %.17g (which round-trips every double, so equal text means equal bits).
void writeTraceStep(const std::vector<const ParticleSystem*>& systems, long long step, std::FILE* out);

// The run hash: FNV-1a (64 bits) of the bytes of the given step's rows
// exactly as writeTraceStep prints them (no header). Two runs with the same
// hash have, barring a collision, the same bits at that step.
std::uint64_t traceStepHash(const std::vector<const ParticleSystem*>& systems, long long step);
