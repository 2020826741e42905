// SPDX-License-Identifier: MIT
// Sound effects and the background music through SDL2_mixer.
#pragma once

#include "shell/common/runner.h"

namespace velno {

// The game's effects on the mixer's one effect channel (silent while the
// audio is not open).
GameEffects& mixerEffects();

// Opens the audio device, loads the five effects and, if "VELNO.MID" is
// found (music_search.h), the music; VELNO_VERBOSE=1 names the file on stderr.
// Without a device or MIDI synthesis, or with a music file that is not a
// playable tune (see music_file.h), the game runs silent (or without music),
// after one line on stderr.
void openAudio();
// Starts the music, looping for as long as it plays without error.
void startMusic();
// Stops and frees the music.
void stopMusic();
// Stops whatever effect is playing.
void stopEffects();
// Closes the device.
void closeAudio();
// Stops the music and the effects and closes the device, but waits for the
// audio no more than a few seconds: then the process ends at once with
// `exitCode` (call it when everything is saved).
void shutDownAudio(int exitCode);

}  // namespace velno
