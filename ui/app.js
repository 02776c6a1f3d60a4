// The window's page. It keeps no truth of its own: it draws the state that the program answers
// every second, and turns each control into one command. The program is reached only through
// `window.nimbrale.invoke(command, args)`, which resolves with a value or rejects with a French text.
//
// Sections: markup, formatting, commands and toasts, focus and overlays, welcome view, account,
// status box, folder cards, folder actions, restore dialog, restoring, polling, events.
"use strict";

/** The last state that the program answered; null until the first answer. */
let state = null;

// ---- Markup ----

const NBSP = "\u00a0";

const $ = (id) => document.getElementById(id);

function show(id, visible) {
  $(id).hidden = !visible;
}

/** Leaves an equal text alone, which a screen reader would otherwise announce at every poll. */
function setText(id, text) {
  const typeset = frenchSpacing(text);
  if ($(id).textContent !== typeset) $(id).textContent = typeset;
}

const ENTITIES = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

function esc(text) {
  return String(text ?? "").replace(/[&<>"']/g, (character) => ENTITIES[character]);
}

/** Markup that is safe to insert. Only `html` makes it. */
class Markup {
  constructor(source) {
    this.source = source;
  }
}

/**
 * Template tag. Names come from the disk and the server, so every value is escaped by default. The
 * page's own words, in the literals, are typeset.
 */
function html(literals, ...values) {
  return new Markup(String.raw({ raw: literals.map(frenchSpacing) }, ...values.map(sourceOf)));
}

function sourceOf(value) {
  if (Array.isArray(value)) return value.map(sourceOf).join("");
  return value instanceof Markup ? value.source : esc(value);
}

function fill(id, markup) {
  $(id).innerHTML = sourceOf(markup);
}

/** What `paint` last wrote, by element id. */
const painted = new Map();

/** Like `fill`, for the regions that are redrawn at every poll. */
function paint(id, markup) {
  const source = sourceOf(markup);
  if (painted.get(id) === source) return;
  const template = document.createElement("template");
  template.innerHTML = source;
  patch($(id), template.content);
  painted.set(id, source);
}

/**
 * Gives `parent` the content of `model`, keeping the elements that are still there. During an
 * upload the cards change every second; replacing them would drop the focus and swallow clicks.
 */
function patch(parent, model) {
  const spare = [...parent.children];
  const wanted = [...model.childNodes].map((node) => {
    const index = node instanceof Element ? spare.findIndex((old) => sameElement(old, node)) : -1;
    if (index < 0) return node;
    const [kept] = spare.splice(index, 1);
    if (!kept.isEqualNode(node)) patch(kept, node);
    return kept;
  });
  for (const node of [...parent.childNodes]) {
    if (!wanted.includes(node)) node.remove();
  }
  wanted.forEach((node, index) => {
    const present = parent.childNodes[index] ?? null;
    if (present !== node) parent.insertBefore(node, present);
  });
}

/** Same tag and attributes, apart from the two that follow the user rather than the state. */
function sameElement(one, other) {
  const bare = (element) => {
    const copy = element.cloneNode(false);
    copy.removeAttribute("disabled");
    copy.removeAttribute("open");
    return copy;
  };
  return bare(one).isEqualNode(bare(other));
}

/** `data` becomes the button's data attributes, which tell the click listeners what to do. */
function button(label, classes, data) {
  const attributes = Object.entries(data).map(([name, value]) => html` data-${name}="${value}"`);
  return html`<button class="${classes}" ${attributes}>${label}</button>`;
}

const SMALL = "btn btn-sm";
const SMALL_PRIMARY = "btn btn-sm btn-primary";
const SPINNER = html`<span class="spinner"></span>`;

function icon(classes, paths) {
  return html`<svg class="icon ${classes}" viewBox="0 0 24 24" aria-hidden="true">${paths}</svg>`;
}

const FOLDER_OUTLINE =
  "M3 6.5a2 2 0 0 1 2-2h4L11.5 7H19a2 2 0 0 1 2 2v8.5a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z";
const FILE_OUTLINE = "M13.5 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8.5zv5.5H19";
const CARD_ICON = icon("", html`<path d="${FOLDER_OUTLINE}M9 13.3l2.2 2.2 4-4.4" />`);
const DIR_ICON = icon("ico-dir", html`<path class="tinted" d="${FOLDER_OUTLINE}" />`);
const FILE_ICON = icon("ico-file", html`<path d="${FILE_OUTLINE}" />`);

// ---- Formatting ----

const LOCALE = "fr-FR";
const MINUTE = 60;
const HOUR = 3600;
const DAY = 86400;
const SIZE_UNITS = ["octets", "Ko", "Mo", "Go", "To"];

const isServer = () => state?.kind === "serveur";
const pc = () => (isServer() ? "ce serveur" : "ce PC");
/** Of the computer, after "du" or "de la": "du PC", "du serveur". */
const ofPc = () => (isServer() ? "du serveur" : "du PC");
const quoted = (name) => `«${NBSP}${name}${NBSP}»`;
const agree = (n, word) => (n > 1 ? `${word}s` : word);
/** The one way to write a count: "1 001 fichiers", thousands apart, the number kept with its noun. */
const number = (n) => n.toLocaleString(LOCALE);
const plural = (n, word) => `${number(n)}${NBSP}${agree(n, word)}`;

/** No line of a French sentence may begin with « : ; ? ! » » or end with « «. */
function frenchSpacing(text) {
  return String(text ?? "")
    .replace(/ (?=[:;?!»])/g, NBSP)
    .replace(/« /g, `«${NBSP}`);
}

/** A refusal of the program is a clause: the user reads a sentence. */
function sentence(text) {
  const trimmed = String(text).trim();
  const capital = `${trimmed.charAt(0).toUpperCase()}${trimmed.slice(1)}`;
  return /[.!?…]$/.test(capital) ? capital : `${capital}.`;
}
const baseName = (rel) => rel.slice(rel.lastIndexOf("/") + 1);
const parentPath = (rel) => rel.slice(0, Math.max(0, rel.lastIndexOf("/")));

function size(bytes) {
  if (bytes === null || bytes === undefined) return "";
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const maximumFractionDigits = value < 10 ? 1 : 0;
  const amount =
    unit === 0 ? number(value) : value.toLocaleString(LOCALE, { maximumFractionDigits });
  return `${amount}${NBSP}${SIZE_UNITS[unit]}`;
}

function ago(ts) {
  if (!ts) return "jamais";
  const elapsed = (state?.now ?? Date.now() / 1000) - ts;
  if (elapsed < MINUTE) return "à l'instant";
  if (elapsed < HOUR) return `il y a ${Math.floor(elapsed / MINUTE)}${NBSP}min`;
  if (elapsed < DAY) return `il y a ${Math.floor(elapsed / HOUR)}${NBSP}h`;
  return dateTime(ts);
}

// Built once: a listing formats thousands of dates, and making a format is the costly part.
const TIME = new Intl.DateTimeFormat(LOCALE, { hour: "2-digit", minute: "2-digit" });
const DATE = new Intl.DateTimeFormat(LOCALE, { day: "numeric", month: "short" });
const DATE_WITH_YEAR = new Intl.DateTimeFormat(LOCALE, {
  day: "numeric",
  month: "short",
  year: "numeric",
});

/** "aujourd'hui à 15:30", "hier à 09:05", "8 mai 2024 à 15:30". */
function dateTime(ts) {
  const moment = new Date(ts * 1000);
  return `${dayName(moment)} à ${TIME.format(moment)}`;
}

/** As `dateTime`, after a verb: "supprimé le 8 mai à 15:30", "supprimé hier à 09:05". */
function onDate(ts) {
  const text = dateTime(ts);
  return /^\d/.test(text) ? `le ${text}` : text;
}

/** "14 h 05". */
function hourAndMinute(ts) {
  const moment = new Date(ts * 1000);
  return `${moment.getHours()}${NBSP}h${NBSP}${String(moment.getMinutes()).padStart(2, "0")}`;
}

function dayName(moment) {
  const today = new Date();
  const yesterday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1);
  if (moment.toDateString() === today.toDateString()) return "aujourd'hui";
  if (moment.toDateString() === yesterday.toDateString()) return "hier";
  return (moment.getFullYear() === today.getFullYear() ? DATE : DATE_WITH_YEAR).format(moment);
}

// ---- Commands and toasts ----

const TOAST_MS = 6000;
const ERROR_TOAST_MS = 9000;

let toastTimer = null;

function invoke(command, args = {}) {
  return window.nimbrale.invoke(command, args);
}

/**
 * Runs a command for the user, with `busyButton` disabled meanwhile. A refusal is shown, then
 * passed on, so that the caller never gets to announce a success. A service that has stopped
 * answering is told, lastingly, by the window itself: a toast would say less and go away.
 */
async function call(command, args, busyButton) {
  const hadFocus = document.activeElement === busyButton;
  if (busyButton) busyButton.disabled = true;
  try {
    return await invoke(command, args);
  } catch (refusal) {
    await refresh();
    if (!state?.service_error) toast(sentence(refusal), { error: true });
    throw refusal;
  } finally {
    if (busyButton) busyButton.disabled = false;
    if (hadFocus) rescueFocus(busyButton);
  }
}

const openWeb = (page) => call("open_web", { page });
const openPath = (path) => call("open_path", { path });

/**
 * `action`, when given, is a `{ label, run }` offered as a link after the message. A `lasting`
 * message stays until the user closes it.
 */
function toast(message, { error = false, action = null, lasting = false } = {}) {
  const link = action && html`<button id="toast-action" class="link">${action.label}</button>`;
  const close = lasting
    ? html`<button id="toast-close" class="icon-btn" aria-label="Fermer">✕</button>`
    : null;
  fill("toast", [html`<span>${frenchSpacing(message)}</span>`, link, close]);
  $("toast-action")?.addEventListener("click", () => {
    hideToast();
    action.run();
  });
  $("toast-close")?.addEventListener("click", hideToast);
  $("toast").classList.toggle("err", error);
  show("toast", true);
  clearTimeout(toastTimer);
  if (!lasting) toastTimer = setTimeout(hideToast, error ? ERROR_TOAST_MS : TOAST_MS);
}

function hideToast() {
  clearTimeout(toastTimer);
  show("toast", false);
  if (overlay) rescueFocus(overlay.firstControl);
}

// ---- Focus and overlays ----

const isDisplayed = (element) => element.getClientRects().length > 0;

function controlsOf(id) {
  return [...$(id).querySelectorAll("button:enabled, input")].filter(isDisplayed);
}

/** Gives the focus to `heir` if the control that held it was disabled, hidden or removed. */
function rescueFocus(heir) {
  const holder = document.activeElement;
  if (holder === document.body || !isDisplayed(holder)) heir.focus({ preventScroll: true });
}

/** Moves the focus one step forwards (1) or backwards (-1) around a ring of controls. */
function cycleFocus(controls, step) {
  const index = controls.indexOf(document.activeElement);
  const next = index < 0 ? Math.min(step, 0) : (index + step) % controls.length;
  controls.at(next).focus();
}

/** The overlay on display, or null. It blocks the views, so there is only one. */
let overlay = null;

function openOverlay(id, firstControl) {
  overlay = { id, firstControl, opener: document.activeElement };
  show(id, true);
  setViewsInert(true);
  firstControl.focus();
}

function closeOverlay() {
  show(overlay.id, false);
  setViewsInert(false);
  overlay.opener.focus();
  overlay = null;
}

function setViewsInert(inert) {
  $("view-welcome").inert = inert;
  $("view-main").inert = inert;
}

/** Resolves with whether the user confirmed. */
function confirmBox(title, text, label, danger) {
  const yes = $("confirm-yes");
  const no = $("confirm-no");
  setText("confirm-title", title);
  setText("confirm-text", text);
  setText("confirm-yes", label);
  yes.className = danger ? "btn btn-danger" : "btn btn-primary";
  openOverlay("confirm", yes);
  return new Promise((resolve) => {
    const answer = (event) => {
      yes.removeEventListener("click", answer);
      no.removeEventListener("click", answer);
      closeOverlay();
      resolve(event.currentTarget === yes);
    };
    yes.addEventListener("click", answer);
    no.addEventListener("click", answer);
  });
}

// ---- Welcome view ----

function renderWelcome() {
  const down = Boolean(state.service_error);
  const waiting = !down && Boolean(state.login_url);
  const error = down ? serviceDownText(state.service_error) : (state.login_error ?? "");
  if (!down) restoreCutByService = false;
  show("login-idle", !down && !waiting);
  show("login-wait", waiting);
  setText("login-error", error);
  show("login-error", error !== "");
}

/** Whether the service stopped answering while a restore was under way. */
let restoreCutByService = false;

function serviceDownText(error) {
  const services = "(Services Windows → « Nimbrale Serveur »)";
  if (restoreCutByService) {
    return (
      `${sentence(error)} La restauration en cours n'a pas pu se terminer. Redémarrez le ` +
      `service Nimbrale ${services}, puis relancez la restauration : seuls les fichiers ` +
      "manquants seront récupérés."
    );
  }
  return (
    `${sentence(error)} Vérifiez qu'il est démarré ${services} ; cette fenêtre se reconnecte ` +
    "d'elle-même."
  );
}

async function startLogin(busyButton) {
  await call("login_start", {}, busyButton);
  await refresh();
}

async function cancelLogin() {
  await call("login_cancel");
  await refresh();
}

async function copyLoginLink() {
  const url = state.login_url;
  try {
    await navigator.clipboard.writeText(url);
    toast("Lien copié : collez-le dans votre navigateur.");
  } catch {
    toast(url);
  }
}

// ---- Account ----

function renderAccount() {
  const login = state.account?.login ?? "";
  const name = state.account?.display_name || login;
  const [initial = ""] = name.trim();
  setText("avatar", initial.toUpperCase());
  setText("account-name", name);
  setText("menu-name", name);
  setText("menu-login", login);
}

function renderSpace() {
  const { used, total, free } = state.account ?? {};
  show("space", Boolean(total));
  if (!total) return;
  const percent = Math.min(100, (used / total) * 100);
  setText("space-text", `${size(used)} utilisés sur ${size(total)} · ${size(free)} libres`);
  $("space-bar").style.width = `${Math.max(1, percent)}%`;
  $("space-bar").classList.toggle("high", percent >= 85 && percent < 98);
  $("space-bar").classList.toggle("full", percent >= 98);

  // Other computers fill the same account, hence this one's share.
  const share = state.folders.reduce((sum, folder) => sum + (folder.bytes ?? 0), 0);
  setText("space-note", `Dont ${pc()} : ${size(share)} (dossiers protégés)`);
  show("space-note", state.folders.length > 0);
}

async function openMenu() {
  show("account-menu", true);
  $("account-btn").setAttribute("aria-expanded", "true");
  try {
    $("autostart").checked = await invoke("get_autostart");
  } catch {
    // The user asked for the menu, not for this: the switch stays as it was.
  }
}

function closeMenu() {
  if ($("account-menu").contains(document.activeElement)) $("account-btn").focus();
  show("account-menu", false);
  $("account-btn").setAttribute("aria-expanded", "false");
}

async function changeAutostart() {
  const enabled = $("autostart").checked;
  try {
    await call("set_autostart", { enabled });
  } catch {
    $("autostart").checked = !enabled;
    return;
  }
  if (!enabled) {
    toast(
      "Nimbrale ne démarrera plus avec Windows : vos dossiers ne seront protégés qu'après l'avoir ouvert.",
    );
  }
}

async function logout() {
  const confirmed = await confirmBox(
    `Déconnecter ${pc()} ?`,
    `La protection de vos dossiers s'arrête sur ${pc()} et son accès à Nimbrale est retiré. ` +
      "Vos fichiers restent sur Nimbrale.",
    "Déconnecter",
    true,
  );
  if (!confirmed) return;
  closeMenu();
  await call("logout");
  await refresh();
}

// ---- Status box ----

// The state tells these two situations by their title only: keep them in step with the backend.
const OFFLINE_TITLE = "Hors ligne";
const WAIT_TITLE = "Nimbrale demande d'attendre";
const SPACE_FULL_TITLE = "Espace Nimbrale plein";

function renderStatus() {
  $("status").dataset.level = state.overall.level;
  setText("status-title", state.overall.title);
  setText("status-detail", statusDetail());
  paint("status-actions", statusActions());
}

function statusDetail() {
  const { level, title, detail } = state.overall;
  if (level === "ok") {
    const oldest = Math.min(...state.folders.map((folder) => folder.last_success_at ?? 0));
    if (oldest) return `Dernière synchronisation complète : ${ago(oldest)}. ${detail}`;
  }
  if (title === WAIT_TITLE && state.live.wait_until) {
    return `Nimbrale demande d'attendre${NBSP}; prochain envoi à ${hourAndMinute(state.live.wait_until)}.`;
  }
  if (title === OFFLINE_TITLE && state.live.retry_at) {
    const wait = state.live.retry_at - state.now;
    const delay = wait < MINUTE ? `${wait}${NBSP}s` : `${Math.ceil(wait / MINUTE)}${NBSP}min`;
    if (wait > 0) return `${detail} Nouvel essai dans ${delay}.`;
  }
  return detail;
}

function statusActions() {
  const { live, overall } = state;
  const primary = "btn btn-primary";
  return [
    live.auth_lost && button(`Reconnecter ${pc()}`, primary, { act: "reconnect" }),
    live.engine_error && button("Réessayer", primary, { act: "restart" }),
    overall.title === OFFLINE_TITLE && button("Réessayer maintenant", "btn", { act: "sync" }),
    overall.title === SPACE_FULL_TITLE && button("Augmenter mon espace", primary, { act: "offer" }),
  ].filter(Boolean);
}

async function reconnect(busyButton) {
  await call("reconnect", {}, busyButton);
  toast("Connectez-vous dans la page Nimbrale ouverte dans votre navigateur.");
}

async function restartEngine(busyButton) {
  await call("restart_engine", {}, busyButton);
  await refresh();
}

async function syncNow() {
  await call("sync_now");
  toast("Synchronisation lancée.");
}

// ---- Folder cards ----

/** Smaller files are gone before a progress bar could be read. */
const PROGRESS_BAR_MIN_BYTES = 1024 * 1024;

const STATE_PILLS = {
  new: pill("lv-sync", "En attente"),
  ok: pill("lv-ok", "Protégé"),
  partial: pill("lv-warn", "Fichiers en attente"),
  error: pill("lv-err", "Échec"),
  root_missing: pill("lv-err", "Introuvable"),
  confirm_deletions: pill("lv-warn", "Confirmation demandée"),
  quota_exceeded: pill("lv-err", "Espace plein"),
};
const PAUSED_PILL = pill("lv-warn", "En pause");
const WAITING_PILL = pill("lv-sync", "En attente");
const UNVERIFIED_PILL = pill("lv-warn", "Vérification incomplète");
const UNRESTORED_PILL = pill("lv-warn", "Restauration incomplète");

/** Ids of the folders whose error list the user has unfolded. */
const openErrors = new Set();

function renderFolders() {
  show("folders-empty", state.folders.length === 0);
  show("btn-sync", state.folders.length > 0);
  paint("folders", state.folders.map(folderCard));
}

function folderCard(folder) {
  const parts = [
    folderHead(folder),
    folderFacts(folder),
    folder.busy && progressLine(state.live.current),
    ...folderNotices(folder),
    ...errorLists(folder),
    (folder.restoring || folder.state !== "root_missing") && folderActions(folder),
  ];
  return html`<article class="folder" data-id="${folder.id}">${parts.filter(Boolean)}</article>`;
}

function folderHead(folder) {
  const { id, name, local_path: path } = folder;
  return html`
    <div class="folder-top">
      <div class="folder-icon">${CARD_ICON}</div>
      <div class="folder-main">
        <h3 class="folder-name">${name}</h3>
        <button
          class="folder-path"
          title="Ouvrir le dossier"
          data-act="open"
          data-id="${id}"
          data-path="${path}"
        >
          ${path}
        </button>
      </div>
      ${folderPill(folder)}
    </div>
  `;
}

function pill(level, content) {
  return html`<span class="pill ${level}">${content}</span>`;
}

function folderPill(folder) {
  const { auth_lost, offline_since } = state.live;
  if (folder.restoring) return pill("lv-sync", [SPINNER, "Restauration"]);
  if (folder.busy) return pill("lv-sync", [SPINNER, "Synchronisation"]);
  if (folder.unrestored > 0) return UNRESTORED_PILL;
  if (auth_lost) return PAUSED_PILL;
  if (offline_since && folder.state !== "root_missing") return pill("lv-off", "Hors ligne");
  if (state.live.wait_until && folder.state !== "root_missing") return WAITING_PILL;
  // Every file is sent; the daily check could not prove some of them again.
  const onlyUnverified = folder.error_count > 0 && folder.error_count === folder.unverified_count;
  if (onlyUnverified && ["ok", "partial"].includes(folder.state)) return UNVERIFIED_PILL;
  return folder.state === "ok" ? okFolderPill(folder) : STATE_PILLS[folder.state];
}

/** The state is that of the last recorded pass: it outlives a later failure, and the engine too. */
function okFolderPill(folder) {
  if (folder.error_count > 0) return STATE_PILLS.partial;
  if (folder.failure) return STATE_PILLS.error;
  return state.live.running ? STATE_PILLS.ok : PAUSED_PILL;
}

function folderFacts(folder) {
  return html`
    <div class="facts">
      <span><strong>${plural(folder.files, "fichier")}</strong> · ${size(folder.bytes)}</span>
      <span>Synchronisé : <strong>${ago(folder.last_success_at)}</strong></span>
      <span>Contrôle complet : <strong>${ago(folder.last_verify_at)}</strong></span>
    </div>
  `;
}

function progressLine(current) {
  const line = (text, bar) => html`
    <div class="progress">
      <p class="progress-text">${frenchSpacing(text)}</p>
      ${bar}
    </div>
  `;
  if (!current || current.action === "scan") return line("Analyse du dossier…");
  const { action, rel, done, total } = current;
  if (action === "verify") return line(`Vérification de ${rel}`);
  if (action === "restore") {
    return line(`Restauration : ${restoreCount(current)}`, bar(done, total));
  }
  if (action !== "upload") return line(`Mise à la corbeille de ${rel}`);
  if (total < PROGRESS_BAR_MIN_BYTES) return line(`Envoi de ${rel}`);
  return line(`Envoi de ${rel} — ${size(done)} / ${size(total)}`, bar(done, total));
}

function bar(done, total) {
  const percent = total > 0 ? Math.round((done / total) * 100) : 0;
  return html`<div class="bar"><div class="bar-fill" style="width: ${percent}%"></div></div>`;
}

/**
 * One notice at most. While files come back, the folder may look missing or emptied: it is
 * neither. A restore left unfinished comes before anything that its folder asks.
 */
function folderNotices(folder) {
  if (folder.restoring) return [];
  return [folder.unrestored > 0 ? unrestoredNotice(folder) : stateNotice(folder)];
}

function stateNotice(folder) {
  if (folder.state === "confirm_deletions") return deletionsNotice(folder);
  if (folder.state === "root_missing") return missingRootNotice(folder);
  if (folder.state === "quota_exceeded") return spaceFullNotice();
  // The status box and the pill already explain why nothing is being sent.
  if (state.live.auth_lost || state.live.offline_since || state.live.wait_until) return null;
  const text = folder.failure || (folder.state === "error" && folder.last_error);
  return text ? notice("lv-err", { text, hint: "Nouvel essai automatique." }) : null;
}

function notice(level, { lead, text, hint, buttons }) {
  return html`
    <div class="notice ${level}">
      <p>${lead && html`<strong>${frenchSpacing(lead)}</strong>`} ${frenchSpacing(text)}</p>
      ${hint && html`<p class="small muted">${frenchSpacing(hint)}</p>`}
      ${buttons && html`<div class="notice-actions">${buttons}</div>`}
    </div>
  `;
}

function deletionsNotice({ id, pending_deletions: n, held_revision: rev }) {
  return notice("lv-warn", {
    lead: `${plural(n, "fichier")} ${n > 1 ? "ont" : "a"} disparu de ce dossier.`,
    text: "Par sécurité, rien n'a été supprimé sur Nimbrale.",
    hint: "Si vous les avez supprimés volontairement, confirmez. Sinon, restaurez-les depuis Nimbrale.",
    buttons: [
      button("Restaurer les fichiers", SMALL, { act: "restore", id }),
      button("Confirmer les suppressions", SMALL, { act: "confirm-del", id, n, rev }),
    ],
  });
}

function unrestoredNotice({ id, unrestored: n, unrestored_at: at, unrestored_revision: rev }) {
  return notice("lv-warn", {
    lead: `${plural(n, "fichier")} ${n > 1 ? "n'ont" : "n'a"} pas encore été ${agree(n, "restauré")}.`,
    text:
      "La restauration a été interrompue avant sa fin. Rien n'a été supprimé sur Nimbrale : " +
      `${n > 1 ? "ils y restent" : "il y reste"}.`,
    hint: "Relancez la restauration : seuls les fichiers manquants seront récupérés.",
    buttons: [
      button("Relancer la restauration", SMALL_PRIMARY, { act: "restore", id, at: at ?? "" }),
      button(n > 1 ? "Ne pas les restaurer" : "Ne pas le restaurer", SMALL, {
        act: "forget-unrestored",
        id,
        n,
        rev,
      }),
    ],
  });
}

function missingRootNotice({ id }) {
  return notice("lv-err", {
    lead: `Ce dossier est introuvable sur ${pc()}`,
    text: "(disque débranché, dossier renommé ou déplacé ?). Rien n'a été supprimé sur Nimbrale.",
    buttons: [
      button("Restaurer depuis Nimbrale", SMALL, { act: "restore", id }),
      button("Arrêter la protection", SMALL, { act: "remove", id }),
    ],
  });
}

function spaceFullNotice() {
  return notice("lv-err", {
    lead: "Votre espace Nimbrale est plein.",
    text: "Les nouveaux fichiers et les modifications ne sont plus envoyés.",
    buttons: [button("Augmenter mon espace", SMALL_PRIMARY, { act: "offer" })],
  });
}

// Files not sent yet, and files sent that the daily check could not prove again: each has its list.
function errorLists({ id, error_count: count, unverified_count: unverified, errors }) {
  const unsent = count - unverified;
  return [
    unsent > 0 &&
      errorList(
        String(id),
        `${plural(unsent, "fichier")} pas encore ${agree(unsent, "envoyé")}`,
        errors.filter((error) => !error.from_check),
      ),
    unverified > 0 &&
      errorList(
        `${id}-check`,
        `${plural(unverified, "fichier")} ${agree(unverified, "envoyé")} mais pas ` +
          `${agree(unverified, "revérifié")} sur Nimbrale`,
        errors.filter((error) => error.from_check),
      ),
  ].filter(Boolean);
}

function errorList(key, heading, errors) {
  const entries = errors.map(
    ({ rel, message }) => html`<li><code>${rel}</code> — ${frenchSpacing(message)}</li>`,
  );
  return html`
    <details class="errors" data-key="${key}" ${openErrors.has(key) ? "open" : ""}>
      <summary>${frenchSpacing(heading)}</summary>
      <ul>
        ${entries}
      </ul>
    </details>
  `;
}

function rememberErrorList({ target }) {
  if (!target.matches(".errors")) return;
  if (target.open) openErrors.add(target.dataset.key);
  else openErrors.delete(target.dataset.key);
}

function folderActions({ id, local_path: path }) {
  return html`
    <div class="folder-actions">
      ${button("Restaurer…", SMALL, { act: "restore", id })}
      ${button("Ouvrir le dossier", SMALL, { act: "open", id, path })}
      <span class="spacer"></span>
      ${button("Arrêter la protection", SMALL, { act: "remove", id })}
    </div>
  `;
}

// ---- Folder actions ----

const folderById = (id) => state.folders.find((folder) => folder.id === id);
const folderOf = (control) => folderById(Number(control.dataset.id));

async function addFolder(busyButton) {
  const added = await call("add_folder", {}, busyButton);
  if (!added) return;
  await refresh();
  // A small folder may be copied whole before the answer comes.
  const copying = state.folders.some(
    (folder) => folder.name === added.name && (folder.busy || folder.state === "new"),
  );
  toast(
    `${quoted(added.name)} est maintenant protégé.${copying ? " Sa première copie commence." : ""}`,
  );
}

async function removeFolder({ id, name }) {
  const confirmed = await confirmBox(
    `Arrêter la protection de ${quoted(name)} ?`,
    "Les fichiers déjà copiés restent sur Nimbrale. " +
      "Les prochaines modifications de ce dossier ne seront plus protégées.",
    "Arrêter la protection",
    true,
  );
  if (!confirmed) return;
  await call("remove_folder", { id });
  toast(`${quoted(name)} n'est plus protégé. Ses fichiers restent sur Nimbrale.`);
  await refresh();
}

async function confirmDeletions({ id, name }, count, revision) {
  const confirmed = await confirmBox(
    `Confirmer la suppression de ${plural(count, "fichier")} ?`,
    `Ils seront aussi retirés de ${quoted(name)} sur Nimbrale et placés dans la corbeille ` +
      "Nimbrale, d'où vous pourrez encore les récupérer.",
    "Confirmer",
    true,
  );
  if (!confirmed) return;
  // The answer names the list it was given for: the connector deletes nothing if it has since
  // held another. Asking again at once spares the user a confirmation that would change nothing;
  // a question that a restore has meanwhile answered is not asked again.
  const now = folderById(id);
  if (now && now.held_revision !== revision) {
    if (now.pending_deletions === 0 || now.state !== "confirm_deletions") return;
    return confirmDeletions({ id, name }, now.pending_deletions, now.held_revision);
  }
  await call("confirm_deletions", { id, count, revision });
  await refresh();
}

async function forgetUnrestored({ id }, n, revision) {
  const [them, deleted] = n > 1 ? ["les", "supprimés"] : ["le", "supprimé"];
  const confirmed = await confirmBox(
    n > 1 ? `Ne pas restaurer ces ${plural(n, "fichier")} ?` : "Ne pas restaurer ce fichier ?",
    `La prochaine synchronisation ${them} considérera comme ${deleted} de ${pc()} et ${them} ` +
      `placera dans la corbeille Nimbrale, d'où vous pourrez encore ${them} récupérer.`,
    `Ne pas ${them} restaurer`,
    true,
  );
  if (!confirmed) return;
  // As for deletions: the connector gives up nothing that the user was not shown.
  await call("forget_unrestored", { id, count: n, revision });
  await refresh();
}

// ---- Restore dialog ----

/** The folder being restored (`id` is null while the dialog is closed) and where the user is. */
const R = { id: null, name: "", rel: "", tab: "files", trashShown: [], recovered: new Map() };

/**
 * The one request whose answer each tab still waits for. Drawing any other would show one folder's
 * files, or one file's versions, under the name of another.
 */
const awaited = new Map();

/** The tabs whose list is still on its way. */
const loading = new Set();

const tabButton = (tab) => document.querySelector(`[data-tab="${tab}"]`);

/** Opens on `rel`: where a restore was cut, for one that is begun again. */
function openRestore(folder, rel = "") {
  R.id = folder.id;
  R.name = folder.name;
  setText("restore-title", `Restaurer ${quoted(folder.name)}`);
  $("restore-title").title = folder.name;
  // Restored at its own place, a missing folder is made again there: that is what most users want.
  $("elsewhere").checked = false;
  const missing = folder.state === "root_missing" && !folder.restoring;
  show("restore-place", missing);
  setText(
    "restore-place",
    missing
      ? `${quoted(folder.name)} est introuvable à sa place (${folder.local_path}) : restauré, il y ` +
          "sera recréé. S'il est sur un disque débranché ou a été déplacé, rebranchez ou remettez-le " +
          "plutôt. Pour le restaurer ailleurs, cochez « Restaurer dans un autre dossier »."
      : "",
  );
  setText(
    "restore-note",
    `Vos fichiers ne sont jamais écrasés : si le fichier ${ofPc()} est différent, la copie ` +
      "restaurée est placée à côté.",
  );
  // Inside the dialog, a message takes a place of its own instead of covering the dialog's foot.
  $("restore-foot").before($("toast"));
  openOverlay("restore", tabButton("files"));
  selectTab("files");
  listFolder(rel);
  renderRestoreLive();
}

function closeRestore() {
  R.id = null;
  awaited.clear();
  loading.clear();
  document.body.append($("toast"));
  closeOverlay();
}

function selectTab(selected) {
  R.tab = selected;
  for (const tab of ["files", "trash"]) {
    tabButton(tab).setAttribute("aria-selected", String(tab === selected));
    show(`tab-${tab}`, tab === selected);
  }
  if (selected === "trash") listTrash();
}

/** With `keepPlace`, the list stays as it is until the new one replaces it at the same scroll. */
async function loadList({ tab, list, request, waitText, emptyText, rows, keepPlace = false }) {
  const message = (content) =>
    html`<p class="list-msg">${typeof content === "string" ? frenchSpacing(content) : content}</p>`;
  awaited.set(tab, request);
  loading.add(tab);
  renderRestoreLive();
  if (!keepPlace) fill(list, message([SPINNER, waitText]));
  const content = await request.then(
    (items) => (items.length > 0 ? rows(items) : message(emptyText)),
    (refusal) => message(sentence(refusal)),
  );
  if (awaited.get(tab) !== request) return;
  const body = $(list).closest(".dialog-body");
  const scrolled = body.scrollTop;
  fill(list, content);
  body.scrollTop = keepPlace ? scrolled : 0;
  rescueFocus(tabButton(tab));
  loading.delete(tab);
  renderRestoreLive();
}

function row({ isDir, name, meta, buttons }) {
  return html`
    <div class="row">
      ${isDir ? DIR_ICON : FILE_ICON}
      <div class="row-name">${name}</div>
      <div class="row-meta">${meta}</div>
      <div class="row-actions">${buttons}</div>
    </div>
  `;
}

function showVersionsBlock(visible) {
  show("crumbs", !visible);
  show("remote-list", !visible);
  show("versions", visible);
}

function listFolder(rel) {
  R.rel = rel;
  showVersionsBlock(false);
  fill("crumbs", crumbs(rel));
  loadList({
    tab: "files",
    list: "remote-list",
    request: invoke("list_remote", { id: R.id, rel }),
    waitText: "Lecture de Nimbrale…",
    emptyText: "Ce dossier est vide sur Nimbrale.",
    rows: (items) => [wholeFolderRow(rel), items.map(remoteRow)],
  });
  rescueFocus($("crumbs").lastElementChild);
}

function crumbs(rel) {
  const crumb = (label, path) =>
    html`<button class="crumb" title="${label}" data-r="open" data-rel="${path}">${label}</button>`;
  const segments = rel === "" ? [] : rel.split("/");
  const trail = segments.map((segment, index) => [
    html`<span aria-hidden="true">›</span>`,
    crumb(segment, segments.slice(0, index + 1).join("/")),
  ]);
  return [crumb(R.name, ""), trail];
}

function wholeFolderRow(rel) {
  return row({
    isDir: true,
    name: html`<strong>${rel === "" ? "Tout le dossier protégé" : "Tout ce dossier"}</strong>`,
    buttons: button("Restaurer", SMALL_PRIMARY, { r: "restore", rel }),
  });
}

function remoteRow(item) {
  const { rel } = item;
  const restore = button("Restaurer", SMALL, { r: "restore", rel });
  if (item.is_dir) {
    const name = button(baseName(rel), "row-link", { r: "open", rel });
    return row({ isDir: true, name, buttons: restore });
  }
  return row({
    name: html`<span>${baseName(rel)}</span>`,
    meta: `${size(item.size)} · ${dateTime(item.mtime)}`,
    buttons: [button("Versions", SMALL, { r: "versions", rel }), restore],
  });
}

function listVersions(rel) {
  showVersionsBlock(true);
  setText("versions-title", `Versions précédentes de ${quoted(baseName(rel))}`);
  loadList({
    tab: "files",
    list: "versions-list",
    request: invoke("versions", { id: R.id, rel }),
    waitText: "Lecture des versions…",
    emptyText: "Aucune version précédente : ce fichier n'a pas été modifié depuis son envoi.",
    rows: (items) => items.sort((a, b) => b.mtime - a.mtime).map((item) => versionRow(rel, item)),
  });
  rescueFocus($("versions-back"));
}

function versionRow(rel, item) {
  return row({
    name: html`<span>Version enregistrée ${onDate(item.mtime)}</span>`,
    meta: size(item.size),
    buttons: button("Restaurer cette version", SMALL, { r: "restore-version", rel, v: item.id }),
  });
}

/**
 * After a recovery the list is read again with the recovered items left where they were, so that
 * no other row moves under the pointer.
 */
function listTrash({ afterRecovery = false } = {}) {
  if (!afterRecovery) R.recovered = new Map();
  loadList({
    tab: "trash",
    list: "trash-list",
    request: invoke("trash", { id: R.id }),
    waitText: "Lecture de la corbeille…",
    emptyText: "Aucun élément supprimé.",
    rows: (items) => trashRows(items),
    keepPlace: afterRecovery,
  });
  rescueFocus(tabButton(R.tab));
}

function trashRows(items) {
  const left = new Set(items.map((item) => item.id));
  const shown = R.trashShown.filter((item) => R.recovered.has(item.id) && !left.has(item.id));
  // Each recovered item goes back to the place that it had on the screen.
  const entries = items.slice();
  for (const item of shown) entries.splice(R.trashShown.indexOf(item), 0, item);
  R.trashShown = entries;
  return entries.map((item) => (left.has(item.id) ? trashRow(item) : recoveredRow(item)));
}

function trashPlace(rel) {
  return rel.includes("/") ? html`<span class="small muted">dans ${parentPath(rel)}</span>` : null;
}

function trashRow(item) {
  const { rel } = item;
  return row({
    isDir: item.is_dir,
    name: [html`<span>${baseName(rel)}</span>`, trashPlace(rel)],
    meta: `supprimé ${onDate(item.deleted_at)}`,
    buttons: button("Récupérer", SMALL, { r: "undelete", rel, item: item.id }),
  });
}

/** As wide as the row that it replaces, so that its name wraps as it did. */
function recoveredRow(item) {
  const { rel } = item;
  const width = R.recovered.get(item.id);
  return row({
    isDir: item.is_dir,
    name: [html`<span>${baseName(rel)}</span>`, trashPlace(rel)],
    meta: `supprimé ${onDate(item.deleted_at)}`,
    buttons: html`<button class="${SMALL}" style="min-width: ${width}px" disabled>
      Récupéré
    </button>`,
  });
}

// ---- Restoring ----

/** The restores that this window asked for and that have not answered yet. */
let restoresAsked = 0;

/** Resolves with null when the user cancels the choice of another folder. */
async function callRestore(command, args, busyButton) {
  restoresAsked += 1;
  renderRestoreLive();
  try {
    return await call(
      command,
      { id: R.id, ...args, elsewhere: $("elsewhere").checked },
      busyButton,
    );
  } finally {
    restoresAsked -= 1;
    renderRestoreLive();
  }
}

/** What the live state says of a restore under way, or null. */
function restoreUnderWay() {
  const current = state?.live.current;
  return current?.action === "restore" ? current : null;
}

/** The dialog's line about a restore under way: its own, or one that it waits for. */
function renderRestoreLive() {
  const current = restoreUnderWay();
  const visible = R.id !== null && (restoresAsked > 0 || current !== null);
  show("restore-live", visible);
  if (!visible) return;
  const into = folderById(state.live.busy_folder);
  const where = into ? ` dans ${quoted(into.name)}` : "";
  const count = current?.total > 0 ? ` : ${restoreCount(current)}` : "…";
  // The program answers one request at a time: a list asked for meanwhile comes after the restore.
  const waits = loading.size > 0;
  paint("restore-live", [
    SPINNER,
    html`<div class="restore-live-text">
      <p><strong>${frenchSpacing(`Restauration en cours${where}${count}`)}</strong></p>
      ${current?.rel && html`<p class="small muted" title="${current.rel}">${current.rel}</p>`}
      ${waits ? html`<p class="small">La liste s'affichera à la fin de cette restauration.</p>` : null}
    </div>`,
  ]);
}

/** As the status box writes it: the files already there are told apart from those restored. */
function restoreCount({ done, total, identical = 0 }) {
  const count = `${number(done)} / ${plural(total, "fichier")}`;
  if (!identical) return `${count} ${agree(total, "restauré")}`;
  const restored = done - identical;
  return (
    `${count} : ${number(restored)} ${agree(restored, "restauré")}, ` +
    `${number(identical)} déjà ${agree(identical, "identique")}`
  );
}

async function restoreItem(busyButton) {
  const { rel } = busyButton.dataset;
  const restored = await callRestore("restore", { rel }, busyButton);
  if (!restored) return;
  announceRestored(quoted(rel === "" ? R.name : baseName(rel)), "restauré", restored);
}

async function restoreVersion(busyButton) {
  const { rel, v: version } = busyButton.dataset;
  const path = await callRestore("restore_version", { rel, version }, busyButton);
  if (!path) return;
  toast(`Version restaurée : ${baseName(path.replaceAll("\\", "/"))}`, {
    action: { label: "Afficher", run: () => openPath(path) },
  });
}

async function undelete(busyButton) {
  const { item, rel } = busyButton.dataset;
  const { id } = R;
  const restored = await callRestore("undelete", { item, rel }, busyButton);
  if (!restored) return;
  announceRestored(quoted(baseName(rel)), "récupéré", restored);
  // The dialog may have been closed, or opened on another folder, in the meantime.
  if (R.id !== id) return;
  R.recovered.set(item, busyButton.offsetWidth);
  listTrash({ afterRecovery: true });
}

/** The end of a restore may come while the user looks elsewhere: its message waits for him. */
function announceRestored(name, verb, { report, open }) {
  toast(restoreMessage(name, verb, report), {
    action: { label: "Ouvrir le dossier", run: () => openPath(open) },
    lasting: true,
  });
}

function restoreMessage(name, verb, { files, identical, renamed }) {
  if (files === 0 && identical === 1) {
    return `${name} : déjà identique sur ${pc()}, rien à restaurer.`;
  }
  if (files === 0 && identical > 0) {
    return `${name} : ${plural(identical, "fichier")} déjà identiques sur ${pc()}, rien à restaurer.`;
  }
  const copies = renamed.length > 1 ? `${renamed.length} copies placées` : "copie placée";
  const beside = renamed.length > 0 ? ` (${copies} à côté de la version ${ofPc()})` : "";
  if (files === 1 && identical === 0) return `${name} ${verb}${beside}.`;
  const untouched =
    identical > 0 ? `, ${number(identical)} déjà ${agree(identical, "identique")}` : "";
  return `${name} : ${plural(files, "fichier")} ${agree(files, verb)}${beside}${untouched}.`;
}

// ---- Polling ----

const POLL_MS = 1000;

let polling = null;

function startPolling() {
  if (polling !== null) return;
  const refreshIfVisible = () => {
    if (document.visibilityState === "visible") refresh();
  };
  refresh();
  polling = setInterval(refreshIfVisible, POLL_MS);
  document.addEventListener("visibilitychange", refreshIfVisible);
}

/** A failed poll is not worth a message: the window stays as it is until the next one. */
async function refresh() {
  const answer = await invoke("get_state").catch(console.error);
  // The program answers null for a state that it cannot encode.
  if (!answer) return;
  if (answer.service_error && (restoresAsked > 0 || restoreUnderWay())) {
    restoreCutByService = true;
  }
  state = answer;
  render();
}

/** Without the program, nothing in the dialogs can be done: the welcome view says what can. */
function closeOverlays() {
  if (overlay?.id === "confirm") $("confirm-no").click();
  if (overlay?.id === "restore") closeRestore();
}

function render() {
  document.body.classList.toggle("serveur", isServer());
  const folders = isServer() ? "les dossiers de ce serveur" : "vos dossiers";
  setText("welcome-title", `Protégez ${folders} sur Nimbrale`);
  if (!state.connected) closeOverlays();
  show("view-welcome", !state.connected);
  show("view-main", state.connected);
  if (state.connected) renderMain();
  else renderWelcome();
  renderRestoreLive();
}

function renderMain() {
  renderAccount();
  renderSpace();
  renderStatus();
  renderFolders();
  const product = isServer() ? "Nimbrale Serveur" : "Connecteur Nimbrale";
  setText("foot", `${product} ${state.version} · ${state.computer}`);
  setText("btn-logout", `Déconnecter ${pc()}`);
}

// ---- Events ----
// Each action receives the control that was clicked.

/** The fixed controls, by id. */
const CONTROLS = {
  "btn-login": startLogin,
  "login-open": () => call("open_login_page"),
  "login-copy": copyLoginLink,
  "login-cancel": cancelLogin,
  "welcome-support": () => openWeb("support"),
  "btn-logout": logout,
  "btn-sync": syncNow,
  "btn-add": addFolder,
  "btn-add-empty": addFolder,
  "versions-back": () => listFolder(R.rel),
};

/** The generated buttons of the main view, by `data-act`. */
const MAIN_ACTIONS = {
  reconnect,
  restart: restartEngine,
  sync: syncNow,
  offer: () => openWeb("offre"),
  open: (control) => openPath(control.dataset.path),
  restore: (control) => openRestore(folderOf(control), control.dataset.at),
  remove: (control) => removeFolder(folderOf(control)),
  "confirm-del": (control) =>
    confirmDeletions(folderOf(control), Number(control.dataset.n), Number(control.dataset.rev)),
  "forget-unrestored": (control) =>
    forgetUnrestored(folderOf(control), Number(control.dataset.n), Number(control.dataset.rev)),
};

/** The generated buttons of the restore dialog, by `data-r`. */
const RESTORE_ACTIONS = {
  open: (control) => listFolder(control.dataset.rel),
  versions: (control) => listVersions(control.dataset.rel),
  restore: restoreItem,
  "restore-version": restoreVersion,
  undelete,
};

function onMainClick({ target }) {
  const control = target.closest("[data-act]");
  if (control) MAIN_ACTIONS[control.dataset.act](control);
}

function onAccountClick(event) {
  event.stopPropagation();
  if ($("account-menu").hidden) openMenu();
  else closeMenu();
}

function onMenuClick(event) {
  event.stopPropagation();
  const entry = event.target.closest("[data-web]");
  if (!entry) return;
  openWeb(entry.dataset.web);
  closeMenu();
}

function onRestoreClick({ target }) {
  const tab = target.closest("[data-tab]");
  const control = target.closest("[data-r]");
  if (target === $("restore") || target.closest("[data-close]")) closeRestore();
  else if (tab) selectTab(tab.dataset.tab);
  else if (control) RESTORE_ACTIONS[control.dataset.r](control);
}

function onKeyDown(event) {
  const { key, target } = event;
  if (key === "Escape") {
    dismissTopmost();
  } else if (key === "Tab" && overlay) {
    keepFocusInOverlay(event);
  } else if (["ArrowDown", "ArrowUp"].includes(key) && !overlay && !$("account-menu").hidden) {
    event.preventDefault();
    cycleFocus(controlsOf("account-menu"), key === "ArrowDown" ? 1 : -1);
  } else if (["ArrowLeft", "ArrowRight"].includes(key) && target.matches("[data-tab]")) {
    const other = target.dataset.tab === "files" ? "trash" : "files";
    tabButton(other).focus();
    selectTab(other);
  }
}

function dismissTopmost() {
  if (overlay?.id === "confirm") $("confirm-no").click();
  else if (overlay) closeRestore();
  else closeMenu();
}

/**
 * The views are inert, so only the two ends need closing. The toast takes part, whether it lies
 * above the overlay or inside it.
 */
function keepFocusInOverlay(event) {
  const controls = [...new Set([...controlsOf(overlay.id), ...controlsOf("toast")])];
  if (document.activeElement !== controls.at(event.shiftKey ? 0 : -1)) return;
  event.preventDefault();
  cycleFocus(controls, event.shiftKey ? -1 : 1);
}

function listen() {
  for (const [id, action] of Object.entries(CONTROLS)) {
    $(id).addEventListener("click", (event) => {
      // Some of them are links, which must not navigate.
      event.preventDefault();
      action($(id));
    });
  }
  $("account-btn").addEventListener("click", onAccountClick);
  $("account-menu").addEventListener("click", onMenuClick);
  $("autostart").addEventListener("change", changeAutostart);
  $("restore").addEventListener("click", onRestoreClick);
  document.addEventListener("click", onMainClick);
  document.addEventListener("click", closeMenu);
  document.addEventListener("keydown", onKeyDown);
  // Toggle events do not bubble.
  document.addEventListener("toggle", rememberErrorList, { capture: true });
}

listen();
startPolling();
