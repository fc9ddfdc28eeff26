/*
 * Opens and caches TrueType fonts for one shared SDL_ttf session, and keeps text working when a
 * face is missing. A request goes from the cache to the file lookup to SDL_ttf, with the default
 * face as the fallback. Problems are logged once through a shared set of names and paths, so a
 * text asking each frame doesn't flood the log.
 */
#include "engine/ui/FontLibrary.h"

#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

namespace engine {

std::shared_ptr<FontLibrary> FontLibrary::Acquire() {
    // The weak pointer doesn't keep the library alive: once the last holder lets go, the next call
    // builds a new one.
    static std::weak_ptr<FontLibrary> shared;
    if (auto existing = shared.lock()) return existing;
    std::shared_ptr<FontLibrary> made(new FontLibrary());
    shared = made;
    return made;
}

FontLibrary::FontLibrary() {
    ok_ = TTF_Init() == 0;
    if (!ok_)
        Log::Error(std::string("SDL_ttf can't start: ") + TTF_GetError() + "; texts are not drawn");
}

FontLibrary::~FontLibrary() {
    // Members are destroyed only after this body, which would be after TTF_Quit.
    fonts_.clear();  // fonts close before the library goes
    if (ok_) TTF_Quit();
}

void FontLibrary::FontCloser::operator()(TTF_Font* font) const {
    if (font) TTF_CloseFont(font);
}

std::filesystem::path FontLibrary::Resolve(const std::string& face) const {
    if (face.empty() || face.find('/') != std::string::npos ||
        face.find('\\') != std::string::npos || face.find("..") != std::string::npos)
        return {};
    // With an error code the file checks don't throw; a failed check counts as no file.
    std::error_code ec;
    if (Engine* e = Engine::CurrentOrNull()) {
        const auto shipped = e->Assets().AssetRoot() / "fonts" / (face + ".ttf");
        if (std::filesystem::is_regular_file(shipped, ec)) return shipped;
    }
    const auto system = std::filesystem::path(kSystemFontFolder) / (face + ".ttf");
    if (std::filesystem::is_regular_file(system, ec)) return system;
    return {};
}

TTF_Font* FontLibrary::Get(const std::string& face, int pixelSize) {
    if (!ok_ || pixelSize <= 0) return nullptr;
    auto key = std::make_pair(face, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    // Skips the disk lookup for a face already reported. The recursion ends there, as the default
    // face takes neither fallback branch.
    if (face != kDefaultFace && reported_.count(face))
        return Get(kDefaultFace, pixelSize);  // known missing
    std::filesystem::path file = Resolve(face);
    if (file.empty() && face != kDefaultFace) {
        if (reported_.insert(face).second)
            Log::Warning("Font '" + face + "' not found; using " + kDefaultFace);
        return Get(kDefaultFace, pixelSize);
    }
    if (file.empty()) {
        if (reported_.insert(face).second)
            Log::Error(std::string("Font ") + kDefaultFace +
                       " not found (install fonts-dejavu-core or ship " + "assets/fonts/" +
                       kDefaultFace + ".ttf); texts are not drawn");
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), pixelSize);
    if (!font) {
        if (reported_.insert(file.string()).second)
            Log::Error("Font " + file.string() + " can't be opened: " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // The map owns the font, so callers must not close the returned pointer.
    fonts_.emplace(std::move(key), std::unique_ptr<TTF_Font, FontCloser>(font));
    return font;
}

}  // namespace engine
