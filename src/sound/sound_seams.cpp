// Where bike sounds join the race reset; no sounds exist yet.
#include "sound/sound.h"

void bike_sounds_remove(int) {}
void sound_samples_release() {}
