#include "engine/handle.hpp"

#include <vector>

namespace engine::detail {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// Scene objects live on the main thread only; the table is not shared with other threads.
struct Table {
    std::vector<Slot> slots = std::vector<Slot>(1); // slot 0 stays empty: index 0 means null
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

HandleId registerObject(Object* object) {
    auto& t = table();
    std::uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].object = object;
    ++t.live;
    return {index, t.slots[index].generation};
}

void releaseObject(HandleId id) {
    auto& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) {
        return;
    }
    Slot& slot = t.slots[id.index];
    if (slot.generation != id.generation) {
        return;
    }
    slot.object = nullptr;
    ++slot.generation;
    if (slot.generation == 0) {
        slot.generation = 1; // generation 0 would match nothing useful; skip it on wrap
    }
    t.freeList.push_back(id.index);
    --t.live;
}

Object* resolve(HandleId id) {
    auto& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) {
        return nullptr;
    }
    const Slot& slot = t.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t liveObjectCount() {
    return table().live;
}

} // namespace engine::detail
