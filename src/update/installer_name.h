#pragma once

// Which file name an installer download gets, from the name the page suggests. Only ASCII
// letters, digits, "-", "." and "_" survive, so the name can never leave the download folder,
// name a hidden file or carry a sign that some program would read in a special way.

#include <array>
#include <expected>
#include <string>
#include <string_view>

namespace shell {

// The endings a download may have, tested in this order on the name in ASCII lower case.
inline constexpr std::array<std::string_view, 4> INSTALLER_KINDS { ".exe", ".msi", ".appimage", ".deb" };

inline constexpr std::string_view bad_installer_name = "bad installer name";
inline constexpr std::string_view unsupported_installer_kind = "unsupported installer kind";

// Any thread. The cleaned file name of `filename` (case kept), or one of the two texts above.
std::expected<std::string, std::string_view> clean_installer_name(std::string_view filename);

// Any thread. Whether `name` in ASCII lower case ends with `ending` (lower case itself).
bool has_ending(std::string_view name, std::string_view ending);

} // namespace shell
