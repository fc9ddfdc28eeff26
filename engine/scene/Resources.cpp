/*
 * Turns a type and an asset path into a shared object and remembers it in a cache. A single load
 * asks the cache first, then the factories for assets made in code, and only then looks for a file
 * and hands it to the loader of that type. A folder load lists the names and fills the same cache
 * under the same keys, so both ways share one object. Loaders have to be registered before the
 * first load from disk, because without one neither files nor folders yield anything.
 */
#include "engine/scene/Resources.h"

#include <algorithm>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

Resources::Resources(fs::path assetRoot) : root_(std::move(assetRoot)) {}

// Judges the text alone, without touching the disk. Backslashes are refused anywhere, so '/' is
// the only separator the split below has to know. "art/../x" is refused, while "art/a..b" passes,
// because only a whole step equal to ".." counts.
bool Resources::IsSafeRelativePath(std::string_view path) {
    if (path.empty()) return false;
    if (path.front() == '/' || path.front() == '\\') return false;
    if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
        return false;
    // No step may climb out of the asset folder.
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const std::string_view step =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (step == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

// The order is the priority: a file under "resources" hides one with the same path directly under
// the root.
std::vector<fs::path> Resources::SearchRoots() const { return {root_ / "resources", root_}; }

// An unsafe path and a type without a loader also give an empty result, so the caller can't tell
// them from a missing file.
std::optional<fs::path> Resources::FindFile(std::type_index type, std::string_view path) const {
    if (!IsSafeRelativePath(path)) return std::nullopt;
    auto it = loaders_.find(type);
    if (it == loaders_.end()) return std::nullopt;
    // Passing an error code makes a failed file check count as "no file" instead of throwing.
    std::error_code ec;
    for (const fs::path& base : SearchRoots()) {
        const fs::path stem = base / fs::path(std::string(path));
        for (const std::string& ext : it->second.extensions) {
            fs::path candidate = stem;
            // Appending keeps dots that belong to the name: "v1.2" becomes "v1.2.svg", where
            // replacing the extension would give "v1.svg".
            candidate += ext;
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
        if (fs::is_regular_file(stem, ec)) {  // the path already had its extension
            const std::string ext = stem.extension().string();
            if (std::find(it->second.extensions.begin(), it->second.extensions.end(), ext) !=
                it->second.extensions.end())
                return stem;
        }
    }
    return std::nullopt;
}

// The cast back to T in Load is right only because the type is part of the key. One path can
// therefore hold separate assets for two types.
std::shared_ptr<void> Resources::LoadErased(std::type_index type, std::string_view path) {
    const auto key = std::make_pair(type, std::string(path));
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.asset;
    // A factory takes over its path completely: if it throws or returns null, no file is tried.
    // Nothing is cached in that case, so the next load calls it again.
    if (auto f = factories_.find(key); f != factories_.end()) {
        std::shared_ptr<void> made;
        try {
            made = f->second();
        } catch (const std::exception& ex) {
            Log::Error("Making asset " + std::string(path) + " failed: " + ex.what());
        }
        if (made) cache_[key] = {made, false};
        return made;
    }
    auto loader = loaders_.find(type);
    if (loader == loaders_.end()) {
        // operator[] creates the flag as false, so the message appears once for each type and
        // path. Only the message is held back; the lookup runs again on every call.
        if (!reportedMissing_[key]) Log::Error("No loader for the asset type of " + std::string(path));
        reportedMissing_[key] = true;
        return nullptr;
    }
    // FindFile would refuse the path too, but then it would be reported as merely not found.
    if (!IsSafeRelativePath(path)) {
        Log::Error("Refused asset path outside the asset folder: " + std::string(path));
        return nullptr;
    }
    const auto file = FindFile(type, path);
    if (!file) {
        if (!reportedMissing_[key]) Log::Warning("Asset not found: " + std::string(path));
        reportedMissing_[key] = true;
        return nullptr;
    }
    std::shared_ptr<void> asset;
    try {
        asset = loader->second.load(*file, path);
    } catch (const std::exception& ex) {
        Log::Error("Loading asset " + std::string(path) + " failed: " + ex.what());
    }
    if (!asset) {
        if (!reportedMissing_[key]) Log::Warning("Asset could not be read: " + std::string(path));
        reportedMissing_[key] = true;
        return nullptr;
    }
    cache_[key] = {asset, false};
    return asset;
}

// An empty folder name means the search root itself and must bypass the path check, which rejects
// empty text. Results have no extension and can be passed to Load as they are: "art" holding
// Button.svg gives "art/Button".
std::vector<std::string> Resources::ListFolder(std::string_view folder, std::type_index type) const {
    std::vector<std::string> out;
    auto loader = loaders_.find(type);
    if (loader == loaders_.end() || (!folder.empty() && !IsSafeRelativePath(folder))) return out;
    std::error_code ec;
    for (const fs::path& base : SearchRoots()) {
        const fs::path dir = base / fs::path(std::string(folder));
        if (!fs::is_directory(dir, ec)) continue;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            const std::string ext = entry.path().extension().string();
            if (std::find(loader->second.extensions.begin(), loader->second.extensions.end(), ext) ==
                loader->second.extensions.end())
                continue;
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator promises no order, so sorting makes the result repeatable. Names
        // compare as text: "10.json" comes before "2.json".
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            const std::string stem = fs::path(n).stem().string();
            out.push_back(folder.empty() ? stem : std::string(folder) + "/" + stem);
        }
        // A folder without a file of this type doesn't end the search; the next root is still
        // looked at. Results of two roots are not merged.
        if (!out.empty()) break;  // the first root that has the folder wins
    }
    // The same stem with two extensions is one asset.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Factories are not asked here, and files that fail to load are left out, so the result can be
// shorter than the list of paths.
std::vector<std::shared_ptr<void>> Resources::LoadAllErased(std::type_index type,
                                                            std::string_view folder) {
    std::vector<std::shared_ptr<void>> out;
    for (const std::string& path : ListFolder(folder, type)) {
        // Files of the folder that are not of this type are skipped quietly.
        const auto key = std::make_pair(type, path);
        if (auto it = cache_.find(key); it != cache_.end()) {
            out.push_back(it->second.asset);
            continue;
        }
        const auto file = FindFile(type, path);
        if (!file) continue;
        std::shared_ptr<void> asset;
        try {
            asset = loaders_.at(type).load(*file, path);
        } catch (const std::exception& ex) {
            Log::Error("Loading asset " + path + " failed: " + ex.what());
        }
        if (!asset) continue;
        cache_[key] = {asset, false};
        out.push_back(asset);
    }
    return out;
}

// A use count of 1 means the cache holds the last pointer. If a cached asset is held by another
// one visited later, its count is still 2 when checked, so it stays until the next call.
int Resources::UnloadUnusedAssets() {
    int dropped = 0;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (!it->second.pinned && it->second.asset.use_count() == 1) {
            it = cache_.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

}  // namespace engine
