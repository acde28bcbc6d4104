#pragma once

// The one process-wide random generator of the show (values 0..32767).
// Everything the show draws at random uses it, so a seed replays a show.
constexpr int RANDOM_MAX = 32767;

void seedRandom(unsigned int seed);
// The generator's state: seedRandom with it replays the draws from here on.
unsigned int randomState();
int random0To32767();
// A draw divided by RANDOM_MAX: a float in [0, 1].
float random0To1();
