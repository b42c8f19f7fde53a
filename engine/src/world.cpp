/*
 * Owns the trees of scene objects and drives their components from awake to destruction. A new
 * component passes through activate, at once or when a batch ends, then waits in the start queue
 * for runStarts and updates only after that. The frame phases run between beginWalk and endWalk,
 * which hold back immediate destruction until the outermost walk is over; ordinary destruction is
 * marked on request and carried out by flushDestroyed. The start and destroy queues hold handles,
 * since their targets may die first. The update lists hold raw pointers, so destruction must take
 * dead components out of them.
 */
#include "engine/world.hpp"

#include "engine/log.hpp"
#include "engine/reflection.hpp"
#include "engine/routine.hpp"
#include "engine/tween.hpp"

#include <algorithm>
#include <unordered_set>

namespace engine {
namespace {
// Newest last: when a newer world goes (a test's second world), the older one is current again.
std::vector<World*>& liveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}

// Start and awake order: by execution order; a dead handle is after every live one.
bool startsBefore(const Handle<Component>& a, const Handle<Component>& b) {
    const Component* ca = a.get();
    const Component* cb = b.get();
    if (!ca || !cb) {
        // Two dead handles compare as equal, which keeps this the strict ordering that stable_sort
        // requires.
        return ca != nullptr && cb == nullptr;
    }
    return ca->executionOrder() < cb->executionOrder();
}
} // namespace

World::World() : routines_(std::make_unique<RoutineScheduler>()), tweens_(std::make_unique<TweenManager>()) {
    liveWorlds().push_back(this);
}

World::~World() {
    // Trees go first because destroyNow still stops routines through routines_. The world leaves
    // the list last, so an onDestroy that asks for current() can still get it.
    clearAll();
    routines_->clear();
    tweens_->killAll();
    std::erase(liveWorlds(), this);
}

World* World::current() {
    const auto& worlds = liveWorlds();
    return worlds.empty() ? nullptr : worlds.back();
}

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    // The reference outlives the moves below: they hand over the pointer, while the object stays
    // where it is.
    SceneObject& ref = *object;
    if (parent) {
        ref.parent_ = parent;
        // A child made under an inactive parent starts out inactive, so a component added to it
        // does not awake yet.
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(object));
    } else {
        sceneRoots_.push_back(std::move(object));
    }
    return ref;
}

namespace {
// From the request on, nothing of the tree updates or is found any more; it goes at the frame's end.
void markDestroyRequested(SceneObject& o) {
    o.destroyRequestedMark();
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        o.component(i)->destroyRequestedMark();
    }
    for (auto* child : o.children()) {
        markDestroyRequested(*child);
    }
}
} // namespace

void World::destroy(SceneObject& object) {
    // The mark covers the whole subtree, so a request for something already marked with its parent
    // adds no second entry.
    if (object.destroyRequested_) {
        return;
    }
    markDestroyRequested(object);
    destroyQueue_.emplace_back(&object);
}

void World::destroy(Component& component) {
    if (component.destroyRequested_) {
        return;
    }
    component.destroyRequested_ = true;
    destroyQueue_.emplace_back(&component);
}

void World::markPersistent(SceneObject& object) {
    // Persistence belongs to a whole tree: asking for a child moves its root, with everything
    // under it, out of the reach of clearScene.
    SceneObject* root = object.root();
    if (root->persistentRoot_) {
        return;
    }
    auto it =
        std::find_if(sceneRoots_.begin(), sceneRoots_.end(), [&](const auto& p) { return p.get() == root; });
    if (it == sceneRoots_.end()) {
        return;
    }
    root->persistentRoot_ = true;
    persistentRoots_.push_back(std::move(*it));
    // The move above left an empty pointer in this slot; the walks over sceneRoots_ dereference
    // their entries without a check, so it has to go at once.
    sceneRoots_.erase(it);
}

