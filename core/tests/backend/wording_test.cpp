/*
 * Pins the French wording shown to the user: numbers grouped and bound to their nouns, punctuation
 * that cannot be parted from its word, and the progress of a restore.
 */
#include "core/src/backend/wording.h"

#include <gtest/gtest.h>

#include "core/src/backend/overall.h"

namespace nimbrale {
namespace {

constexpr const char* kNbsp = "\u00a0";
constexpr const char* kThin = "\u202f";

TEST(Wording, KeepsNumbersWholeAndWithTheirNoun) {
  // French keeps the singular for 0 and 1. The plural adds an "s" unless it is given as a third
  // argument.
  EXPECT_EQ(count_text(0, "fichier"), std::string("0") + kNbsp + "fichier");
  EXPECT_EQ(count_text(1, "fichier"), std::string("1") + kNbsp + "fichier");
  EXPECT_EQ(count_text(999, "fichier"), std::string("999") + kNbsp + "fichiers");
  EXPECT_EQ(count_text(1001, "fichier"), std::string("1") + kThin + "001" + kNbsp + "fichiers");
  EXPECT_EQ(number_text(1234567), std::string("1") + kThin + "234" + kThin + "567");
  EXPECT_EQ(count_text(2, "travail", "travaux"), std::string("2") + kNbsp + "travaux");
}

TEST(Wording, BindsFrenchPunctuationToItsWord) {
  EXPECT_EQ(typeset("« A » : oui ; non ? si ! « fin »"),
            std::string("«") + kNbsp + "A" + kNbsp + "»" + kNbsp + ":" + " oui" + kNbsp + ";" +
                " non" + kNbsp + "?" + " si" + kNbsp + "!" + " «" + kNbsp + "fin" + kNbsp + "»");
  // A mark with no space before it is left alone: a space is replaced, none is added.
  EXPECT_EQ(typeset("12:30, a:b, « »"), std::string("12:30, a:b, «") + kNbsp + "»");
}

TEST(Wording, TellsTheRestoredFromTheFilesAlreadyThere) {
  EXPECT_EQ(restore_count_text({"restore", "a", 82, 1000, 0}),
            std::string("82 / 1") + kThin + "000" + kNbsp + "fichiers restaurés");
  // Of 419 files done, 394 were already identical, which leaves 25 restored.
  EXPECT_EQ(restore_count_text({"restore", "a", 419, 1001, 394}),
            std::string("419 / 1") + kThin + "001" + kNbsp + "fichiers : 25 restaurés, 394 déjà " +
                "identiques");
  EXPECT_EQ(restore_count_text({"restore", "a", 1, 1, 0}),
            std::string("1 / 1") + kNbsp + "fichier restauré");
}

}  // namespace
}  // namespace nimbrale
