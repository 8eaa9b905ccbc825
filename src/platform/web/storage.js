// Runs before the program: the saves folder is the browser's storage, read back before main()
// so the game opens on what it last committed. Writing back happens after each turn that
// changed the store's files (browser.h), never only on the way out: a sync started as the tab
// goes away is usually lost.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const dir = '/data';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('stackfall-saves');
  const readBack = function () {
    FS.syncfs(true, function (err) {
      if (err) console.warn('stackfall: the saved games could not be read back', err);
      removeRunDependency('stackfall-saves');
    });
  };
  // One tab of the origin owns the store: each tab plays on its own copy in memory, and two
  // would write back over each other. The owner holds this lock for its lifetime; another tab
  // says so and waits, and starts on the owner's last write-back once that tab is gone (also
  // what a reload sees while the page before it is still letting go).
  const page = Module.stackfallPage || {};
  page.ownsStore = false;
  const holdForever = function () {
    page.ownsStore = true;
    readBack();
    return new Promise(function () {});
  };
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request('stackfall-store', { ifAvailable: true }, function (lock) {
      if (lock) return holdForever();
      if (page.onOpenElsewhere) page.onOpenElsewhere('The game is already open in another tab.');
      navigator.locks.request('stackfall-store', function () {
        if (page.onOwnStore) page.onOwnStore();
        return holdForever();
      });
      return undefined;
    });
  } else {
    // No lock manager (a page not served over https or from this machine): one tab is the
    // player's to keep to.
    readBack();
  }

  // The store's own files decide when to sync; the log and analytics ride along.
  const watched = ['settings.db', 'settings.db-wal', 'settings.db-journal'];
  const stamp = function () {
    let s = '';
    for (const name of watched) {
      try {
        const st = FS.stat(dir + '/' + name);
        s += st.mtime.getTime() + ':' + st.size + ';';
      } catch (e) {
        s += '-;';
      }
    }
    return s;
  };
  const storage = {
    seen: null,
    running: false,
    again: false,
    started: 0, // syncs started and finished, for the tests
    finished: 0,
    failed: 0,
    afterTurn: function () {
      const now = stamp();
      if (storage.seen === null) storage.seen = now; // what was just read back
      if (now === storage.seen) return;
      storage.seen = now;
      storage.sync();
    },
    sync: function () {
      if (storage.running) {
        storage.again = true;
        return;
      }
      storage.running = true;
      storage.started++;
      FS.syncfs(false, function (err) {
        storage.running = false;
        if (err) {
          storage.failed++;
          console.warn('stackfall: the game could not be saved to the browser', err);
        } else {
          storage.finished++;
        }
        if (storage.again) {
          storage.again = false;
          storage.sync();
        }
      });
    },
  };
  Module.stackfallStorage = storage;

  // The tab went to the background: the loop stops with the page's animation frames; on the
  // way back the program opens its pause menu.
  page.returned = false;
  page.frames = 0;
  page.turns = 0;
  page.lastTurnMs = 0;
  page.onTurn = function (frames, ms) {
    page.turns++;
    page.frames += frames;
    page.lastTurnMs = ms;
    // The first turn that ran a frame is the first that drew one.
    if (frames > 0 && page.frames === frames && page.onFirstFrame) page.onFirstFrame();
  };
  // A browser lets a page start its sound only inside a gesture, and a touch becomes one when
  // the finger lifts. SDL asks once, on the first touchstart, which on a phone is too early and
  // never asked again: each gesture asks until the sound runs.
  const startSound = function () {
    const ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (ctx && ctx.state === 'suspended' && !document.hidden) ctx.resume();
  };
  // An ask before the player's first gesture is refused with a warning in the console (SDL's
  // on that first touchstart, ours after a drag): it is left to the next gesture instead.
  if (typeof AudioContext !== 'undefined' && navigator.userActivation) {
    const resume = AudioContext.prototype.resume;
    AudioContext.prototype.resume = function () {
      if (!navigator.userActivation.hasBeenActive) return Promise.resolve();
      return resume.call(this);
    };
  }
  for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown', 'click']) {
    document.addEventListener(type, startSound, true);
  }
  document.addEventListener('visibilitychange', function () {
    // SDL keeps its audio state on Module; its own scripts name it only locally.
    const ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (document.hidden) {
      if (ctx && ctx.state === 'running') ctx.suspend();
      // One more try on the way out; the per-turn syncs are what make saves safe.
      storage.afterTurn();
    } else {
      page.returned = true;
    }
  });
  Module.stackfallPage = page;
});
