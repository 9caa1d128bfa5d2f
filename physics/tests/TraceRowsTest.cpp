// The trace's rows and the run hash over them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TraceRows.h"
#include "VerletSystem.h"
#include "WrittenText.h"

namespace {

std::uint64_t fnv1a(const std::string& bytes)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : bytes) {
        // The cast keeps bytes above 127 from being sign-extended into the high bits of h where
        // char is signed. FNV-1a needs the XOR before the multiplication, which wraps modulo 2^64.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

std::string rows(const std::vector<const ParticleSystem*>& systems, long long step)
{
    return writtenText([&](std::FILE* f) { writeTraceStep(systems, step, f); });
}

TEST(TraceRows, RunHashIsFnv1aOfTheStepsRowsAsPrinted)
{
    EXPECT_EQ(fnv1a(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a("a"), 0xaf63dc4c8601ec8cULL);

    Particle a;
    a.position = Vector3(0.1, -2.0, 3.0e-300);
    a.mass = 1.0;
    Particle b;
    b.position = Vector3(1.0 / 3.0, 0.0, -0.0);
    b.mass = 2.0;
    VerletSystem first(9.81, 100);
    VerletSystem second(9.81, 100);
    first.addParticle(&a);
    second.addParticle(&b);
    first.prepare();
    second.prepare();
    // Only the first system steps, so the second's row still shows its starting position and zero
    // velocity, and can be compared as fixed text.
    first.step();
    const std::vector<const ParticleSystem*> systems = {&first, &second};

    const std::string text = rows(systems, 123456789012LL);
    EXPECT_EQ(text.substr(0, 15), "123456789012,0,");
    // Particle b has index 0 in its own system, yet its row is numbered 1. Seventeen significant
    // digits identify the double 1/3 exactly, and -0 keeps its sign.
    EXPECT_NE(text.find("\n123456789012,1,0.33333333333333331,0,-0,0,0,0\n"), std::string::npos) << text;
    EXPECT_EQ(traceStepHash(systems, 123456789012LL), fnv1a(text));
    // The step number is part of the bytes hashed.
    EXPECT_NE(traceStepHash(systems, 1), traceStepHash(systems, 2));
}

}  // namespace
