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

  // Writes the writable folder back to the browser's storage, in the tab that owns it only (any
  // other tab's copy is older). Write-backs never overlap: one asked for while another runs starts
  // when that one ends. How each ends is told to the game; `done` (from the page's own callers)
  // hears how the last one ended once none is left to run. The first write-back that keeps
  // something asks the browser to keep the site's storage for good.
  page_sync_storage__deps: ['$FS'],
  page_sync_storage: function(done) {
    const state = Module.grillvaneSync || (Module.grillvaneSync = {running: false, again: false, count: 0, failures: 0, waiting: []});
    if (typeof done === 'function') state.waiting.push(done);
    if (!Module.grillvanePersistent || !Module.grillvaneOwner) {
      for (const f of state.waiting.splice(0)) f(null);
      return;
    }
    if (state.running) { state.again = true; return; }
    state.running = true;
    FS.syncfs(false, (err) => {
      state.running = false;
      state.count++;
      state.lastError = err || null;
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
      if (state.again) { state.again = false; _page_sync_storage(); return; }
      for (const f of state.waiting.splice(0)) f(state.lastError);
    });
  },

  // One tab owns the progress. The page's Web Lock "grillvane-progress" is held by the tab that
  // owns it for as long as it does (the browser lets it go when the tab goes, however it goes);
  // a BroadcastChannel carries the tabs' words to each other:
  //   who     a tab that starts asks whether another owns the progress; the owner says "owner"
  //   take    a tab is to be played: the owner saves, writes the folder back, lets the lock go
  //           and covers itself ("playing in another tab"); the tab that asked gets the lock,
  //           reads the folder back and claims the store, so it plays on from what was saved.
  // A browser without locks (an insecure page, an old browser) runs every tab as the owner.
  // The page hears Module.grillvaneCover(state, why): 'elsewhere' (another tab owns it),
  // 'waiting' (asked to play here), 'gone' (given to another tab) or null (this tab plays).
  page_start_tabs__deps: ['$FS', 'page_sync_storage'],
  page_start_tabs: function() {
    const lockName = 'grillvane-progress';
    const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('grillvane') : null;
    const cover = (state, why) => { Module.grillvaneTabState = state; if (Module.grillvaneCover) Module.grillvaneCover(state, why || ''); };
    const tabs = Module.grillvaneTabs = {letGo: null, asking: false};
    // Holds the lock from now until this tab lets go.
    const hold = () => new Promise((resolve) => { tabs.letGo = resolve; });
    const owned = () => { Module.grillvaneOwner = true; };

    tabs.decide = (persistent, start) => {
      if (!persistent || !navigator.locks || !channel) { owned(); start(true); return; }
      navigator.locks.request(lockName, {ifAvailable: true}, (lock) => {
        if (lock) { owned(); start(true); return hold(); }
        // Held: by a live tab, which answers, or by one that is going (a reload), which lets go soon.
        let answered = false;
        const listen = (e) => { if (e.data && e.data.kind === 'owner') answered = true; };
        channel.addEventListener('message', listen);
        channel.postMessage({kind: 'who'});
        setTimeout(() => {
          channel.removeEventListener('message', listen);
          if (answered) { start(false); cover('elsewhere'); return; }
          let started = false;
          const late = setTimeout(() => { started = true; start(false); cover('elsewhere'); }, 3000);
          navigator.locks.request(lockName, (lock2) => {
            if (started) return tabs.claim(lock2);
            clearTimeout(late);
            owned();
            start(true);
            return hold();
          });
        }, 400);
      });
    };

    // With the lock: the folder as the last owner left it, then the game's store on it.
    tabs.claim = () => {
      const held = hold();
      FS.syncfs(true, (err) => {
        if (err) console.log('grillvane: the progress could not be read back: ' + err);
        owned();
        tabs.asking = false;
        Module._grillvane_claim_store();
        cover(null);
      });
      return held;
    };

    // "Play here": the owner is asked to let go, and the lock is waited for.
    tabs.playHere = () => {
      if (Module.grillvaneOwner || tabs.asking) return;
      tabs.asking = true;
      cover('waiting');
      channel.postMessage({kind: 'take'});
      navigator.locks.request(lockName, (lock) => tabs.claim(lock));
    };

    // The owner lets go: what the game changed is saved into the folder, the folder written back,
    // then the lock goes. A write-back that fails is said on the cover (and by the game).
    const letGo = () => {
      if (!Module.grillvaneOwner || !tabs.letGo) return;
      const saved = Module._grillvane_release_store();
      _page_sync_storage((err) => {
        Module.grillvaneOwner = false;
        const release = tabs.letGo;
        tabs.letGo = null;
        let why = '';
        if (err) why = "This tab's latest progress could not be saved: " + ((err && err.name === 'QuotaExceededError')
          ? "the browser's storage for this site is full" : String((err && err.message) || err)) + '.';
        else if (!saved) why = "This tab's latest progress could not be saved.";
        cover('gone', why);
        release();
      });
    };

    if (channel) channel.addEventListener('message', (e) => {
      const kind = e.data && e.data.kind;
      if (kind === 'who' && Module.grillvaneOwner) channel.postMessage({kind: 'owner'});
      else if (kind === 'take') letGo();
    });
  },

  // The page's listeners, once the game runs: visibility (SDL hears it too; this makes it count
  // at once, since a hidden page gets no animation frames) and closing.
  page_watch_lifecycle__deps: ['page_sync_storage'],
  page_watch_lifecycle: function() {
    document.addEventListener('visibilitychange', () => Module._grillvane_page_visibility(document.hidden ? 1 : 0));
    window.addEventListener('pagehide', () => _page_sync_storage());  // the owner's only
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
