// The browser's side of platform/web/browser.h. Each call is guarded so the program still runs
// in a page that did not load storage.js.
mergeInto(LibraryManager.library, {
  // SDL's audio calls these from the page and throws at start without them.
  stackfall_sync_saves__deps: ['$autoResumeAudioContext', '$dynCall'],
  stackfall_sync_saves: function () {
    if (Module.stackfallStorage) Module.stackfallStorage.afterTurn();
  },

  stackfall_storage_generation: function () {
    const page = Module.stackfallPage;
    return page ? page.storageGeneration | 0 : 0;
  },

  // 0: why saves do not last here, 1: the word said once. Copied into `buffer` of `size`
  // bytes; returns the bytes the whole text needs.
  stackfall_storage_text: function (which, buffer, size) {
    const page = Module.stackfallPage;
    const text = (page && (which === 0 ? page.storageProblem : page.storageWord)) || '';
    stringToUTF8(text, buffer, size);
    return lengthBytesUTF8(text);
  },

  stackfall_take_return: function () {
    const page = Module.stackfallPage;
    if (!page || !page.returned) return 0;
    page.returned = false;
    return 1;
  },

  stackfall_set_audio: function (running) {
    // SDL keeps its audio state on Module; its own scripts name it only locally.
    const ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!ctx) return;
    if (running && ctx.state === 'suspended') ctx.resume();
    if (!running && ctx.state === 'running') ctx.suspend();
  },

  // SDL's audio node calls back into the program with the device it was opened for, and an
  // event already queued still arrives after that device closed. When a window closes and the
  // next one opens in the same turn, the new device is there and the call would reach the freed
  // one: each node passes on only while it is still the one playing.
  stackfall_guard_audio: function () {
    // SDL keeps its audio state on Module (its own scripts name it locally).
    const audio = Module['SDL2'] && Module['SDL2'].audio;
    const node = audio && audio.scriptProcessorNode;
    if (!node || node.stackfallGuarded) return;
    const play = node.onaudioprocess;
    if (!play) return;
    node.onaudioprocess = function (e) {
      const now = Module['SDL2'] && Module['SDL2'].audio;
      if (!now || now.scriptProcessorNode !== node) return;
      play.call(this, e);
    };
    node.stackfallGuarded = true;
  },

  // Copies `s` at once (execCommand answers synchronously inside the tap's activation), or
  // hands it to the clipboard's own call, which answers later; true when the copy is known done.
  $stackfallCopyText: function (s) {
    let copied = false;
    try {
      const area = document.createElement('textarea');
      area.value = s;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.appendChild(area);
      area.select();
      copied = document.execCommand('copy');
      area.remove();
    } catch (e) {
      copied = false;
    }
    if (!copied && navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(s).catch(() => {});
    }
    return copied;
  },

  // A copy the game can report at once, then the share sheet on browsers that have one.
  stackfall_share__deps: ['$stackfallCopyText'],
  stackfall_share: function (text) {
    const s = UTF8ToString(text);
    const copied = stackfallCopyText(s);
    if (navigator.share) navigator.share({ url: s }).catch(() => {});
    return copied ? 1 : 0;
  },

  // A link to this page, which plays what its fragment holds (if any): copied at once (inside the tap's
  // activation, so the game can say so), then offered to the share sheet where the browser has
  // one. 1: copied, 2: offered to share, 3: both, 0: neither.
  stackfall_share_link__deps: ['$stackfallCopyText'],
  stackfall_share_link: function (text, fragment) {
    const words = UTF8ToString(text);
    const after = UTF8ToString(fragment);
    const url = location.origin + location.pathname + (after ? '#' + after : '');
    let done = stackfallCopyText(words ? words + '\n' + url : url) ? 1 : 0;
    if (navigator.share) {
      navigator.share(words ? { text: words, url: url } : { url: url }).catch(() => {});
      done |= 2;
    }
    return done;
  },

  // The bytes of the replay link the page was opened with, or -1 while none is waiting.
  stackfall_link_length: function () {
    const page = Module.stackfallPage;
    if (!page || typeof page.openedLink !== 'string') return -1;
    return lengthBytesUTF8(page.openedLink);
  },

  stackfall_take_link: function (buffer, size) {
    const page = Module.stackfallPage;
    if (!page || typeof page.openedLink !== 'string') return;
    stringToUTF8(page.openedLink, buffer, size);
    page.openedLink = undefined;
  },

  // A file for the player: a download at once (inside the tap's activation), then the share
  // sheet on browsers that can share files. 0: neither, 1: downloaded, 2: offered to share too.
  stackfall_share_file: function (name, contents, length) {
    const fileName = UTF8ToString(name);
    const body = UTF8ToString(contents, length);
    let done = 0;
    try {
      const blob = new Blob([body], { type: 'text/plain' });
      const url = URL.createObjectURL(blob);
      const link = document.createElement('a');
      link.href = url;
      link.download = fileName;
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      done = 1;
      if (navigator.canShare && navigator.share && typeof File !== 'undefined') {
        const file = new File([blob], fileName, { type: 'text/plain' });
        if (navigator.canShare({ files: [file] })) {
          navigator.share({ files: [file], title: fileName }).catch(() => {});
          done = 2;
        }
      }
    } catch (e) {
      // A page without downloads keeps what it managed.
    }
    return done;
  },

  // The browser's file picker, opened in the turn after the player's tap (still inside the
  // tap's activation); the chosen file's text waits for the program on the page.
  stackfall_choose_file: function () {
    const page = Module.stackfallPage;
    if (!page) return 0;
    try {
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = '.json,application/json,text/plain';
      input.style.display = 'none';
      input.addEventListener('change', function () {
        const file = input.files && input.files[0];
        input.remove();
        if (!file) return;
        // No progress file comes near this; a bigger one is refused all the same.
        file
          .slice(0, 300 * 1024)
          .text()
          .then(function (text) {
            page.chosenFile = text;
          })
          .catch(function () {
            page.chosenFile = '';
          });
      });
      document.body.appendChild(input);
      input.click();
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // The bytes of the chosen file's text, or -1 while none is waiting.
  stackfall_chosen_file_length: function () {
    const page = Module.stackfallPage;
    if (!page || typeof page.chosenFile !== 'string') return -1;
    return lengthBytesUTF8(page.chosenFile);
  },

  stackfall_take_chosen_file: function (buffer, size) {
    const page = Module.stackfallPage;
    if (!page || typeof page.chosenFile !== 'string') return;
    stringToUTF8(page.chosenFile, buffer, size);
    page.chosenFile = undefined;
  },

  stackfall_page_seed: function () {
    // Whole numbers a double holds exactly; anything else deals from fresh entropy.
    const v = new URLSearchParams(location.search).get('seed');
    const n = v === null || v === '' ? -1 : Number(v);
    return Number.isSafeInteger(n) && n >= 0 ? n : -1;
  },

  // SDL sizes the canvas by the device pixel ratio. Past 2 the art, painted on the CPU at the
  // canvas's resolution, and every frame's fill cost grow with the square of the ratio while a
  // phone's eye no longer tells the difference: a phone at 3 draws at 2 and the browser scales.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    const ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1;
    return Math.min(ratio, 2);
  },

  // The page makes the drawing context, and asks it to keep its picture: a frame then draws
  // only what changed, instead of the whole canvas again on the CPU of a phone without a GPU.
  stackfall_canvas_keeps_picture: function () {
    const gl = Module.preinitializedWebGLContext;
    const kept = gl && gl.getContextAttributes && gl.getContextAttributes();
    return kept && kept.preserveDrawingBuffer ? 1 : 0;
  },

  // A browser without the vibration API, or one that has it only in name (a desktop's), has
  // no vibration to offer.
  stackfall_can_vibrate: function () {
    return typeof navigator.vibrate === 'function' ? 1 : 0;
  },

  // Before the player's first gesture the browser refuses, with a warning; a hidden page's
  // buzz would come from nowhere.
  stackfall_vibrate: function (ms) {
    if (typeof navigator.vibrate !== 'function' || document.hidden) return;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    navigator.vibrate(ms);
  },

  // A phone's or a tablet's finger, rather than a mouse.
  stackfall_touch_first: function () {
    return typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches ? 1 : 0;
  },

  stackfall_report_turn: function (frames, ms) {
    if (Module.stackfallPage) Module.stackfallPage.onTurn(frames, ms);
  },

  // The safe-area insets (top, right, bottom, left) and the canvas's width, in CSS px, into
  // five floats at `out`. Read from a hidden element padded by them: at once after a resize,
  // and every half second besides (a browser may change them without one).
  stackfall_safe_area: function (out) {
    let area = Module.stackfallSafeArea;
    if (!area) {
      const probe = document.createElement('div');
      probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;' +
        'pointer-events:none;padding:env(safe-area-inset-top) env(safe-area-inset-right) ' +
        'env(safe-area-inset-bottom) env(safe-area-inset-left)';
      document.body.appendChild(probe);
      area = Module.stackfallSafeArea = { probe: probe, stale: true, turns: 0, values: [0, 0, 0, 0, 0] };
      const stale = function () { area.stale = true; };
      window.addEventListener('resize', stale);
      window.addEventListener('orientationchange', stale);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', stale);
    }
    if (area.stale || ++area.turns >= 30) {
      area.stale = false;
      area.turns = 0;
      const s = getComputedStyle(area.probe);
      const canvas = Module.canvas;
      area.values = [parseFloat(s.paddingTop) || 0, parseFloat(s.paddingRight) || 0,
        parseFloat(s.paddingBottom) || 0, parseFloat(s.paddingLeft) || 0,
        canvas ? canvas.clientWidth : 0];
    }
    for (let i = 0; i < 5; i++) HEAPF32[(out >> 2) + i] = area.values[i];
  },
});
