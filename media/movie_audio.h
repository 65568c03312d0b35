// The movie player's sound: the audio records of a movie feed a queue of pieces that one kit
// sample plays back to back through the game's sound driver, and the audio frame step keeps
// pictures and sound together on the frame clock. Without a driver (-1) every audio record
// succeeds and does nothing.
#pragma once
#include <cstdint>

#include "platform/soundkit.h"

constexpr int kMovieAudioQueue = 60;
constexpr uint32_t kMovieSampleId = 0x1000;

// The sound layer's driver handle (-1: the movie plays without sound).
void SetMovieSoundDriver(int32_t driver);
void ClearMovieSoundDriver();
int32_t MovieSoundDriver();
// Stores min(volume, 0x7FFF) for the next set-up; returns the previous value.
uint32_t SetMovieVolume(uint32_t volume);

// Opcode 3: 1 done, 0 when the audio buffer cannot grow.
int SetupMovieAudio(uint32_t minLength, bool stereo, uint32_t rate, bool sixteen,
                    bool compressed);
// Opcodes 8 (data, `have` bytes of it in the record) and 9 (data null: silence) for a piece
// of `n` bytes as played. False when the piece is longer than the record's data or than the
// audio buffer, or a compressed piece is shorter than its raw first samples.
bool QueueMovieAudio(const uint8_t* data, uint32_t have, uint32_t n);
// Opcode 4.
void MovieAudioStep();
void StopMovieSample();
void PauseMovieAudio();
void ResumeMovieAudio();
void FreeMovieAudioBuffer();
void MovieSampleCallback(int32_t driver, int32_t action, int32_t sample);
uint32_t MovieAudioPlayed(int32_t driver);

// Test view: the start record as last filled.
const SosStartSample& MovieStartRecord();
