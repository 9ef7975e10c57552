// What the wheels throw up from the ground. The particle system is not
// built yet; this is where it joins.

#include "bike/bike_local.h"

// Roost particles from each touching wheel, by the surface's roost types.
void bike_roost(Bike*) {}
