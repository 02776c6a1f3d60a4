#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How the backend writes what the user reads, the same way as the page does.
namespace nimbrale {

/// "1 001": thousands set apart by a narrow no-break space.
std::string number_text(std::int64_t count);

/// "0 fichier", "1 fichier", "1 001 fichiers": the number never parted from its noun. A noun that
/// agrees otherwise gives its plural.
std::string count_text(std::int64_t count, std::string_view singular, std::string_view plural = {});

/// The word as it agrees with `count`: French takes the plural from 2.
std::string agreed(std::int64_t count, std::string_view singular, std::string_view plural = {});

/// No line may begin with « : ; ? ! » » or end with « «: the spaces beside them become no-break
/// ones.
std::string typeset(std::string_view text);

}  // namespace nimbrale
