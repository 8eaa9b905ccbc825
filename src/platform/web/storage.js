// Runs before the program: the saves folder is the browser's storage, read back before main()
// so the game opens on what it last committed. Writing back happens after each turn that
// changed the store's files (browser.h), never only on the way out: a sync started as the tab
// goes away is usually lost.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const dir = '/data';
  FS.mkdir(dir);
  const page = Module.stackfallPage || {};
  // What the game shows of the browser's storage (browser.h): why saves do not last here, and
  // a word said once. The generation changes with either, so a frame asks without copying.
  page.storageGeneration = 0;
  page.storageProblem = '';
  page.storageWord = '';
  const setProblem = function (text) {
    if (page.storageProblem === text) return;
    page.storageProblem = text;
    page.storageGeneration++;
  };
  const say = function (text) {
    page.storageWord = text;
    page.storageGeneration++;
  };
  // A private window may have no IndexedDB at all, or one that refuses to open: the game then
  // plays on the file system in memory and says that nothing is kept.
  const durable = typeof indexedDB !== 'undefined' && indexedDB !== null;
  FS.mount(durable ? IDBFS : MEMFS, {}, dir);
  // A write-back over the quota aborts its transaction, and the file system layer listens only
  // for errors and completion: its callback would never come, and no save after it would start.
  // Each of its transactions tells an abort to the write-back waiting on it.
  let onAbort = null;
  if (durable) {
    const getDB = IDBFS.getDB;
    IDBFS.getDB = function (name, callback) {
      // The page opened the database while the game downloaded: taken as the layer's own
      // connection when it is the one the layer would open, else closed and opened again.
      const early = name === dir ? page.savesDatabase : null;
      if (early) {
        page.savesDatabase = null;
        early.then(function (db) {
          const same = db && db.version === IDBFS.DB_VERSION &&
            db.objectStoreNames.contains(IDBFS.DB_STORE_NAME);
          if (same && !IDBFS.dbs[name]) {
            IDBFS.dbs[name] = db;
          } else if (db) {
            db.close();
          }
          IDBFS.getDB(name, callback);
        });
        return;
      }
      getDB(name, function (err, db) {
        if (db && !db.stackfallWatched) {
          db.stackfallWatched = true;
          const open = db.transaction.bind(db);
          db.transaction = function (names, mode) {
            const t = open(names, mode);
            t.addEventListener('abort', function () {
              if (!onAbort) return;
              // The layer counts its syncs in flight down only in the callback it never gets.
              if (FS.syncFSRequests > 0) FS.syncFSRequests--;
              onAbort(t.error || new Error('the write-back was aborted'));
            });
            return t;
          };
        }
        callback(err, db);
      });
    };
  }
  if (!durable) setProblem('this window keeps no storage');
  // Set once the browser has held a save; what it clears with the saves it may keep, so a fresh
  // start after that is one the player is told about.
  const remembered = function (key, value) {
    try {
      if (value !== undefined) localStorage.setItem(key, value);
      return localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  };
  const keepAsking = function () {
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage
      .persisted()
      .then(function (kept) {
        return kept || navigator.storage.persist();
      })
      .then(function (kept) {
        if (kept || remembered('stackfall-told-keep')) return;
        remembered('stackfall-told-keep', '1');
        say('Add the game to the home screen to keep your saves');
      })
      .catch(function () {});
  };
  addRunDependency('stackfall-saves');
  const readBack = function () {
    if (!durable) {
      removeRunDependency('stackfall-saves');
      return;
    }
    FS.syncfs(true, function (err) {
      if (err) {
        console.warn('stackfall: the saved games could not be read back', err);
        setProblem('this window keeps no storage');
      } else {
        let found = true;
        try {
          FS.stat(dir + '/settings.db');
        } catch (e) {
          found = false;
        }
        if (!found && remembered('stackfall-saved')) {
          say('The browser cleared the saves: this is a fresh start');
        } else {
          keepAsking();
        }
      }
      removeRunDependency('stackfall-saves');
    });
  };
  // One tab of the origin owns the store: each tab plays on its own copy in memory, and two
  // would write back over each other. The owner holds this lock while it plays; another tab
  // says so and waits, and starts on the owner's last write-back once that tab is gone (also
  // what a reload sees while the page before it is still letting go). A waiting tab may ask
  // for the game ("Play here"): the owner then commits, writes back, lets go and says so, and
  // the asking tab starts on that write-back.
  page.ownsStore = false;
  const channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('stackfall-store') : null;
  page.canAsk = !!channel;
  let letGo = null;
  let asked = false;
  const holdWhilePlaying = function () {
    page.ownsStore = true;
    readBack();
    return new Promise(function (done) {
      letGo = done;
    });
  };
  const handOver = function () {
    if (!letGo) return;
    // A game still loading has written nothing yet, but it is about to: it hands over once it
    // runs, so that its first turns cannot write back over the asking tab's.
    if (!Module.calledRun || page.turns === 0) {
      asked = true;
      return;
    }
    asked = false;
    page.handedOver = true;
    const done = letGo;
    letGo = null;
    page.ownsStore = false;
    Module.ccall('stackfall_let_go', null, [], []);
    storage.whenWritten(function () {
      // From here the other tab's write-backs are the store's; this one's copy is old.
      storage.closed = true;
      done();
      if (page.onPlayingElsewhere) page.onPlayingElsewhere('Playing in another tab.');
    });
  };
  page.playHere = function () {
    if (channel) channel.postMessage('play-here');
  };
  // Asked while this tab was still loading: between turns, never inside one.
  page.handOverIfAsked = function () {
    if (asked) setTimeout(handOver, 0);
  };
  if (navigator.locks && navigator.locks.request) {
    if (channel) {
      channel.onmessage = function (e) {
        if (e.data === 'play-here') handOver();
      };
    }
    navigator.locks.request('stackfall-store', { ifAvailable: true }, function (lock) {
      if (lock) return holdWhilePlaying();
      if (page.onOpenElsewhere) page.onOpenElsewhere('The game is already open in another tab.');
      navigator.locks.request('stackfall-store', function () {
        if (page.onOwnStore) page.onOwnStore();
        return holdWhilePlaying();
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
    retryAt: 0, // after a failed write-back: when to try again though nothing changed
    closed: false, // handed over to another tab: nothing more is written back from here
    afterTurn: function () {
      if (!durable || storage.closed) return;
      const now = stamp();
      if (storage.seen === null) storage.seen = now; // what was just read back
      // While write-backs fail, one try each few seconds, whatever changed meanwhile.
      if (storage.retryAt > 0 && Date.now() < storage.retryAt) return;
      const retry = storage.retryAt > 0;
      if (now === storage.seen && !retry) return;
      storage.seen = now;
      storage.retryAt = 0;
      storage.sync();
    },
    // Once every commit so far is written back (a failed write is tried once more; if that
    // fails too, the storage holds what a reload would have read, and the game has said so).
    whenWritten: function (done) {
      if (!durable) return done();
      let tries = 0;
      const check = function () {
        if (storage.running || storage.again) return setTimeout(check, 10);
        const now = stamp();
        if ((now !== storage.seen || storage.retryAt > 0) && tries < 2) {
          tries++;
          storage.seen = now;
          storage.retryAt = 0;
          storage.sync();
          return setTimeout(check, 10);
        }
        done();
      };
      check();
    },
    sync: function () {
      if (storage.closed) return;
      if (storage.running) {
        storage.again = true;
        return;
      }
      storage.running = true;
      storage.started++;
      let finished = false;
      const finish = function (err) {
        // An aborted write-back may still call back later; it counts once.
        if (finished) return;
        finished = true;
        onAbort = null;
        storage.running = false;
        if (err) {
          storage.failed++;
          console.warn('stackfall: the game could not be saved to the browser', err);
          // Everything stays in memory; each later write-back takes all of it, and one is tried
          // now and then while nothing changes.
          const full = err && (err.name === 'QuotaExceededError' || /quota/i.test(String(err)));
          setProblem(full ? "the browser's storage is full" : 'the browser refused to store it');
          storage.retryAt = Date.now() + 5000;
        } else {
          storage.finished++;
          remembered('stackfall-saved', '1');
          setProblem('');
        }
        if (storage.again) {
          storage.again = false;
          storage.sync();
        }
      };
      onAbort = finish;
      FS.syncfs(false, finish);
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
    page.handOverIfAsked();
  };
  // A browser lets a page start its sound only inside a gesture, and a touch becomes one when
  // the finger lifts. SDL asks once, on the first touchstart, which on a phone is too early and
  // never asked again: each gesture asks until the sound runs.
  const startSound = function () {
    if (page.handedOver) return;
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
  // A link to a replay carries it in its fragment, which no server sees. The game takes it
  // once; the address then loses it, so a reload is the player's own game again. A link
  // opened while the page is open (pasted into the same tab) arrives the same way.
  const takeLink = function () {
    const fragment = location.hash.slice(1);
    if (!fragment.startsWith('replay=')) return;
    page.openedLink = fragment;
    history.replaceState(null, '', location.pathname + location.search);
  };
  takeLink();
  window.addEventListener('hashchange', takeLink);
  Module.stackfallPage = page;
});
