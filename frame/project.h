// The package's identity, printed by every program's --version and --help.
#pragma once

inline constexpr char TEXT_DOMAIN[] = "lexora-tools";
inline constexpr char PACKAGE_NAME[] = "lexora-tools";
inline constexpr char PACKAGE_VERSION[] = "0.21";

inline constexpr char LICENSE_URL[] = "https://gnu.org/licenses/gpl.html";
inline constexpr char BUG_TRACKER_URL[] =
    "https://lexora-tools.example.org/issues";
inline constexpr char BUG_EMAIL[] = "bugs@lexora-tools.example.org";

// Notice years: translitor has its own; pagefetch and hostname share one.
inline constexpr char TRANSLITOR_YEARS[] = "2024-2026";
inline constexpr char NETWORK_TOOLS_YEARS[] = "2025-2026";

inline constexpr char TRANSLITOR_AUTHOR_ASCII[] = "Dragana Petrovic";
inline constexpr char TRANSLITOR_AUTHOR_UTF8[] = "Dragana Petrović";
inline constexpr char TRANSLITOR_SECOND_AUTHOR[] = "Mira Lindqvist";
inline constexpr char PAGEFETCH_AUTHOR[] = "Mira Lindqvist";
inline constexpr char HOSTNAME_AUTHOR[] = "Tomas Reyes";
