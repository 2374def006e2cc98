/*
 * Binds SDL2 and libpulse at run time into tables of function pointers, filled by one detached
 * thread. Whichever caller first reaches TheLoader starts that thread. Both getters block until
 * both libraries have been tried, so a slow load of one also delays users of the other. The tables
 * are not written after that, so the returned pointers are read without the lock.
 */
#include "platform/sound_libs.h"

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::sound {
namespace {

// Expects library, api and ok in the expanding scope. A missing function leaves its pointer null
// and ok false, while the remaining names are still looked up.
#define ZQ_BIND(name) \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name)); ok = ok && api.name;
bool BindSdl(Sdl& api) {
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  bool ok = library != nullptr;
  if (ok) { ZQ_SDL_FUNCTIONS(ZQ_BIND) }
  if (ok) {
    // Before anything parses a clip or starts a driver.
    api.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    api.SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "verystrict");
    api.SDL_SetHint(SDL_HINT_WAVE_RIFF_CHUNK_SIZE, "force");
  }
  return ok;
}
bool BindPulse(Pulse& api) {
  void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
  bool ok = library != nullptr;
  if (ok) { ZQ_PULSE_FUNCTIONS(ZQ_BIND) }
  return ok;
}
#undef ZQ_BIND

// Never destroyed: the thread may still be loading when a short-lived process exits. The
// libraries stay loaded for the life of the process.
struct Loader {
  std::mutex mutex;
  std::condition_variable loaded;
  bool done = false;
  Sdl sdl;
  Pulse pulse;
  bool sdlOk = false, pulseOk = false;

  Loader() {
    std::thread([this] {
      Sdl s;
      Pulse p;
      const bool sOk = BindSdl(s), pOk = BindPulse(p);
      // Taken only after the slow loading into locals, so the lock is held just for the copy.
      std::lock_guard lock(mutex);
      sdl = s;
      pulse = p;
      sdlOk = sOk;
      pulseOk = pOk;
      done = true;
      loaded.notify_all();
    }).detach();
  }
  void Wait() {
    std::unique_lock lock(mutex);
    // The predicate lets a caller arriving after notify_all pass straight through.
    loaded.wait(lock, [this] { return done; });
  }
};

Loader& TheLoader() {
  static Loader* const loader = new Loader;
  return *loader;
}

}  // namespace

void StartLoading() {
  TheLoader();
  StartPlayer();
}

const Sdl* SdlLibrary() {
  Loader& loader = TheLoader();
  loader.Wait();
  return loader.sdlOk ? &loader.sdl : nullptr;
}

const Pulse* PulseLibrary() {
  Loader& loader = TheLoader();
  loader.Wait();
  return loader.pulseOk ? &loader.pulse : nullptr;
}

}  // namespace platform::sound
