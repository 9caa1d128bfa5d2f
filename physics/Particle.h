#pragma once

#include "Vector3.h"

// A point mass. Owned by the scene object that creates it; solvers only
// point to it and write its position.
struct Particle {
    Vector3 position;
    double mass = 0.0;
    int index = -1;  // slot in the solver's per-particle arrays, set by prepare
    bool ignoresGround = false;

    Particle() = default;
};

// Holds one particle at the point where it was when the anchor was made.
struct Anchor {
    Vector3 target;
    Particle* particle;

    explicit Anchor(Particle* p) : target(p->position), particle(p) {}
};

// Damped spring; the rest length is the distance at construction.
struct Spring {
    Particle* a;
    Particle* b;
    double restLength;
    double stiffness;
    double damping;

    Spring(Particle* a_, Particle* b_, double stiffness_, double damping_)
        : a(a_), b(b_), restLength(a_->position.distanceTo(b_->position)),
          stiffness(stiffness_), damping(damping_)
    {
    }
};

// Distance constraint. inverseMassSum is fixed at creation even if
// restLength is changed later.
struct RigidLink {
    Particle* a;
    Particle* b;
    double restLength;
    double inverseMassSum;

    RigidLink(Particle* a_, Particle* b_)
        : a(a_), b(b_), restLength(a_->position.distanceTo(b_->position)),
          inverseMassSum(1.0 / b_->mass + 1.0 / a_->mass)
    {
    }
};

// Surface patch that feels the air. The corner order fixes the normal's
// direction but not the force.
struct AeroTriangle {
    Particle* a;
    Particle* b;
    Particle* c;

    AeroTriangle(Particle* a_, Particle* b_, Particle* c_) : a(a_), b(b_), c(c_) {}
};
