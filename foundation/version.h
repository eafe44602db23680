// The player's one version: what --version prints, what "the version"
// answers after the product word ("Velmora 4.73 Player"), and the version the
// About box shows (its string list, 'STR#' 1018 item 2, holds the same text).
#pragma once

inline constexpr char velmoraversion[] = "4.73";
