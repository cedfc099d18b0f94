/*
 * Defines the single primary orb state that OrbState.h declares extern.
 */
#include "OrbState.h"

OrbState Orb;
