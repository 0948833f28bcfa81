#pragma once

#include <string>

namespace qm {

// The standard reason phrase for an HTTP status ("Not Found"); "Unknown" for
// codes without one.
std::string ReasonPhrase(int status);

// The short page that the layer's own refusals carry.
std::string StatusPage(int status);

// Removes CR, LF and NUL, so that a text placed in a header line cannot end it.
std::string HeaderSafe(std::string text);

}  // namespace qm
