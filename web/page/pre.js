// Runs inside the program's module before main(): the save folder is filled from IndexedDB first,
// so the game starts with the player's store; copies back after every store write.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var kSaveDirectory = '/save';
  var kOpenTimeoutMs = 5000;  // some private modes never answer
  Module.spStoreAvailable = false;

  function unavailable(why) {
    console.warn('save: IndexedDB unavailable (' + why + '); the game runs without saving');
    if (Module.spShowNote) Module.spShowNote('浏览器不允许保存：本次进度不会保留。');
  }

  // Without IndexedDB, mounting IDBFS would abort the whole program.
  var hasIndexedDb = false;
  try {
    hasIndexedDb = typeof indexedDB !== 'undefined' && !!indexedDB;
  } catch (error) {
    hasIndexedDb = false;  // some private modes throw on the mere access
  }
  if (!hasIndexedDb) {
    unavailable('no IndexedDB');
    return;
  }
  try {
    FS.mkdir(kSaveDirectory);
    FS.mount(IDBFS, {}, kSaveDirectory);
  } catch (error) {
    unavailable(String(error));
    return;
  }
  addRunDependency('save-folder');
  var settled = false;
  function settle(error) {
    if (settled) return;
    settled = true;
    if (error) unavailable(String(error && error.message || error));
    else Module.spStoreAvailable = true;
    removeRunDependency('save-folder');
  }
  setTimeout(function () { settle('timeout'); }, kOpenTimeoutMs);
  FS.syncfs(true, settle);

  // One copy in flight, at most one more behind it; spStoreIdle tells tests a write is in.
  var copying = false;
  var again = false;
  Module.spStoreIdle = function () { return !copying && !again; };
  Module.spFlushStore = function () {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error && Module.spShowNote) Module.spShowNote('进度未能保存：' + String(error && error.message || error));
      if (again) {
        again = false;
        Module.spFlushStore();
      }
    });
  };
});
