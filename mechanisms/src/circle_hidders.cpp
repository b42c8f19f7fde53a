/*
 * Closes a rune circle of the map when its button is clicked. Each click starts a routine that
 * finds the map, stops the mark and activation sounds of the matching mechanism, then kills the
 * pops and hides the circle; without a map it ends at once.
 */
#include "mechanisms/circle_hidders.hpp"

#include "map/map_scene.hpp"
#include "mechanisms/excalibur_mechanism.hpp"
#include "mechanisms/ours_mechanism.hpp"

namespace mechanisms {

namespace {

// Kills every pop where it stands (a mark caught mid-pop keeps its size and colour until it is
// next reset) and hides the circle.
void closeCircle(map::MapScene& map, const engine::Handle<engine::SceneObject>& circle) {
    // The pop slots belong to the map and are shared by both circles, so pops of either are
    // killed.
    for (engine::Tween& pop : map.myScale) {
        pop.kill(false);
    }
    if (circle) {
        circle->setActive(false);
    }
}

} // namespace

void RuneCircleHidder::OnBtnClicked() {
    startRoutine(stopRuneCircleAnim());
}

engine::Routine RuneCircleHidder::stopRuneCircleAnim() {
    map::MapScene* map = map::MapScene::Instance();
    if (!map) {
        co_return;
    }
    // An empty handle or a mechanism of another type gives null: the sounds are left alone, but
    // the circle still closes.
    if (auto* sword = dynamic_cast<ExcaliburMechanism*>(map->m_excaliburMechanism.get())) {
        sword->StopAllRuneSounds();
        sword->StopExcaliburActivationMagique();
    }
    closeCircle(*map, map->m_runesCircle);
    co_await engine::NextFrame{};
}

void OursCircleHidder::OnBtnClicked() {
    startRoutine(stopOursCircleAnim());
}

engine::Routine OursCircleHidder::stopOursCircleAnim() {
    map::MapScene* map = map::MapScene::Instance();
    if (!map) {
        co_return;
    }
    if (auto* bear = dynamic_cast<OursMechanism*>(map->m_oursMechanism.get())) {
        bear->StopAllRuneSounds();
        bear->StopOursActivationMagique();
    }
    closeCircle(*map, map->m_oursCircle);
    co_await engine::NextFrame{};
}

} // namespace mechanisms
