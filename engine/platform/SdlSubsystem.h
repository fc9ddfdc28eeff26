#pragma once
// Holds SDL subsystems open for as long as the object lives. SDL counts subsystem users, so
// engines (and their windows, renderers and event pumps) can come and go in one process.

#include <cstdint>

namespace engine {

class SdlSubsystem {
public:
    // flags: SDL_INIT_* bits. Failure is logged; Ok() tells.
    explicit SdlSubsystem(std::uint32_t flags);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;

    bool Ok() const { return ok_; }
    std::uint32_t Flags() const { return flags_; }

private:
    std::uint32_t flags_;
    bool ok_ = false;
};

}  // namespace engine
