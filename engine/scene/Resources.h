#pragma once
// Loaded assets by path, cached and shared. Loaders are registered per asset type; a path is
// relative to the asset roots (first "resources/", then the asset folder itself) and has no
// extension ("HomeScreenCharacterData/0/1", "art/ui/Button"). Loading a folder returns its
// assets in file-name order. "Release what nothing refers to" drops cache entries no one holds.

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class Resources {
public:
    // Tries to make an asset of one type from a file; null when the file is not of that type.
    template <typename T>
    using Loader = std::function<std::shared_ptr<T>(const std::filesystem::path& file,
                                                    std::string_view assetPath)>;

    explicit Resources(std::filesystem::path assetRoot);

    const std::filesystem::path& AssetRoot() const { return root_; }
    void SetAssetRoot(std::filesystem::path root) { root_ = std::move(root); }

    // Registers how files with these extensions (".json", ".svg", ...) become a T.
    template <typename T>
    void RegisterLoader(std::vector<std::string> extensions, Loader<T> loader) {
        auto& entry = loaders_[std::type_index(typeid(T))];
        entry.extensions = std::move(extensions);
        entry.load = [loader = std::move(loader)](const std::filesystem::path& f,
                                                  std::string_view p) -> std::shared_ptr<void> {
            return loader(f, p);
        };
    }
    // Puts an asset made in code under a path (templates built by content, test assets).
    template <typename T>
    void Add(std::string path, std::shared_ptr<T> asset) {
        cache_[{std::type_index(typeid(T)), std::move(path)}] = {asset, true};
    }

    // An asset made in code on first use (templates built by content). Unlike Add, the made
    // asset can be released when unused and is made again on the next Load.
    template <typename T>
    void RegisterFactory(std::string path, std::function<std::shared_ptr<T>()> make) {
        factories_[{std::type_index(typeid(T)), std::move(path)}] =
            [make = std::move(make)]() -> std::shared_ptr<void> { return make(); };
    }
    bool HasFactory(std::type_index type, const std::string& path) const {
        return factories_.count({type, path}) > 0;
    }

    // Null when there is no such asset (logged once per path).
    template <typename T>
    std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadErased(std::type_index(typeid(T)), path));
    }
    // Every asset of the type in a folder (not below it), in file-name order.
    template <typename T>
    std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& p : LoadAllErased(std::type_index(typeid(T)), folder))
            out.push_back(std::static_pointer_cast<T>(p));
        return out;
    }
    // The asset paths LoadAll would visit.
    std::vector<std::string> ListFolder(std::string_view folder, std::type_index type) const;

    // Drops loaded (not added) assets that only the cache still holds. Returns how many.
    int UnloadUnusedAssets();
    std::size_t CachedCount() const { return cache_.size(); }

    // The file for an asset path (any registered extension of the type), or none. Paths that
    // try to leave the asset folder (absolute, "..") are refused.
    std::optional<std::filesystem::path> FindFile(std::type_index type, std::string_view path) const;
    static bool IsSafeRelativePath(std::string_view path);

private:
    struct LoaderEntry {
        std::vector<std::string> extensions;
        std::function<std::shared_ptr<void>(const std::filesystem::path&, std::string_view)> load;
    };
    struct CacheEntry {
        std::shared_ptr<void> asset;
        bool pinned = false;  // added in code: never dropped
    };
    std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path);
    std::vector<std::shared_ptr<void>> LoadAllErased(std::type_index type, std::string_view folder);
    std::vector<std::filesystem::path> SearchRoots() const;

    std::filesystem::path root_;
    std::map<std::type_index, LoaderEntry> loaders_;
    std::map<std::pair<std::type_index, std::string>, CacheEntry> cache_;
    std::map<std::pair<std::type_index, std::string>, std::function<std::shared_ptr<void>()>> factories_;
    std::map<std::pair<std::type_index, std::string>, bool> reportedMissing_;
};

}  // namespace engine
