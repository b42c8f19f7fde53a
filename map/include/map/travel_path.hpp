#pragma once
// The path of a travel map: one textured cubic curve per segment between two step buttons, its
// texture scrolling, drawn up to the last open step. A newly opened step's segment grows out of the
// previous step while it fades in; selection and play wait for it.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "services/lines.hpp"

#include <array>
#include <memory>

namespace map {

class TravelPath : public engine::Component {
public:
    static constexpr int c_pointCount = 24; // four curve points per segment
    static constexpr int SegmentCount = 6;
    static constexpr int CurveSegments = 19;
    static constexpr float LineWidth = 16;

    std::array<engine::Handle<engine::SceneObject>, c_pointCount> m_StepBtnArray{};
    std::array<std::unique_ptr<services::VectorLine>, SegmentCount> m_travelPath{};
    engine::AssetRef m_pathTexture;
    float m_accum = 0;
    int m_pathToShow = 6;
    bool m_isAnimationPlaying = false;
    engine::Color m_pathColor{0.34509805f, 0.5019608f, 0.4745098f, 1};

    void ShowTravelPath(int travelStepIndex);
    engine::Routine FadeTo(int travelPathIndex, float aValue, float aTime);

    // The line of a segment, or null.
    services::VectorLine* line(int segment) const;

    void update() override;

    static void reflect(engine::TypeBuilder<TravelPath>& t) {
        t.executionOrder(-100)
            .field("m_StepBtnArray", &TravelPath::m_StepBtnArray)
            .field("m_pathTexture", &TravelPath::m_pathTexture)
            .field("m_pathToShow", &TravelPath::m_pathToShow)
            .field("m_pathColor", &TravelPath::m_pathColor)
            .operation("ShowTravelPath", &TravelPath::ShowTravelPathOperation);
    }

protected:
    void start() override;
    void onDestroy() override;

private:
    void ShowTravelPathOperation(int travelStepIndex) { ShowTravelPath(travelStepIndex); }
    // The four curve points of a segment (anchored positions); false when one is missing.
    bool segmentPoints(int segment, std::array<engine::Vec2, 4>& points) const;
};

} // namespace map
