/*
 * Converts key marks to and from the text names they travel as, using one table that is searched
 * linearly in both directions.
 */
#include "KeyBindings.h"

#include <array>
#include <utility>

namespace brisko {

namespace {
constexpr std::array<std::pair<KeyMark, const char*>, 7> kNames = {{
    {KeyMark::None, "none"},
    {KeyMark::Held, "held"},
    {KeyMark::OtherTrigger, "other-trigger"},
    {KeyMark::TakenElsewhere, "taken-elsewhere"},
    {KeyMark::NoTrigger, "no-trigger"},
    {KeyMark::Refused, "refused"},
    {KeyMark::NoService, "no-service"},
}};
}  // namespace

const char* KeyMarkName(KeyMark mark) {
    for (const auto& [m, name] : kNames)
        if (m == mark)
            return name;
    // A value matching none of the seven table entries falls back to None's name.
    return "none";
}

KeyMark KeyMarkOfName(const std::string& name) {
    for (const auto& [mark, n] : kNames)
        if (name == n)
            return mark;
    return KeyMark::None;
}

}  // namespace brisko
