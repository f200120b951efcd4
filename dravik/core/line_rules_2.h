#pragma once

// Line rules II: spell results, item effects, further results and events, the attempts of
// fourteen skills, actions, the "You are " states, the character's own chat and melee, considers,
// melee by mobs, vendor talk and the chat of other players (rules 45 to 125, in their order). They
// follow line rules I; a line that none of them takes is dropped.

#include "dravik/core/line_rule.h"
#include "dravik/core/rule_dispatch.h"

namespace dravik {

RuleTable LineRulesII();
const RuleDispatch &LineRulesIIDispatch();

} // namespace dravik
