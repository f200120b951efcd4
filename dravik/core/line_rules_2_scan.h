#pragma once

// The phrases that rules 101-125 look for anywhere in a line, found in one pass over the line
// instead of one search per rule: the lines that reach these rules (mobs' melee, other players'
// chat, considers) would otherwise be searched some twenty times each. Two phrases that rules 112
// and 113 ask of the lines they take come along, and the two that tell rule 100's hits.

#include "dravik/core/rule_text.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace dravik::rules2 {

enum class Sought : unsigned {
    RegardsAlly, // 101
    LooksUpon,
    KindlyConsiders,
    Judges,
    RegardsIndifferently,
    LooksYourWay,
    Glowers,
    Glares,
    Scowls,
    RegardsYou, // 110
    AvoidedYou,
    HitsYou,
    Tries,
    ShopWelcome, // 114: the phrase before the character's name
    Quote,
    Offer,
    OfferQuoted, // the offer as the game writes it, inside the vendor's quoted speech
    TellsYou, // 117
    Says,
    TellsGroup,
    TellsGuild,
    Shouts,
    SaysOoc,
    Auctions,
    Tells,
    Arrow, // 125
    PointsOfDamage, // what rule 112 asks of its line
    ButMisses, // and rule 113
    For, // with PointsOfDamage, a hit of rule 100
    Count
};

// As the rows write them. A phrase without an apostrophe counts only where *contains* finds it,
// before the line's quoted speech; one with an apostrophe counts anywhere in the line.
inline constexpr std::array<std::string_view, static_cast<std::size_t>(Sought::Count)> SoughtPhrases = {
    "regards you as an ally",
    "looks upon you",
    "kindly considers",
    "judges you",
    "regards you indifferently",
    "looks your way",
    "glowers at you",
    "glares at you",
    "scowls at you",
    "regards you ",
    " YOU, but YOU ",
    " YOU for ",
    " tries to ",
    " says 'Welcome to my shop, ",
    " tells you, 'That'll be ",
    " tells you, I'll give you ",
    " tells you, 'I'll give you ",
    " tells you,",
    " says,",
    " tells the group,",
    " tells the guild,",
    " shouts,",
    " says out of character,",
    " auctions,",
    " tells ",
    " -> ",
    " points of damage",
    " YOU, but misses",
    " for ",
};

using SoughtSet = std::uint32_t;

constexpr SoughtSet bit(Sought sought)
{
    return SoughtSet(1) << static_cast<unsigned>(sought);
}

// The pass itself.
SoughtSet FindSought(std::string_view lower, std::size_t unquotedLength);

// The phrases that the line holds. The prepared line keeps the set, so that the rules tried one
// after another on it share one pass; inline, since up to 25 rules ask in a row.
inline SoughtSet SoughtIn(const RuleLine &line)
{
    static_assert(sizeof(SoughtSet) <= sizeof(std::uint32_t));
    return line.phraseSet(
        [](const RuleLine &prepared) { return FindSought(prepared.lower(), prepared.unquotedLength()); });
}

} // namespace dravik::rules2
