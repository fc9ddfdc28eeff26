#pragma once
// A reference to an asset by path that loads on first use (data assets name art and templates
// this way, so reading a catalogue doesn't rasterise every thumbnail at once).

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/Resources.h"

namespace engine {

template <typename T>
class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(std::string path) : path_(std::move(path)) {}
    // An asset made in code.
    explicit AssetRef(std::shared_ptr<T> asset) : asset_(std::move(asset)), loaded_(true) {}

    const std::string& Path() const { return path_; }
    // "none": no path and no asset.
    bool IsNone() const { return path_.empty() && !asset_; }
    explicit operator bool() const { return !IsNone(); }

    // The asset, loaded once; null (logged by Resources) when it can't be found.
    const std::shared_ptr<T>& Get() const {
        if (!loaded_ && !path_.empty()) {
            loaded_ = true;
            if (Engine* e = Engine::CurrentOrNull()) asset_ = e->Assets().Load<T>(path_);
        }
        return asset_;
    }
    T* operator->() const { return Get().get(); }
    bool operator==(const AssetRef& o) const { return path_ == o.path_ && (!path_.empty() || asset_ == o.asset_); }

private:
    std::string path_;
    mutable std::shared_ptr<T> asset_;
    mutable bool loaded_ = false;
};

}  // namespace engine