void World::forEachObject(const std::vector<std::unique_ptr<SceneObject>>& list, bool includeInactive,
                          const std::function<bool(SceneObject&)>& visit) const {
    // Depth first, in the order of the tree; visit answers false to stop.
    std::vector<SceneObject*> stack;
    // Pushed in reverse so that the first root is popped first. With roots A (children A1, A2) and
    // B, the stack starts as B, A; visiting A pushes A2, A1, and the visits run A, A1, A2, B.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        stack.push_back(it->get());
    }
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy_)) {
            // Children are not pushed either, so the whole subtree is passed over.
            continue;
        }
        if (!visit(*o)) {
            return;
        }
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
}

// With duplicate names the first in tree order wins, and scene trees are searched before
// persistent ones.
SceneObject* World::find(std::string_view name) const {
    SceneObject* found = nullptr;
    auto visit = [&](SceneObject& o) {
        if (o.name_ == name) {
            found = &o;
        }
        return found == nullptr;
    };
    forEachObject(sceneRoots_, false, visit);
    if (!found) {
        forEachObject(persistentRoots_, false, visit);
    }
    return found;
}

SceneObject* World::findIncludingInactive(std::string_view name) const {
    SceneObject* found = nullptr;
    auto visit = [&](SceneObject& o) {
        if (o.name_ == name) {
            found = &o;
        }
        return found == nullptr;
    };
    forEachObject(sceneRoots_, true, visit);
    if (!found) {
        forEachObject(persistentRoots_, true, visit);
    }
    return found;
}

std::vector<SceneObject*> World::roots() const {
    std::vector<SceneObject*> out = sceneRoots();
    for (const auto& r : persistentRoots_) {
        out.push_back(r.get());
    }
    return out;
}

std::vector<SceneObject*> World::sceneRoots() const {
    std::vector<SceneObject*> out;
    for (const auto& r : sceneRoots_) {
        out.push_back(r.get());
    }
    return out;
}

// Inactive objects count; those already marked for destruction do not.
std::size_t World::objectCount() const {
    std::size_t n = 0;
    auto count = [&](SceneObject&) {
        ++n;
        return true;
    };
    forEachObject(sceneRoots_, true, count);
    forEachObject(persistentRoots_, true, count);
    return n;
}

// ---- life cycle -------------------------------------------------------------------------------

void World::componentAdded(Component& c) {
    c.sequence_ = nextSequence_++;
    c.executionOrder_ = c.type_ ? c.type_->executionOrder : 0;
    // Listed even when inactive. runUpdates skips it until it is live and started, so a later
    // activation needs no new entry.
    if (c.wantsUpdate_) {
        pendingUpdatables_.push_back(&c);
    }
    if (batchDepth_ > 0) {
        batchAwake_.emplace_back(&c);
        return;
    }
    if (c.object_->activeInHierarchy_) {
        activate(c);
    }
}

// Brings a component as far as its flags allow and may be called again at any time: awake runs
// once in its life, onEnable on each change to live.
void World::activate(Component& c) {
    if (c.destroyRequested_ || !c.object_->activeInHierarchy_) {
        return;
    }
    if (!c.awoken_) {
        // Set before the call, so that an activation from inside awake does not run awake a second
        // time.
        c.awoken_ = true;
        c.awake();
    }
    // awake may have disabled, deactivated or destroyed it.
    if (c.enabled_ && !c.live_ && !c.destroyRequested_ && c.object_->activeInHierarchy_) {
        // Set before onEnable, so that a handler which disables its own component gets the
        // matching onDisable from deactivate.
        c.live_ = true;
        c.onEnable();
        if (!c.started_) {
            // A component switched off and on before the next runStarts is queued twice; the
            // started_ check there drops the second entry.
            startQueue_.emplace_back(&c);
        }
    }
}

