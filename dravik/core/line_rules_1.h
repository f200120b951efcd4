#pragma once

// Line rules I: languages, zone and played time, kills, trade with vendors, looting and dropping,
// the character's name and bind point, spells, skills, factions, experience and levels,
// adventures, deaths, the surname, "You have been" events, special attacks and results (rules 1 to
// 44, in their order).

#include "dravik/core/line_rule.h"
#include "dravik/core/rule_dispatch.h"

namespace dravik {

RuleTable LineRulesI();
const RuleDispatch &LineRulesIDispatch();

} // namespace dravik
