// Engine sounds and sound effects. Not built yet: no bike has a sound.
#pragma once

// Stops and frees a slot's sounds (its bike is about to go).
void bike_sounds_remove(int slot);
// Releases every loaded sound sample (race reset).
void sound_samples_release();