// Calls onDisable only for a live component, and clears the flag first so that a nested call does
// nothing.
void World::deactivate(Component& c) {
    if (c.live_) {
        c.live_ = false;
        c.onDisable();
    }
}

void World::componentEnabledChanged(Component& c) {
    // On an inactive object the new setting needs no action now, as activate reads enabled_ when
    // the object becomes active.
    if (batchDepth_ > 0 || !c.object_->activeInHierarchy_) {
        return;
    }
    if (c.enabled_) {
        activate(c);
    } else {
        deactivate(c);
    }
}

void World::objectActivationChanged(SceneObject& object) {
    const bool parentActive = object.parent_ ? object.parent_->activeInHierarchy_ : true;
    refreshActivation(object, parentActive);
}

void World::refreshActivation(SceneObject& object, bool parentActive) {
    const bool now = parentActive && object.activeSelf_;
    // The state of the children follows from this one and their own activeSelf_, so if it has not
    // changed, nothing below has to change. Switching a parent off leaves the children's
    // activeSelf_ alone, and switching it on again restores exactly those that were on.
    if (now == object.activeInHierarchy_) {
        return;
    }
    object.activeInHierarchy_ = now;
    // Inside a batch only the flags move. Components added during it are woken by endBatch, which
    // sees the final state.
    if (batchDepth_ == 0) {
        // By index: handlers may add components or children while we walk.
        for (std::size_t i = 0; i < object.components_.size(); ++i) {
            Component& c = *object.components_[i];
            if (now) {
                activate(c);
            } else {
                // Deactivating an object stops its components' routines; disabling a single
                // component through componentEnabledChanged calls only deactivate.
                routines_->stopAll(c);
                deactivate(c);
            }
        }
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        refreshActivation(*object.children_[i], now);
    }
}

void World::beginBatch() {
    ++batchDepth_;
}

void World::endBatch() {
    // Batches nest and only the outermost end wakes anything: after two beginBatch calls the first
    // endBatch leaves depth 1 and returns. A call without a matching begin is ignored.
    if (batchDepth_ == 0 || --batchDepth_ > 0) {
        return;
    }
    // Taken out first, so that an awake which opens a batch of its own fills a new list, not the
    // one being walked.
    auto pending = std::move(batchAwake_);
    batchAwake_.clear();
    // Awake in execution order, then in the order of the file.
    std::stable_sort(pending.begin(), pending.end(), startsBefore);
    for (auto& h : pending) {
        if (Component* c = h.get(); c && c->object_->activeInHierarchy_) {
            activate(*c);
        }
    }
}

void World::runStarts() {
    beginWalk();
    // Components made by a start() also start before the first update.
    while (!startQueue_.empty()) {
        // A start may queue more components, so each round works on its own list. Execution order
        // therefore holds within a round, not across rounds.
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        std::stable_sort(queue.begin(), queue.end(), startsBefore);
        for (auto& h : queue) {
            Component* c = h.get();
            // A component that is no longer live loses its entry here; activate queues it again
            // when it comes back.
            if (c && !c->started_ && c->live_ && !c->destroyRequested_) {
                c->started_ = true;
                c->start();
            }
        }
    }
    endWalk();
}

void World::runUpdates() {
    if (!pendingUpdatables_.empty()) {
        updatables_.insert(updatables_.end(), pendingUpdatables_.begin(), pendingUpdatables_.end());
        pendingUpdatables_.clear();
        // Ties fall back to the order of creation: orders 0, -5, 0 with sequences 1, 2, 3 update
        // as 2, 1, 3.
        std::stable_sort(updatables_.begin(), updatables_.end(), [](const Component* a, const Component* b) {
            return a->executionOrder_ != b->executionOrder_ ? a->executionOrder_ < b->executionOrder_
                                                            : a->sequence_ < b->sequence_;
        });
    }
    // New components wait in pendingUpdatables_ and destruction waits for the end of the walk, so
    // this list does not change while we walk it.
    beginWalk();
    for (Component* c : updatables_) {
        // Checked at each turn, since an earlier update may have disabled or destroyed a later
        // component.
        if (c->live_ && c->started_ && !c->destroyRequested_) {
            c->update();
        }
    }
    endWalk();
}

