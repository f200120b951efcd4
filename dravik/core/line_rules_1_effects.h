#pragma once

// The effects of line rules I (see line_rules_1.cpp for the table that names them). Each works on
// the run's current line, which its rule's test took.

#include <string_view>

namespace dravik {

class RunState;

namespace rules1 {

inline constexpr std::string_view SkillIncreasedPhrase = "tells you, 'You have increased your skill in ";
inline constexpr std::string_view BasicsLearnedPhrase = "tells you, 'You have learned the very basics of ";
inline constexpr std::string_view GoesIntoA = " goes into a ";
inline constexpr std::string_view ScoresA = " Scores a ";
inline constexpr std::string_view LandsA = " Lands a ";

// The line, as the game wrote it, kept in a Compatible new log.
void writeTheLine(RunState &run);

void languageImproved(RunState &run); // 1
void languageImprovedUnnamed(RunState &run); // 2
void basicLanguageLearned(RunState &run); // 3
void zoneEntered(RunState &run); // 4
void timePlayed(RunState &run); // 5
void mobSlain(RunState &run); // 7
void soldToVendor(RunState &run); // 8
void boughtFromVendor(RunState &run); // 9
void lootedOne(RunState &run); // 10
void lootedMany(RunState &run); // 11
void dropped(RunState &run); // 12
void characterSaved(RunState &run); // 13
void currentlyBound(RunState &run); // 14
void boundHere(RunState &run); // 15
void autoAttackOff(RunState &run); // 16
void spellCast(RunState &run); // 17
void spellMemorized(RunState &run); // 18
void skillBetter(RunState &run); // 19
void skillIncreased(RunState &run); // 20
void basicsLearned(RunState &run); // 21
void factionChanged(RunState &run); // 22
void levelRaised(RunState &run); // 26
void characterSlain(RunState &run); // 30
void surnameApproved(RunState &run); // 31
void eventBefell(RunState &run); // 32
void goIntoA(RunState &run); // 37
void goesIntoA(RunState &run); // 38
void scoreA(RunState &run); // 39
void scoresA(RunState &run); // 40
void landA(RunState &run); // 41
void landsA(RunState &run); // 42
void deliverA(RunState &run); // 43
void performAn(RunState &run); // 44

} // namespace rules1
} // namespace dravik
