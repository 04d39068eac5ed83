#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavern::gtk {

// What a page keeps for a later run (Page::SessionState): the engine's own
// state of the page (its history, opaque) and the text the member typed
// into its fields (opaque, the typed-text collector's).
struct KeptPage {
  std::string engine_state;
  std::string typed_text;
};

// The record as one string: "1 LENGTH\n", the engine's state, the typed text.
std::string WriteKeptPage(const KeptPage& page);
// The record WriteKeptPage made; nullopt for anything else.
std::optional<KeptPage> ReadKeptPage(std::string_view bytes);
// The title of the page the record WriteKeptPage made was at; empty when
// it says none.
std::string KeptPageTitle(std::string_view bytes);

}  // namespace tavern::gtk
