#pragma once

// Calls of the global operator new in this process, so that a test can show
// that some work makes none (CountedAllocations.cpp replaces the operator).
long long countedAllocations();
