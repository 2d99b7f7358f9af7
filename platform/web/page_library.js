// The page's side of the game's web host, as functions of emscripten's JavaScript library that
// web_main.cpp calls (extern "C").
mergeInto(LibraryManager.library, {
  // SDL's audio and main-loop code call these helpers without declaring them; naming them here
  // keeps them in the page's script.
  grillvane_keep_sdl_helpers: function() {},
  grillvane_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],

  // The ratio of screen pixels to the page's pixels, which SDL draws the canvas at. A very large
  // canvas at a high ratio would need more memory than a phone's browser gives a page: the
  // canvas's backing store is held to 3840 x 2160 pixels' worth (a 4K screen), and past that
  // drawn at fewer pixels and stretched.
  emscripten_get_device_pixel_ratio: function() {
    const ratio = window.devicePixelRatio || 1;
    const box = Module.canvas ? Module.canvas.getBoundingClientRect() : null;
    const area = box ? box.width * box.height : 0;
    return area > 0 ? Math.max(1, Math.min(ratio, Math.sqrt(3840 * 2160 / area))) : ratio;
  },

  // The write-back between the writable folder and the browser's IndexedDB, in place of
  // emscripten's own: that one waits for its transaction to complete or report an error, and a
  // store that is full only aborts the transaction, so the write-back never ended. Here each
  // way a transaction ends (complete, error, abort) ends the write-back, with the browser's
  // error when it did not complete.
  page_install_storage__deps: ['$IDBFS'],
  page_install_storage: function() {
    IDBFS.reconcile = (src, dst, callback) => {
      const create = Object.keys(src.entries).filter((key) => {
        const theirs = dst.entries[key];
        return !theirs || src.entries[key].timestamp.getTime() !== theirs.timestamp.getTime();
      }).sort();
      const remove = Object.keys(dst.entries).filter((key) => !src.entries[key]).sort().reverse();
      if (create.length + remove.length === 0) return callback(null);
      let ended = false, failure = null, transaction;
      const end = (err) => { if (!ended) { ended = true; callback(err); } };
      try {
        const db = src.type === 'remote' ? src.db : dst.db;
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        return end(e);
      }
      const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      // A step that failed fails the whole write-back: nothing of it is kept half-done.
      const step = (err) => {
        if (!err || failure) return;
        failure = err;
        try { transaction.abort(); } catch (e) { /* already over */ }
      };
      transaction.oncomplete = () => end(failure);
      transaction.onerror = (e) => {
        if (!failure) failure = e.target.error || transaction.error;
        try { transaction.abort(); } catch (e2) { /* already over */ }
      };
      transaction.onabort = () => end(failure || transaction.error || new DOMException('the write was abandoned', 'AbortError'));
      const toLocal = dst.type === 'local';
      for (const path of create) {
        if (toLocal) IDBFS.loadRemoteEntry(store, path, (err, entry) => err ? step(err) : IDBFS.storeLocalEntry(path, entry, step));
        else IDBFS.loadLocalEntry(path, (err, entry) => err ? step(err) : IDBFS.storeRemoteEntry(store, path, entry, step));
      }
      for (const path of remove) {
        if (toLocal) IDBFS.removeLocalEntry(path, step);
        else IDBFS.removeRemoteEntry(store, path, step);
      }
    };
  },

  // Writes the writable folder back to the browser's storage. Write-backs never overlap: one
  // asked for while another runs starts when that one ends. How each ends is told to the game;
  // the first that keeps something asks the browser to keep the site's storage for good.
  page_sync_storage__deps: ['$FS'],
  page_sync_storage: function() {
    if (!Module.grillvanePersistent) return;
    const state = Module.grillvaneSync || (Module.grillvaneSync = {running: false, again: false, count: 0, failures: 0});
    if (state.running) { state.again = true; return; }
    state.running = true;
    FS.syncfs(false, (err) => {
      state.running = false;
      state.count++;
      if (err) {
        state.failures++;
        const name = (err && err.name) || '';
        const why = name === 'QuotaExceededError' ? "the browser's storage for this site is full"
                  : 'the browser did not keep it (' + (name ? name + ': ' : '') + ((err && err.message) || err) + ')';
        Module.ccall('grillvane_sync_failed', null, ['string'], [why]);
      } else {
        Module._grillvane_sync_kept();
        if (!state.persistAsked && navigator.storage && navigator.storage.persist) {
          state.persistAsked = true;
          navigator.storage.persist().then((granted) => { Module.grillvaneStoragePersisted = granted; }, () => {});
        }
      }
      if (state.again) { state.again = false; _page_sync_storage(); }
    });
  },

  // The page's listeners, once the game runs: visibility (SDL hears it too; this makes it count
  // at once, since a hidden page gets no animation frames) and closing.
  page_watch_lifecycle__deps: ['page_sync_storage'],
  page_watch_lifecycle: function() {
    document.addEventListener('visibilitychange', () => Module._grillvane_page_visibility(document.hidden ? 1 : 0));
    window.addEventListener('pagehide', () => _page_sync_storage());
    if (Module.grillvaneStarted) Module.grillvaneStarted();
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
