import assert from "node:assert/strict";
import { pageTest } from "./support/scripted.js";
import { connected, DAY, GIB, HOUR, MIB, NOW } from "./support/states.js";

const at = (moment) => Date.parse(moment) / 1000;

/** French groups digits with a narrow no-break space, and keeps a number with its unit. */
const RULES = [
  ['plural(0, "fichier")', "0\u00a0fichier"],
  ['plural(1, "fichier")', "1\u00a0fichier"],
  ['plural(1234567, "fichier")', "1\u202f234\u202f567\u00a0fichiers"],
  ["size(null)", ""],
  ["size(0)", "0\u00a0octets"],
  ["size(1023)", "1\u202f023\u00a0octets"],
  ["size(1024)", "1\u00a0Ko"],
  ["size(1280)", "1,3\u00a0Ko"],
  ["size(10752)", "11\u00a0Ko"],
  [`size(${MIB - 1})`, "1\u202f024\u00a0Ko"],
  [`size(${1.5 * GIB})`, "1,5\u00a0Go"],
  [`size(${2 * MIB * GIB})`, "2\u202f048\u00a0To"],
  ["ago(null)", "jamais"],
  ["ago(0)", "jamais"],
  [`ago(${NOW + HOUR})`, "à l'instant"],
  [`ago(${NOW - 59})`, "à l'instant"],
  [`ago(${NOW - 60})`, "il y a 1\u00a0min"],
  [`ago(${NOW - HOUR + 1})`, "il y a 59\u00a0min"],
  [`ago(${NOW - HOUR})`, "il y a 1\u00a0h"],
  [`ago(${NOW - DAY + 1})`, "il y a 23\u00a0h"],
  [`ago(${NOW - DAY})`, "hier à 15:30"],
  [`dateTime(${at("2025-06-12T00:05+02:00")})`, "aujourd'hui à 00:05"],
  [`dateTime(${at("2025-06-11T00:00+02:00")})`, "hier à 00:00"],
  [`dateTime(${at("2025-06-10T23:59+02:00")})`, "10 juin à 23:59"],
  [`dateTime(${at("2025-02-05T14:05+01:00")})`, "5 févr. à 14:05"],
  [`dateTime(${at("2023-06-12T14:05+02:00")})`, "12 juin 2023 à 14:05"],
  // After a verb: "supprimé le 12 juin", "supprimé hier".
  [`onDate(${at("2023-06-12T14:05+02:00")})`, "le 12 juin 2023 à 14:05"],
  [`onDate(${at("2025-06-11T00:00+02:00")})`, "hier à 00:00"],
  [
    'frenchSpacing("« a » : b ; c ? d ! 12:30")',
    "«\u00a0a\u00a0»\u00a0: b\u00a0; c\u00a0? d\u00a0! 12:30",
  ],
  ['sentence("le service Nimbrale ne répond pas")', "Le service Nimbrale ne répond pas."],
  ['sentence("Déjà dit.")', "Déjà dit."],
  ['baseName("a/b/c.txt")', "c.txt"],
  ['baseName("c.txt")', "c.txt"],
];

pageTest("counts, sizes and times read the French way on any system", connected(), async (page) => {
  for (const [expression, text] of RULES) {
    assert.equal(await page.evaluate(expression), text);
  }
});
