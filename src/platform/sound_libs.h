// The sound libraries, loaded on a thread of their own once the window is on the screen: SDL's audio
// (WAV parsing, format conversion, the devices without a sound server) and libpulse (the sound
// server of the desktop, PulseAudio or PipeWire). Linking them would load some thirty shared
// objects before main, on the path to the first frame.
#pragma once

#include <SDL.h>
#include <pulse/pulseaudio.h>

namespace platform::sound {

#define ZQ_SDL_FUNCTIONS(X)                                                                   \
  X(SDL_SetHint) X(SDL_AudioInit) X(SDL_AudioQuit) X(SDL_GetError) X(SDL_GetNumAudioDrivers) \
  X(SDL_GetAudioDriver) X(SDL_GetCurrentAudioDriver) X(SDL_OpenAudioDevice)                 \
  X(SDL_CloseAudioDevice) X(SDL_PauseAudioDevice) X(SDL_ClearQueuedAudio) X(SDL_QueueAudio)  \
  X(SDL_GetQueuedAudioSize) X(SDL_RWFromConstMem) X(SDL_LoadWAV_RW) X(SDL_FreeWAV)           \
  X(SDL_BuildAudioCVT) X(SDL_ConvertAudio)

#define ZQ_PULSE_FUNCTIONS(X)                                                                 \
  X(pa_threaded_mainloop_new) X(pa_threaded_mainloop_free) X(pa_threaded_mainloop_start)     \
  X(pa_threaded_mainloop_stop) X(pa_threaded_mainloop_lock) X(pa_threaded_mainloop_unlock)   \
  X(pa_threaded_mainloop_wait) X(pa_threaded_mainloop_signal)                                \
  X(pa_threaded_mainloop_get_api) X(pa_context_new) X(pa_context_connect)                    \
  X(pa_context_disconnect) X(pa_context_unref) X(pa_context_get_state)                       \
  X(pa_context_set_state_callback) X(pa_context_rttime_new) X(pa_rtclock_now)                \
  X(pa_stream_new) X(pa_stream_unref) X(pa_stream_connect_playback) X(pa_stream_disconnect)  \
  X(pa_stream_get_state) X(pa_stream_set_state_callback) X(pa_stream_write) X(pa_stream_cork) \
  X(pa_stream_flush) X(pa_operation_unref)

#define ZQ_DECLARE(name) decltype(&::name) name = nullptr;
struct Sdl {
  ZQ_SDL_FUNCTIONS(ZQ_DECLARE)
};
struct Pulse {
  ZQ_PULSE_FUNCTIONS(ZQ_DECLARE)
};
#undef ZQ_DECLARE

// Starts the loading thread, and the player's, which connects to the sound server once the
// libraries are there. It is started once the window's first frame is on the screen: loading
// beside the toolkit's start or the first paint holds them up on the dynamic loader's lock and the
// processor, and adds the libraries' memory to the first frame's.
void StartLoading();
// Starts the player's thread (sound.cpp), which waits for the libraries.
void StartPlayer();
// Wait for the loading thread (starting it if nobody did); null when the library or one of its
// functions is missing.
const Sdl* SdlLibrary();
const Pulse* PulseLibrary();

}  // namespace platform::sound
