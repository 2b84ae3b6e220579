#pragma once

// The program's name and version, as the About box and `loomtune --version` show them.
inline constexpr char16_t programNameAndVersion[] = u"Loomtune v.1.2";
