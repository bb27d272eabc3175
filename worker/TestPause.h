#pragma once
// A place where a test build of the worker can be held, so a test acts (fills the disk, ends
// the process) at an exact point instead of guessing one by timing. The environment
// variable names an event the test made: there the worker signals it and waits for
// "<name>.go". The deliverables are built without it, so they have no such place.

#ifdef KZ_TEST_SEAMS
void TestPause(const char* variable);
#else
inline void TestPause(const char*) {}
#endif
