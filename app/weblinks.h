#pragma once

// Addresses of the About page's link label. The alternative site is shown
// when the optional release/Logo.png is exactly this wide.
namespace WebLinks {
inline constexpr const char* makerSite = "https://www.zorvek88.example/";
inline constexpr const char* alternativeSite = "https://motion.zorvek88.example/";
inline constexpr int alternativeLogoWidth = 2000;
} // namespace WebLinks
