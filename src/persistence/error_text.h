#pragma once

#include <QString>

#include <exception>

namespace tamsel {

// What a failed open, save or export tells the user: a sentence in the
// program's language, then the technical detail as it came (member path,
// file and system reason) on its own line. `writing` tells saves and exports
// from opens, for the sentences that differ.
QString errorMessage(const std::exception &error, bool writing);

} // namespace tamsel
