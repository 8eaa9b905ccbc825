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
  FS.syncfs(true, function (err) {
    if (err) console.warn('stackfall: the saved games could not be read back', err);
    removeRunDependency('stackfall-saves');
  });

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
  const page = Module.stackfallPage || {};
  page.returned = false;
  page.frames = 0;
  page.turns = 0;
  page.lastTurnMs = 0;
  page.onTurn = function (frames, ms) {
    page.turns++;
    page.frames += frames;
    page.lastTurnMs = ms;
    if (page.turns === 1 && page.onFirstTurn) page.onFirstTurn();
  };
  document.addEventListener('visibilitychange', function () {
    const ctx = typeof SDL2 !== 'undefined' && SDL2.audioContext;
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
