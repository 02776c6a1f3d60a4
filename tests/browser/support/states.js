// Answers of the program, in their JSON form. Each builder gives a healthy default to override.

/** 12 June 2025, 15:30 in Paris. */
export const NOW = Date.parse("2025-06-12T15:30:00+02:00") / 1000;
export const HOUR = 3600;
export const DAY = 24 * HOUR;
export const MIB = 1024 ** 2;
export const GIB = 1024 ** 3;

export const LOGIN_URL = "https://cloud.example/login?a=1&b=<2>";

export function folder({ name = "Documents", ...changes } = {}) {
  return {
    id: 1,
    name,
    local_path: `C:\\Users\\Claire\\${name}`,
    remote_path: `Sauvegardes PC/ACCUEIL/${name}`,
    state: "ok",
    files: 120,
    bytes: 3 * GIB,
    error_count: 0,
    unverified_count: 0,
    errors: [],
    last_success_at: NOW - 300,
    last_verify_at: NOW - 3 * HOUR,
    last_error: null,
    pending_deletions: 0,
    held_revision: 0,
    unrestored: 0,
    unrestored_revision: 0,
    busy: false,
    failure: null,
    ...changes,
  };
}

export function account(changes = {}) {
  return {
    display_name: "Claire Martin",
    login: "claire@cabinet.example",
    used: 42 * GIB,
    total: 100 * GIB,
    free: 58 * GIB,
    ...changes,
  };
}

export function connected({ overall, live, ...changes } = {}) {
  return {
    version: "0.1.8",
    kind: "poste",
    computer: "ACCUEIL",
    service_error: null,
    connected: true,
    account: account(),
    login_url: null,
    login_error: null,
    overall: {
      level: "ok",
      title: "Tous vos dossiers sont protégés",
      detail: "Chaque fichier envoyé est vérifié par Nimbrale.",
      ...overall,
    },
    live: {
      running: true,
      busy_folder: null,
      current: null,
      offline_since: null,
      retry_at: null,
      wait_until: null,
      auth_lost: false,
      engine_error: null,
      failures: {},
      ...live,
    },
    folders: [folder()],
    now: NOW,
    ...changes,
  };
}

export function disconnected(changes = {}) {
  const overall = { level: "off", title: "Non connecté", detail: "" };
  return connected({ connected: false, account: null, folders: [], overall, ...changes });
}

export const fileError = (rel, message, from_check = false) => ({
  rel,
  message,
  attempts: 1,
  last_at: NOW,
  from_check,
});
export const remoteDir = (rel) => ({ rel, is_dir: true, size: 0, mtime: NOW });
export const remoteFile = (rel, size = 2048, mtime = NOW) => ({ rel, is_dir: false, size, mtime });
export const version = (id, mtime, size = 2048) => ({ id, size, mtime });

export function trashItem(id, rel, changes = {}) {
  return { id, rel, is_dir: false, size: 2048, deleted_at: NOW - DAY, ...changes };
}

export function restored({ files = 1, identical = 0, beside = 0 } = {}) {
  const renamed = Array(beside).fill(["a.txt", "a (restauré).txt"]);
  return { report: { files, bytes: 0, identical, renamed }, open: "C:\\Restauré" };
}
