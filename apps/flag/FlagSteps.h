#pragma once

class ParticleSystem;
struct StepClock;

// The flag program's per-idle work: runs the clock steps that are due now,
// each as one step of the link system and ten of the spring system (0.01 s
// of simulated time for both). Returns how many clock steps ran.
int runDueSteps(StepClock& clock, ParticleSystem& linkSystem, ParticleSystem& springSystem);
