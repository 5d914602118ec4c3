// The page around the game: the letter-boxed canvas, the load screen, notes, the fullscreen button
// on phones, the back button as the game's back key, and the offline copy (service worker).
'use strict';

(function () {
  const kDesignWidth = 800;
  const kDesignHeight = 480;
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = document.getElementById('loading-fill');
  const loadingText = document.getElementById('loading-text');
  const note = document.getElementById('note');
  const fullscreenButton = document.getElementById('fullscreen');

  // The largest 800 x 480 box that fits the window, in CSS pixels; SDL follows the CSS size at the
  // screen's pixel density (this listener runs before SDL's own).
  function fitCanvas() {
    const scale = Math.min(window.innerWidth / kDesignWidth, window.innerHeight / kDesignHeight);
    canvas.style.width = Math.floor(kDesignWidth * scale) + 'px';
    canvas.style.height = Math.floor(kDesignHeight * scale) + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  function showNote(text) {
    note.textContent = text;
    note.hidden = false;
  }

  // No page gestures: pinch zoom, double-tap zoom, pull to refresh, long-press menus.
  for (const type of ['touchmove', 'gesturestart', 'dblclick', 'contextmenu']) {
    document.addEventListener(type, (event) => event.preventDefault(), { passive: false });
  }

  // The browser's back button and the phone's back gesture: one history entry of our own stays
  // in front, so going back gives the game its back key instead of leaving the page.
  history.replaceState({ silentpetal: 'base' }, '');
  history.pushState({ silentpetal: 'game' }, '');
  window.addEventListener('popstate', () => {
    history.pushState({ silentpetal: 'game' }, '');
    if (Module._sp_web_back) Module._sp_web_back();
  });

  // Phones get a fullscreen button (landscape where the browser allows locking it).
  const coarse = window.matchMedia('(pointer: coarse)').matches;
  const standalone = window.matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
  function updateFullscreenButton() {
    fullscreenButton.hidden = !coarse || standalone || !document.fullscreenEnabled || !!document.fullscreenElement;
  }
  fullscreenButton.addEventListener('click', () => {
    document.documentElement.requestFullscreen({ navigationUI: 'hide' })
      .then(() => screen.orientation && screen.orientation.lock ? screen.orientation.lock('landscape') : null)
      .catch(() => {});
  });
  document.addEventListener('fullscreenchange', updateFullscreenButton);
  updateFullscreenButton();

  function progress(fraction, text) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text) loadingText.textContent = text;
  }

  function registerOfflineCopy() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('offline copy unavailable:', error));
  }

  // The large files are fetched here, with progress, and kept in this build's offline cache as
  // they arrive (the service worker then only adds the small ones), so a first visit downloads
  // each file once. The program's code travels gzip-compressed (a third of its size) and is unpacked
  // here, so any static file host will do; without DecompressionStream the plain file is fetched.
  const kCacheName = 'silentpetal-@CONTENT_HASH@';
  const loaded = new Map();
  const totals = new Map();

  function showDownload() {
    let got = 0;
    let all = 0;
    for (const [name, total] of totals) {
      got += loaded.get(name) || 0;
      all += total;
    }
    if (all > 0) progress(got / all, '正在下载 ' + (got / 1048576).toFixed(1) + ' / ' + (all / 1048576).toFixed(1) + ' MB');
  }

  async function download(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    totals.set(name, Number(response.headers.get('Content-Length')) || 0);
    const reader = response.body.getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      size += value.length;
      loaded.set(name, size);
      showDownload();
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    keepOffline(name, bytes, response.headers.get('Content-Type'));
    return bytes;
  }

  function keepOffline(name, bytes, type) {
    if (!('caches' in window)) return;
    caches.open(kCacheName)
      .then((cache) => cache.put(name, new Response(bytes, { headers: { 'Content-Type': type || 'application/octet-stream' } })))
      .catch((error) => console.warn('offline copy of ' + name + ' not kept:', error));
  }

  async function downloadProgram() {
    if (typeof DecompressionStream === 'function') {
      try {
        const packed = await download('silentpetal.wasm.gz');
        return await new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
      } catch (error) {
        console.warn('compressed program unavailable, fetching the plain one:', error);
      }
    }
    return (await download('silentpetal.wasm')).buffer;
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(src + ' did not load'));
      document.body.appendChild(script);
    });
  }

  // The pictures of one language travel in a pack of their own; the page fetches the pack of the
  // language the game will show: the one it showed last time here, else the browser's. When the
  // game settles on the other (a choice stored in the save, or the player's in the settings), the
  // page reloads once, after the save is written, to fetch that pack instead.
  const kLanguageKey = 'silentpetal-language';
  const kReloadKey = 'silentpetal-reloaded-for';

  function readStorage(storage, key) {
    try {
      return window[storage].getItem(key);
    } catch (error) {
      return null;  // storage refused (some private modes)
    }
  }

  function writeStorage(storage, key, value) {
    try {
      if (value === null) window[storage].removeItem(key);
      else window[storage].setItem(key, value);
      return true;
    } catch (error) {
      return false;
    }
  }

  // As the game reads a language tag: its primary subtag decides ("en-GB" is English).
  function browserLanguage() {
    return (navigator.language || '').split(/[-_]/)[0].toLowerCase() === 'en' ? 'en' : 'zh';
  }

  function packLanguage() {
    const kept = readStorage('localStorage', kLanguageKey);
    return kept === 'zh' || kept === 'en' ? kept : browserLanguage();
  }

  // The pack the page wants, and the one it got: offline, a pack never fetched is not at hand and
  // the other one (kept from an earlier visit) stands in until the page is online again.
  const wanted = packLanguage();
  let pack = wanted;

  function reloadWhenSaved() {
    if (Module.spStoreIdle && !Module.spStoreIdle()) {
      setTimeout(reloadWhenSaved, 50);
      return;
    }
    location.reload();
  }

  // Called by the game with "zh" or "en" at launch and whenever the player chooses a language.
  function languageChosen(tag) {
    writeStorage('localStorage', kLanguageKey, tag);
    if (tag === pack) {
      writeStorage('sessionStorage', kReloadKey, null);
      return;
    }
    // Once per language and tab: where the choice cannot be kept, or its pack cannot be fetched,
    // the game shows its language with the pictures at hand rather than reloading for ever.
    if (tag === wanted) {
      console.warn('language: the ' + tag + ' pictures could not be fetched; the others stand in');
      return;
    }
    if (readStorage('sessionStorage', kReloadKey) === tag || !writeStorage('sessionStorage', kReloadKey, tag)) {
      console.warn('language: the ' + tag + ' pictures are not loaded and the page cannot keep the choice');
      return;
    }
    loading.hidden = false;
    progress(1, tag === 'en' ? 'Switching to English…' : '正在切换到中文…');
    reloadWhenSaved();
  }

  let program = null;
  window.Module = {
    canvas: canvas,
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(program, imports)
        .then((result) => receive(result.instance, result.module))
        .catch((error) => {
          loadingText.textContent = '载入失败：' + error;
          console.error(error);
        });
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      if (text) progress(1, '正在启动…');
    },
    spShowNote: showNote,
    spLanguage: languageChosen,
    spFirstFrame: () => {
      window.spFirstFrameTime = performance.now();
      loading.hidden = true;
      registerOfflineCopy();
    },
    onAbort: (what) => showNote('游戏无法运行：' + what),
  };
  // A language's pictures and their loader (fetched through download() too, so that the offline
  // copy has it).
  function downloadPack(language) {
    return Promise.all([download('silentpetal-' + language + '.data'), download('resources-' + language + '.js')]);
  }

  function downloadWantedPack() {
    return downloadPack(wanted).catch((error) => {
      console.warn('language: the ' + wanted + ' pack is not at hand (' + error.message + '); trying the other');
      pack = wanted === 'en' ? 'zh' : 'en';
      for (const name of ['silentpetal-' + wanted + '.data', 'resources-' + wanted + '.js']) totals.delete(name);
      return downloadPack(pack);
    }).then((files) => {
      Module.spPack = pack;  // for the tests
      return files;
    });
  }

  Promise.all([download('silentpetal.data'), downloadWantedPack(), downloadProgram()])
    .then(([resources, [packed, packLoader], code]) => {
      program = code;
      // The packages' loaders take the bytes already here instead of fetching them.
      const preloaded = { 'silentpetal.data': resources, ['silentpetal-' + pack + '.data']: packed };
      Module.getPreloadedPackage = (name) => preloaded[name] ? preloaded[name].buffer : null;
      progress(1, '正在启动…');
      const packScript = URL.createObjectURL(new Blob([packLoader], { type: 'text/javascript' }));
      return loadScript('resources.js').then(() => loadScript(packScript)).then(() => loadScript('silentpetal.js'));
    })
    .catch((error) => {
      loadingText.textContent = '载入失败：' + error.message;
      console.error(error);
    });

  window.addEventListener('error', (event) => {
    if (!loading.hidden) loadingText.textContent = '载入失败：' + (event.message || '未知错误');
  });
})();
