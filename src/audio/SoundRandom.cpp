/*
 * Defines the one set of generators the sound shares.
 */
#include "audio/SoundRandom.h"

cSoundRandom gSoundRandom;
