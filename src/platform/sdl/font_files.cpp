// The font files of a family on the desktop, through fontconfig.

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <memory>

#include "platform/sdl/text.h"

namespace platform::sdl {

namespace {

struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

// Where Debian puts the default face, for a machine whose fontconfig finds nothing.
std::string FallbackFontFile(bool bold) {
    const char* path = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                            : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path : "";
}

}  // namespace

std::string FindFontFile(const std::string& family, bool bold) {
    std::string path;
    if (FcInit()) {
        PatternPtr pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch && file) {
            path = reinterpret_cast<const char*>(file);
        }
        match.reset();
        pattern.reset();
        // Only the file's path is kept: let fontconfig free its configuration too.
        FcFini();
    }
    if (path.empty()) path = FallbackFontFile(bold);
    return path;
}

}  // namespace platform::sdl
