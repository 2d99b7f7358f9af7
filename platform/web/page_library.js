// The page's side of the game's web host, as functions of emscripten's JavaScript library that
// web_main.cpp calls (extern "C").
mergeInto(LibraryManager.library, {
  // SDL's audio and main-loop code call these helpers without declaring them; naming them here
  // keeps them in the page's script.
  grillvane_keep_sdl_helpers: function() {},
  grillvane_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],

  // Writes the writable folder back to the browser's storage. Syncs never overlap: one asked
  // for while another runs starts when that one ends. A failure is told to the game.
  page_sync_storage__deps: ['$FS'],
  page_sync_storage: function() {
    if (!Module.grillvanePersistent) return;
    const state = Module.grillvaneSync || (Module.grillvaneSync = {running: false, again: false, count: 0});
    if (state.running) { state.again = true; return; }
    state.running = true;
    FS.syncfs(false, (err) => {
      state.running = false;
      state.count++;
      if (err) Module._grillvane_sync_failed();
      if (state.again) { state.again = false; _page_sync_storage(); }
    });
  },

  // The page's listeners, once the game runs: visibility (SDL hears it too; this makes it count
  // at once, since a hidden page gets no animation frames) and closing.
  page_watch_lifecycle__deps: ['page_sync_storage'],
  page_watch_lifecycle: function() {
    document.addEventListener('visibilitychange', () => Module._grillvane_page_visibility(document.hidden ? 1 : 0));
    window.addEventListener('pagehide', () => _page_sync_storage());
  },

  // The page's sound: the browser's audio context SDL plays through, held while the page is
  // hidden and let go when it is shown again (when it played before).
  page_hold_sound: function(hold) {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (hold) {
      Module.grillvaneSoundWasOn = ctx.state === 'running';
      if (Module.grillvaneSoundWasOn) ctx.suspend();
    } else if (Module.grillvaneSoundWasOn) {
      ctx.resume();
    }
  },
});
