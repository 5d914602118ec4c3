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

  // The program's code travels gzip-compressed (a third of its size) and is unpacked here, so any
  // static file host will do; a browser without DecompressionStream fetches the plain file.
  async function fetchProgram() {
    if (typeof DecompressionStream === 'function') {
      try {
        const packed = await fetch('silentpetal.wasm.gz');
        if (packed.ok) return await new Response(packed.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
      } catch (error) {
        console.warn('compressed program unavailable, fetching the plain one:', error);
      }
    }
    const plain = await fetch('silentpetal.wasm');
    if (!plain.ok) throw new Error('silentpetal.wasm: HTTP ' + plain.status);
    return plain.arrayBuffer();
  }

  window.Module = {
    canvas: canvas,
    instantiateWasm: (imports, receive) => {
      fetchProgram()
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receive(result.instance, result.module))
        .catch((error) => {
          loadingText.textContent = '载入失败：' + error;
          console.error(error);
        });
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // The packaged resources report "Downloading data... (loaded/total)".
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) progress(Number(m[1]) / Number(m[2]), '正在下载 ' + Math.round(Number(m[2]) / 1048576) + ' MB…');
      else if (text) progress(1, '正在启动…');
    },
    spShowNote: showNote,
    spFirstFrame: () => {
      window.spFirstFrameTime = performance.now();
      loading.hidden = true;
      registerOfflineCopy();
    },
    onAbort: (what) => showNote('游戏无法运行：' + what),
  };
  window.addEventListener('error', (event) => {
    if (!loading.hidden) loadingText.textContent = '载入失败：' + (event.message || '未知错误');
  });
})();