void World::runRoutines() {
    beginWalk();
    routines_->resumeReady();
    endWalk();
}

void World::runTweens(float deltaTime) {
    beginWalk();
    tweens_->advance(deltaTime);
    endWalk();
}

void World::broadcastFocus(bool hasFocus) {
    beginWalk();
    for (auto* c : findComponents<Component>()) {
        // An earlier handler may have switched this one off since the list was made. The walk
        // holds back destroyImmediate, so the pointer outlasts a handler that calls it.
        if (c->live_ && !c->destroyRequested_) {
            c->onApplicationFocus(hasFocus);
        }
    }
    endWalk();
}

void World::broadcastPause(bool paused) {
    beginWalk();
    for (auto* c : findComponents<Component>()) {
        if (c->live_ && !c->destroyRequested_) {
            c->onApplicationPause(paused);
        }
    }
    endWalk();
}

// ---- destruction ------------------------------------------------------------------------------

void World::destroyImmediate(SceneObject& object) {
    if (walking_ == 0) {
        destroyNow(object);
        return;
    }
    if (!object.destroyRequested_) {
        markDestroyRequested(object);
    }
    destroyAfterWalk_.emplace_back(&object);
}

// The count is 0 while the queue drains, and destroyNow opens a walk of its own, so requests from
// an onDestroy are drained by that inner endWalk. Entries of this queue that died along the way
// read as null and are skipped.
void World::endWalk() {
    if (--walking_ > 0) {
        return;
    }
    // An onDestroy may ask for more; each goes in turn.
    while (!destroyAfterWalk_.empty()) {
        auto queue = std::move(destroyAfterWalk_);
        destroyAfterWalk_.clear();
        for (auto& h : queue) {
            if (SceneObject* o = h.get()) {
                destroyNow(*o);
            }
        }
    }
}

void World::flushDestroyed() {
    // Repeats until nothing is left, so what an onDestroy queues goes in the same flush.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& h : queue) {
            Object* o = h.get();
            // A target that died earlier gives null, which fails both casts.
            if (auto* so = dynamic_cast<SceneObject*>(o)) {
                destroyNow(*so);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                destroyComponentNow(*c);
            }
        }
    }
}

namespace {
void collectSubtree(SceneObject& o, std::vector<SceneObject*>& objects, std::vector<Component*>& components) {
    objects.push_back(&o);
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        components.push_back(o.component(i));
    }
    for (auto* child : o.children()) {
        collectSubtree(*child, objects, components);
    }
}
} // namespace

// Works in stages over the whole subtree: every component is stopped and disabled first, then the
// onDestroy calls and listeners run while all the objects still exist, then the update lists let
// go, and only then is the memory freed.
void World::destroyNow(SceneObject& object) {
    std::vector<SceneObject*> objects;
    std::vector<Component*> dying;
    collectSubtree(object, objects, dying);
    for (Component* c : dying) {
        c->destroyRequested_ = true;
        routines_->stopAll(*c);
        deactivate(*c);
    }
    // What an onDestroy or a listener destroys goes after this tree, not from under its walk.
    beginWalk();
    for (Component* c : dying) {
        // A component that never awoke, such as one on an object that was never active, gets no
        // onDestroy.
        if (c->awoken_) {
            c->onDestroy();
        }
    }
    for (SceneObject* o : objects) {
        destroyListeners_.invoke(*o);
    }
    const std::unordered_set<const Component*> dead(dying.begin(), dying.end());
    auto isDead = [&](const Component* c) {
        return dead.count(c) > 0;
    };
    // Must come before the erase below, as runUpdates reads through these raw pointers.
    updatables_.erase(std::remove_if(updatables_.begin(), updatables_.end(), isDead), updatables_.end());
    pendingUpdatables_.erase(std::remove_if(pendingUpdatables_.begin(), pendingUpdatables_.end(), isDead),
                             pendingUpdatables_.end());
    auto& siblings = siblingsOf(object);
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &object; });
    if (it != siblings.end()) {
        siblings.erase(it); // deletes the subtree; handles to it now read as null
    }
    endWalk();
}

