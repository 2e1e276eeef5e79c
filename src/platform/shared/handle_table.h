#pragma once

#include <cstdint>
#include <unordered_map>
#include <variant>

namespace ostrevane {

// The numbers a tray layer hands to the logic for its windows and menus, and the object each
// one names. One table holds every kind, so a window's number is never also a menu's, and a
// number looked up as the wrong kind finds nothing. A number is never 0 (the "none" of the menu
// calls) and is not handed out again while the object it names lives; numbers are counted up
// from `first`, so a freed one comes back only after the count has gone round all 32 bits.
template <typename... Objects>
class HandleTable {
public:
    static constexpr std::uint32_t kFirst = 0x100;

    explicit HandleTable(std::uint32_t first = kFirst)
        : first_(first == 0 ? 1 : first), next_(first_) {}
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    template <typename Object>
    std::uint32_t Add(Object& object) {
        while (next_ == 0 || objects_.count(next_) != 0) next_ = next_ == 0 ? first_ : next_ + 1;
        const std::uint32_t handle = next_++;
        objects_.emplace(handle, &object);
        return handle;
    }

    void Remove(std::uint32_t handle) { objects_.erase(handle); }

    // The object of that kind the handle names; nullptr for a free handle or another kind.
    template <typename Object>
    Object* Find(std::uint32_t handle) const {
        const auto found = objects_.find(handle);
        if (found == objects_.end()) return nullptr;
        Object* const* object = std::get_if<Object*>(&found->second);
        return object == nullptr ? nullptr : *object;
    }

    // A handle that names an object for as long as it is kept: a member of the object.
    class Entry {
    public:
        template <typename Object>
        Entry(HandleTable& table, Object& object) : table_(table), handle_(table.Add(object)) {}
        ~Entry() { table_.Remove(handle_); }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        std::uint32_t Handle() const { return handle_; }

    private:
        HandleTable& table_;
        std::uint32_t handle_;
    };

private:
    std::uint32_t first_;
    std::uint32_t next_;
    std::unordered_map<std::uint32_t, std::variant<Objects*...>> objects_;
};

}  // namespace ostrevane
