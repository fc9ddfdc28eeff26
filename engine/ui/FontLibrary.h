#pragma once
// SDL_ttf for the UI. TTF_Init runs when the first holder acquires the library (the UI module and
// every Text hold it) and TTF_Quit when the last one lets go. Faces are found by name: a shipped
// font under the assets' "fonts/" folder first, then the system's DejaVu fonts
// (fonts-dejavu-core). Fonts are opened once per (file, pixel size).

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace engine {

class FontLibrary {
public:
    static constexpr const char* kDefaultFace = "DejaVuSans";
    static constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu";

    static std::shared_ptr<FontLibrary> Acquire();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool Ok() const { return ok_; }
    // The file of a face ("DejaVuSans", "DejaVuSans-Bold"); empty when there is none. Names that
    // are paths are refused.
    std::filesystem::path Resolve(const std::string& face) const;
    // A font of the face at a pixel size; a missing face falls back to the default one (logged
    // once). Null when no font can be opened.
    TTF_Font* Get(const std::string& face, int pixelSize);
    std::size_t OpenFontCount() const { return fonts_.size(); }

private:
    FontLibrary();
    struct FontCloser {
        void operator()(TTF_Font* font) const;
    };
    bool ok_ = false;
    std::map<std::pair<std::string, int>, std::unique_ptr<TTF_Font, FontCloser>> fonts_;
    std::set<std::string> reported_;
};

}  // namespace engine