// The same order as destroyNow for a single component; erasing it from its object's list at the
// end deletes it.
void World::destroyComponentNow(Component& c) {
    routines_->stopAll(c);
    deactivate(c);
    if (c.awoken_) {
        c.onDestroy();
    }
    updatables_.erase(std::remove(updatables_.begin(), updatables_.end(), &c), updatables_.end());
    pendingUpdatables_.erase(std::remove(pendingUpdatables_.begin(), pendingUpdatables_.end(), &c),
                             pendingUpdatables_.end());
    auto& list = c.object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        list.erase(it);
    }
}

// Finds the list that owns the object. The answer depends on parent_ and persistentRoot_, so ask
// before changing either.
std::vector<std::unique_ptr<SceneObject>>& World::siblingsOf(SceneObject& object) {
    if (object.parent_) {
        return object.parent_->children_;
    }
    return object.persistentRoot_ ? persistentRoots_ : sceneRoots_;
}

// Persistent trees stay. Roots that an onDestroy creates meanwhile are not in the copied list and
// stay too; clearAll picks those up.
void World::clearScene() {
    // Handles: an onDestroy may take another root with it.
    std::vector<Handle<SceneObject>> roots(sceneRoots_.size());
    std::transform(sceneRoots_.begin(), sceneRoots_.end(), roots.begin(),
                   [](const auto& r) { return Handle<SceneObject>(r.get()); });
    for (auto& h : roots) {
        if (SceneObject* r = h.get()) {
            destroyNow(*r);
        }
    }
}

void World::clearAll() {
    clearScene();
    // Reads the front afresh each time, because an onDestroy may add or remove roots between
    // rounds.
    while (!persistentRoots_.empty()) {
        destroyNow(*persistentRoots_.front());
    }
    while (!sceneRoots_.empty()) { // made by an onDestroy
        destroyNow(*sceneRoots_.front());
    }
    destroyQueue_.clear();
    startQueue_.clear();
}

void World::reparent(SceneObject& object, SceneObject* newParent) {
    if (object.parent_ == newParent) {
        return;
    }
    // Walks up from the new parent to refuse a cycle. With A over B over C, moving A under C
    // visits C, B, then A and stops; moving an object under itself is caught on the first step.
    for (SceneObject* p = newParent; p; p = p->parent_) {
        if (p == &object) {
            Log::error("Cannot move " + object.name_ + " under its own child " + newParent->name_);
            return;
        }
    }
    // Asked before the parent changes. An object that answers yes becomes a persistent root when
    // it loses its parent.
    const bool wasPersistent = object.isPersistent();
    auto& from = siblingsOf(object);
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == from.end()) {
        return;
    }
    // Ownership is taken out before the erase, which then removes an empty slot and does not
    // delete the object.
    std::unique_ptr<SceneObject> owned = std::move(*it);
    from.erase(it);
    object.parent_ = newParent;
    if (newParent) {
        // The flag is for roots only; a child follows the tree it hangs in.
        object.persistentRoot_ = false;
        newParent->children_.push_back(std::move(owned));
    } else if (wasPersistent) {
        object.persistentRoot_ = true;
        persistentRoots_.push_back(std::move(owned));
    } else {
        sceneRoots_.push_back(std::move(owned));
    }
    // Last, so that handlers run by the change already see the object in its new place.
    refreshActivation(object, newParent ? newParent->activeInHierarchy_ : true);
}

} // namespace engine
